#pragma once
// The menus of a secondary click over the pages: the page menu, and the menu
// of the clicked annotation or of the multiple selection, whose standard items
// are the Edit and Arrange commands of the main menu. The items that open an
// editor, a sheet or a file ask for it by a signal.
#include "model/AnyAnnotation.h"
#include "tools/controllers/SelectionActions.h"

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace davu {

class AnnotationStore;
class EditorDocumentSession;
class EditorEditCommands;
class EditorReadingCommands;
class EditorToolActivation;
class MenuResponder;
class PageView;
class PdfDocument;
class ToolContext;

class EditorContextMenus : public QObject {
    Q_OBJECT
public:
    // What the menus' items act on; each piece must outlive the menus.
    struct Pieces {
        EditorDocumentSession& session;
        // The pages clicked on, and the tool that decides what a click hit
        // (its context plays voice notes).
        PageView& pageView;
        ToolContext& toolContext;
        EditorToolActivation& activation;
        // The answers to the Edit, Arrange, View and Go items.
        MenuResponder& commands;
        // The clipboard and the page text the page menu's own items use.
        EditorEditCommands& edits;
        EditorReadingCommands& reading;
    };

    explicit EditorContextMenus(const Pieces& pieces, QObject* parent = nullptr);

    // The menu of a secondary click at a point of the screen, whichever of the
    // page view and the interaction view took it; none without a document or
    // a page near it.
    std::unique_ptr<QMenu> contextMenuAt(QPoint globalPoint);
    // The menu for a click at point (page space) of pageIndex; may select the
    // clicked annotation with the select tool first.
    std::unique_ptr<QMenu> contextMenu(QPointF point, int pageIndex);
    std::unique_ptr<QMenu> pageContextMenu(QPointF point, int pageIndex);
    // The menu of one clicked annotation (multiCount 0) or of the multiple selection.
    std::unique_ptr<QMenu> selectionContextMenu(const std::vector<AnyAnnotation>& list,
                                                const SelectionActions::State& context);
    void addPrimaryActionItems(QMenu& menu, SelectionActions::Primary primary, const AnyAnnotation& annotation);

signals:
    void toastRequested(const QString& message);
    // Editing a text box or a note, new (none) or existing, at point of pageIndex.
    void textEditWanted(const std::optional<FreeTextAnnotation>& box, int pageIndex, QPointF point);
    void noteEditWanted(const std::optional<StickyNoteAnnotation>& note, int pageIndex, QPointF point);
    void linkEditWanted(const LinkAnnotation& link, int pageIndex, QRectF rect);
    void chartEditWanted(const ChartAnnotation& chart);
    void attachmentOpenWanted(const FileAttachAnnotation& attachment);
    // A picture placed at point of pageIndex.
    void imageInsertWanted(QPointF point, int pageIndex);
    void imageReplaceWanted(const ImageAnnotation& image);
    // The scale sheet for the selected measurement.
    void measureScaleWanted();

private:
    using Handler = std::function<void(EditorContextMenus&)>;
    void addItem(QMenu& menu, const QString& title, Handler handler, const QKeySequence& key = {});

    AnnotationStore& store() const;
    PdfDocument document() const;

    Pieces m_pieces;
};

} // namespace davu
