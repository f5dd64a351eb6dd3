#pragma once
// The dialogs of one editor that edit a text box, a sticky note and a link,
// the question asked when a link is activated, and plain message sheets.
// Each edit is one undo step; a cancelled dialog changes nothing.
#include "model/AnyAnnotation.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace davu {

class AnnotationStore;
class DSSheetController;
class EditorDocumentSession;
class EditorToolState;

class EditorAnnotationDialogs : public QObject {
    Q_OBJECT
public:
    // host: the editor's view; the sheets run over its window.
    EditorAnnotationDialogs(EditorDocumentSession& session, std::shared_ptr<EditorToolState> toolState,
                            QWidget* host);

    // The editor's answer: follows an activated link; false when it leads nowhere here.
    std::function<bool(const LinkAnnotation&)> followLink;

    // A text box to edit in the dialog, or a new one at point (page space, its top left).
    void editFreeTextInSheet(const std::optional<FreeTextAnnotation>& existing, int pageIndex, QPointF point);
    // A note to edit, or a new one at point; the first new note asks for the
    // author's name once.
    void requestNoteEditor(const std::optional<StickyNoteAnnotation>& existing, int pageIndex, QPointF point);
    // A link to edit, or a new one over rect.
    void requestLinkEditor(const std::optional<LinkAnnotation>& existing, int pageIndex, QRectF rect);
    // Asks whether to open or edit an activated link.
    void openLinkSheet(const LinkAnnotation& link);
    void showMessageSheet(const QString& title, const QString& message, const QString& iconID);

signals:
    // Every sheet just before it runs.
    void sheetShown(DSSheetController& sheet);
    void toastRequested(const QString& message);

private:
    AnnotationStore& store() const;
    QWidget* sheetWindow() const;

    EditorDocumentSession& m_session;
    std::shared_ptr<EditorToolState> m_toolState;
    QWidget* m_host = nullptr;
};

} // namespace davu
