#pragma once
// Free-text boxes typed and styled in place: one inline editor at a time over
// the pages, its draft shown and restyled by the inspector while it is open,
// and its outcome stored as one change when it ends.
#include "model/AnyAnnotation.h"
#include "pageedit/FreeTextInlineEditor.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUuid>

#include <memory>
#include <optional>

namespace davu {

class EditorViewController;
class PageViewGeometry;

// A QObject so the inline editor's closures can tell whether it still lives.
class EditorFreeTextController : public QObject {
public:
    // editor: the window the boxes are typed in (its canvas, inspector and
    // dialogs); geometry: the pages' geometry the inline editor follows.
    EditorFreeTextController(EditorViewController& editor, std::shared_ptr<PageViewGeometry> geometry);

    // Opens the inline editor on a box (new when absent); `tapPoint` places the caret.
    void openFreeTextEditor(const std::optional<FreeTextAnnotation>& box, QPointF point, int page,
                            std::optional<QPointF> tapPoint = std::nullopt);
    // A locked box shows its hint; a turned page or box goes to the dialog; others open in place.
    void beginFreeTextEdit(const std::optional<FreeTextAnnotation>& box, QPointF point, int page,
                           std::optional<QPointF> tapPoint);
    // A text box to edit, or a new one at point (page space, its top left),
    // opened from a menu: the caret goes to the end.
    void requestTextEditor(const std::optional<FreeTextAnnotation>& existing, int pageIndex, QPointF point);
    // Ends an open free-text edit, storing what it holds.
    void finishFreeTextEditor();
    FreeTextInlineEditor* freeTextEditor() const { return m_freeTextEditor; }

private:
    void applyFreeTextOutcome(const FreeTextInlineEditor::Outcome& outcome, const QUuid& id, bool isNew);

    EditorViewController& m_editor;
    std::shared_ptr<PageViewGeometry> m_geometry;
    QPointer<FreeTextInlineEditor> m_freeTextEditor;
};

} // namespace davu
