// The editor's navigator and page manager: building the left panel, opening
// the page manager and taking its result.
#include "app/EditorViewController.h"
#include "app/EditorPageEditController.h"
#include "app/EditorDocumentLoader.h"

#include "app/EditorSidePanels.h"
#include "model/AnnotationStore.h"
#include "pages/EditorNavigatorViewController.h"
#include "pages/PageManagerViewController.h"
#include "platform/ui/PageView.h"
#include "tools/PageViewGeometry.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QPointer>

namespace davu {

// Builds the navigator of the left panel, links it to the store, the image service, the page view
// and the Find commands, and runs the page manager on the current document. The page manager
// starts from the document and the store's annotations and hands back a result, which
// applyPageManagerResult puts into the session and the views. buildNavigator has to run before a
// result is applied, because that step reloads m_navigator. The session's store must exist before
// either one starts.
void EditorViewController::buildNavigator()
{
    QPointer<EditorViewController> self(this);
    m_navigator = new EditorNavigatorViewController;
    // The provider holds the store weakly, so the navigator does not keep it alive; once the store
    // is gone, a page reports no annotations.
    const std::weak_ptr<AnnotationStore> store = m_session.store;
    m_navigator->setAnnotationsProvider(
        [store](int page) {
            const auto s = store.lock();
            return s ? s->annotationsOnPage(page) : std::vector<AnyAnnotation>{};
        },
        m_session.imageService.get());
    // Outline changes that arrive before the initial load is done do not count as edits.
    m_navigator->onOutlineChanged = [self] {
        // Outline edits are written into the document, so it needs saving.
        if (self && self->loader().initialLoadDone())
            self->markEdited();
    };
    m_navigator->onOpenPageManager = [self] {
        if (self)
            self->openPageManager();
    };
    m_panels->setNavigator(m_navigator);
    // The Find commands reach the navigator's search through these.
    QPointer<EditorNavigatorViewController> navigator(m_navigator);
    // These callbacks guard the navigator itself, not the controller: once it is deleted the
    // actions do nothing, the current tab reads as 0 and there is no search text.
    navigatorSearch.showNavigator = [navigator](int tab) {
        if (navigator)
            navigator->selectTab(tab);
    };
    navigatorSearch.currentTab = [navigator] { return navigator ? navigator->currentTab() : 0; };
    navigatorSearch.setSearchText = [navigator](const QString& text) {
        if (navigator)
            navigator->setSearchText(text);
    };
    navigatorSearch.stepSearchResult = [navigator](int direction) {
        if (navigator)
            navigator->stepSearchResult(direction);
    };
    navigatorSearch.hasSearchText = [navigator] { return navigator && navigator->hasSearchText(); };
    connect(m_session.store.get(), &AnnotationStore::changed, m_navigator,
            &EditorNavigatorViewController::scheduleThumbnailRefresh);
    m_navigator->attach(m_pageView);
}

PageManagerViewController* EditorViewController::pageManager() const
{
    return m_pageManager;
}

void EditorViewController::openPageManager()
{
    const PdfDocument document = m_pageView->document();
    if (document.isNull() || document.pageCount() == 0)
        return;
    // A second command brings the open sheet to the front instead of starting another one from a
    // fresh copy of the document and annotations.
    if (m_pageManager) {
        m_pageManager->raise();
        m_pageManager->activateWindow();
        return;
    }
    auto* sheet =
        new PageManagerViewController(document, m_session.store->annotations(), m_session.imageService.get(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet takes the password as it stands now; a change made in the session later does not
    // reach it through this line.
    sheet->exportPassword = m_session.currentUserPassword;
    QPointer<EditorViewController> self(this);
    sheet->onApply = [self](const PageManagerResult& result) {
        if (self)
            self->applyPageManagerResult(result);
    };
    sheet->onOpenPage = [self](int index) {
        // After the sheet has gone, on the next turn of the event loop.
        QMetaObject::invokeMethod(
            self, [self, index] {
                // The test runs again here because the controller can be deleted between queuing
                // the call and running it.
                if (self)
                    self->goToPage(index);
            },
            Qt::QueuedConnection);
    };
    m_pageManager = sheet;
    sheet->open();
}

void EditorViewController::applyPageManagerResult(const PageManagerResult& result)
{
    // The session and the page view take the new document before the store takes the annotations,
    // since those belong to the pages of the result.
    m_session.pdfDocument = result.document;
    // Edited bytes kept from before belong to the document being replaced, so they are dropped
    // with it.
    m_pageEdits->forgetEditedBytes();
    m_pageView->setDocument(result.document);
    m_panels->showPageCount(result.document.pageCount());
    m_canvas->attach(m_geometry);
    m_session.store->replaceAllAnnotations(result.annotations);
    // The reload waits until the store holds the new annotations, because the navigator reads them
    // from there through its provider.
    m_navigator->reloadDocument();
    m_canvas->update();
    refreshUndoRedoButtons();
    // The result exists only in memory at this point, so the document counts as edited until it is
    // saved.
    markEdited();
}

} // namespace davu
