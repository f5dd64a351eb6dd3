#include "editor/EditorPagesController.h"

#include "editor/EditorDocumentSession.h"
#include "editor/EditorSidePanels.h"
#include "editor/panels/AnnotationListPanelView.h"
#include "interchange/ReadersLook.h"
#include "editor/sheets/GoToPageSheetController.h"
#include "model/AnnotationStore.h"
#include "pages/EditorNavigatorViewController.h"
#include "pages/PageManagerViewController.h"
#include "platform/ui/PageView.h"
#include "model/EditorTool.h"

#include <QWidget>

#include <algorithm>

namespace davu {

EditorPagesController::EditorPagesController(EditorDocumentSession& session, PageView* pageView,
                                             EditorSidePanels* panels, QWidget* host)
    : m_session(session), m_pageView(pageView), m_panels(panels), m_host(host)
{
    wireAnnotationList();
}

int EditorPagesController::pageCount() const
{
    return m_session.pdfDocument.isNull() ? 0 : m_session.pdfDocument.pageCount();
}

void EditorPagesController::wireAnnotationList()
{
    AnnotationListPanelView* list = m_panels->annotationList();
    list->setStore(m_session.store.get());
    connect(list, &AnnotationListPanelView::annotationChosen, this, &EditorPagesController::revealAnnotation);
    EditorSidePanels* panels = m_panels;
    connect(list, &AnnotationListPanelView::closeClicked, panels, [panels] { panels->setAnnotationListVisible(false); });
}

void EditorPagesController::buildNavigator()
{
    m_navigator = new EditorNavigatorViewController;
    const std::weak_ptr<AnnotationStore> store = m_session.store;
    const std::weak_ptr<const AnnotationShowing> showing = m_session.showing;
    m_navigator->setAnnotationsProvider(
        [store, showing](int page) {
            const auto s = store.lock();
            std::vector<AnyAnnotation> onPage = s ? s->annotationsOnPage(page) : std::vector<AnyAnnotation>{};
            // Thumbnails show the page as the canvas does.
            if (const auto shown = showing.lock())
                return ReadersLook::shown(std::move(onPage), *shown);
            return onPage;
        },
        m_session.imageService, m_session.blendModes);
    // Outline edits are written into the document, so it needs saving.
    m_navigator->onOutlineChanged = [this] {
        m_session.documentChanges.outline = true;
        emit outlineEdited();
    };
    m_navigator->onOpenPageManager = [this] { openPageManager(); };
    m_panels->setNavigator(m_navigator);
    QObject::connect(m_session.store.get(), &AnnotationStore::changed, m_navigator,
                     &EditorNavigatorViewController::scheduleThumbnailRefresh);
    m_navigator->attach(m_pageView);
}

EditorNavigatorViewController* EditorPagesController::navigator() const
{
    return m_navigator;
}

PageManagerViewController* EditorPagesController::pageManager() const
{
    return m_pageManager;
}

void EditorPagesController::openPageManager()
{
    if (!m_pageManager)
        emit pageManagerOpening();
    const PdfDocument document = m_pageView->document();
    if (document.isNull() || document.pageCount() == 0)
        return;
    if (m_pageManager) {
        m_pageManager->raise();
        m_pageManager->activateWindow();
        return;
    }
    auto* sheet = new PageManagerViewController(document, m_session.store->annotations(), m_session.originals,
                                                m_session.imageService, m_host);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->exportProtection = m_session.outputProtection();
    sheet->exportPassword = m_session.currentUserPassword;
    // The rearranged document replaces this one: it keeps its protection
    // exactly (owner password and permissions too), so a save does.
    sheet->resultProtection = PdfOutputProtection::like(m_session.pdfDocument);
    // The sheet is a child of the editor's view, which owns this controller.
    sheet->onApply = [this](const PageManagerResult& result) { applyPageManagerResult(result); };
    // Another program may have appended to the file since it was read:
    // Done and the exports read the document's pages only once its bytes
    // are proven to stand, as a save proves them.
    sheet->sourceStands = [this] { return m_session.documentFileStands(); };
    QPointer<QWidget> host(m_host);
    sheet->onOpenPage = [this, host](int index) {
        // After the sheet has gone, on the next turn of the event loop.
        QMetaObject::invokeMethod(
            host, [this, index] { goToPage(index); }, Qt::QueuedConnection);
    };
    m_pageManager = sheet;
    // It opens on the page the editor shows, as Done comes back to it.
    sheet->revealPage(m_pageView->currentPage().value_or(0));
    sheet->open();
}

void EditorPagesController::applyPageManagerResult(const PageManagerResult& result)
{
    const std::optional<PageDestination> shown = m_pageView->navigator().currentDestination();
    const int shownRotation = shown ? m_session.pdfDocument.page(shown->pageIndex).rotation() : 0;
    m_session.pdfDocument = result.document;
    m_session.documentChanges.pages = true;
    // What the models were read from, copied with their pages: a save
    // writes other programs' annotations back as they were.
    m_session.originals = result.originals;
    *m_session.blendModes = result.originals.blendModes();
    *m_session.showing = result.originals.showing();
    emit documentAboutToBeReplaced();
    m_pageView->setDocument(result.document);
    emit pagesShowNewDocument();
    m_session.store->replaceAllAnnotations(result.annotations);
    emit documentReplaced(result.document);
    if (shown)
        showAgain(*shown, shownRotation, result.sourcePages);
    emit pageManagerApplied();
    emit edited();
}

void EditorPagesController::showAgain(const PageDestination& shown, int shownRotation, const QList<int>& sourcePages)
{
    const int count = pageCount();
    if (count < 1)
        return;
    PageNavigator& navigator = m_pageView->navigator();
    const qsizetype same = sourcePages.indexOf(shown.pageIndex);
    if (same >= 0 && same < count) {
        // Where it was on its page, unless the page was turned.
        if (m_session.pdfDocument.page(int(same)).rotation() == shownRotation)
            navigator.goToDestination({int(same), shown.point});
        else
            navigator.goToPage(int(same));
    } else {
        // Its page went: the page that followed it and stayed, else the
        // last one before it that stayed.
        int after = -1, before = -1;
        for (int p = 0; p < std::min(int(sourcePages.size()), count); ++p) {
            const int source = sourcePages[p];
            if (source > shown.pageIndex && (after < 0 || source < sourcePages[after]))
                after = p;
            if (source >= 0 && source < shown.pageIndex && (before < 0 || source > sourcePages[before]))
                before = p;
        }
        navigator.goToPage(after >= 0 ? after : before >= 0 ? before : std::min(shown.pageIndex, count - 1));
    }
    // A new document has no way back to where it first showed.
    navigator.clearHistory();
}

GoToPageSheetController* EditorPagesController::showGoToPageSheet()
{
    const int count = pageCount();
    if (count < 1)
        return nullptr;
    auto* sheet = new GoToPageSheetController(count, m_pageView->currentPage().value_or(0),
                                              [this](int index) { goToPage(index); }, m_host);
    sheet->onDismiss = [sheet](int) { sheet->deleteLater(); };
    sheet->present(m_host->window());
    return sheet;
}

void EditorPagesController::goToPage(int index)
{
    const int count = pageCount();
    if (count < 1)
        return;
    m_pageView->navigator().goToPage(std::clamp(index, 0, count - 1));
}

void EditorPagesController::revealAnnotation(const QUuid& id)
{
    const auto annotation = m_session.store->annotationWithID(id);
    if (!annotation)
        return;
    emit toolWanted(EditorTool(EditorTool::Kind::select));
    m_session.store->select(id);
    scrollPageRectIntoView(int(annotation->pageIndex()), annotation->bounds());
}

void EditorPagesController::scrollPageRectIntoView(int pageIndex, const QRectF& rect)
{
    if (pageIndex < 0 || pageIndex >= pageCount())
        return;
    m_pageView->navigator().goToRect(pageIndex, rect);
    // Centre the rectangle as far as the document allows, on each axis only
    // where the document is larger than what shows.
    const QRectF visible = m_pageView->visibleRect();
    const QSizeF doc = m_pageView->documentSize();
    const QRectF target = m_pageView->convertRectFromPage(pageIndex, rect).translated(m_pageView->scrollOrigin());
    QPointF origin = m_pageView->scrollOrigin();
    if (visible.width() < doc.width())
        origin.setX(std::min(std::max(target.center().x() - visible.width() / 2, 0.0), doc.width() - visible.width()));
    if (visible.height() < doc.height())
        origin.setY(
            std::min(std::max(target.center().y() - visible.height() / 2, 0.0), doc.height() - visible.height()));
    m_pageView->scrollToOrigin(origin);
}

} // namespace davu
