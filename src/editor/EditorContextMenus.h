#pragma once
// The menus of a secondary click over the pages: the page menu, and the menu
// of the clicked annotation or of the multiple selection, whose standard items
// are the Edit and Arrange commands of the main menu.
#include "model/AnyAnnotation.h"
#include "tools/controllers/SelectionActions.h"

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QPointF>

#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace davu {

class AnnotationStore;
class EditorAnnotationDialogs;
class EditorDocumentSession;
class EditorEditCommands;
class EditorFreeTextController;
class EditorInsertsController;
class EditorMeasurement;
class EditorReadingCommands;
class EditorSelectionImage;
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
        // The pages clicked on, and the tool that decides what a click hit.
        PageView& pageView;
        ToolContext& toolContext;
        EditorToolActivation& activation;
        // The answers to the Edit, Arrange, View and Go items.
        MenuResponder& commands;
        // What the page's and the annotation's own items call.
        EditorEditCommands& edits;
        EditorReadingCommands& reading;
        EditorFreeTextController& freeText;
        EditorAnnotationDialogs& dialogs;
        EditorInsertsController& inserts;
        EditorSelectionImage& selectionImage;
        EditorMeasurement& measurement;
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

private:
    using Handler = std::function<void(EditorContextMenus&)>;
    void addItem(QMenu& menu, const QString& title, Handler handler, const QKeySequence& key = {});

    AnnotationStore& store() const;
    PdfDocument document() const;

    Pieces m_pieces;
};

} // namespace davu
