// Moving the pages to a place the user names: the go-to-page sheet, a page
// by index, and an annotation selected and centred in view.
#include "app/EditorViewController.h"

#include "app/EditorSidePanels.h"
#include "editor/AnnotationListPanelView.h"
#include "editor/GoToPageSheetController.h"
#include "model/AnnotationStore.h"
#include "platform/ui/PageView.h"

#include <QPointer>

namespace davu {

// Brings the pages to a target, given as a page index or as an annotation id. An index ends in
// goToPage, which clamps it; an id goes through revealAnnotation, which looks it up in the store,
// selects it and passes its page and bounds to scrollPageRectIntoView. wireAnnotationList fills
// the list panel from the session's store and sends its picks down that same path. The callbacks
// into the controller hold it by QPointer, so one that fires after its deletion does nothing.
GoToPageSheetController* EditorViewController::showGoToPageSheet()
{
    if (document().isNull() || document().pageCount() < 1)
        return nullptr;
    QPointer<EditorViewController> self(this);
    auto* sheet = new GoToPageSheetController(document().pageCount(), m_pageView->currentPage().value_or(0),
                                              [self](int index) {
                                                  if (self)
                                                      self->goToPage(index);
                                              },
                                              this);
    // Deletion waits for the event loop, as the sheet may still be running the code that called
    // onDismiss.
    sheet->onDismiss = [sheet](int) { sheet->deleteLater(); };
    sheet->present(window());
    return sheet;
}

void EditorViewController::goToPage(int index)
{
    const int count = document().isNull() ? 0 : document().pageCount();
    if (count < 1)
        return;
    // With 10 pages, index 12 goes to 9 and -3 to 0. The count test above has to come first: a
    // count of 0 would give std::clamp an upper bound of -1, below its lower one.
    m_pageView->goToPage(std::clamp(index, 0, count - 1));
}

void EditorViewController::revealAnnotation(const QUuid& id)
{
    const auto annotation = store().annotationWithID(id);
    if (!annotation)
        return;
    activateTool(EditorTool(EditorTool::Kind::select));
    store().select(id);
    scrollPageRectIntoView(int(annotation->pageIndex()), annotation->bounds());
}

void EditorViewController::wireAnnotationList()
{
    AnnotationListPanelView* list = m_panels->annotationList();
    list->setStore(m_session.store.get());
    QPointer<EditorViewController> self(this);
    list->onSelect = [self](const QUuid& id) {
        if (self)
            self->revealAnnotation(id);
    };
    list->onClose = [self] {
        if (self)
            self->m_panels->setAnnotationListVisible(false);
    };
}

void EditorViewController::scrollPageRectIntoView(int pageIndex, const QRectF& rect)
{
    if (document().isNull() || pageIndex < 0 || pageIndex >= document().pageCount())
        return;
    // The jump comes before the scroll origin and visible size are read, so the centring starts
    // from where it left the view.
    m_pageView->goToRect(pageIndex, rect);
    // Centre the rectangle as far as the document allows, on each axis only
    // where the document is larger than what shows.
    const QRectF visible = m_pageView->visibleRect();
    const QSizeF doc = m_pageView->documentSize();
    // Adding the scroll origin puts the rectangle in the same coordinates as the document size it
    // is compared with below.
    const QRectF target = m_pageView->convertRectFromPage(pageIndex, rect).translated(m_pageView->scrollOrigin());
    QPointF origin = m_pageView->scrollOrigin();
    // With 400 visible of 1000, a target centred at 900 asks for 700 and is held at 600; one
    // centred at 100 asks for -100 and gets 0. An axis that fits whole keeps its origin.
    if (visible.width() < doc.width())
        origin.setX(std::min(std::max(target.center().x() - visible.width() / 2, 0.0), doc.width() - visible.width()));
    if (visible.height() < doc.height())
        origin.setY(
            std::min(std::max(target.center().y() - visible.height() / 2, 0.0), doc.height() - visible.height()));
    m_pageView->scrollToOrigin(origin);
}

} // namespace davu
