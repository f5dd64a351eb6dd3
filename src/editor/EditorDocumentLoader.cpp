#include "editor/EditorDocumentLoader.h"

#include "platform/core/Dispatch.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"

#include <QPointer>
#include <QTimer>

namespace davu {

EditorDocumentLoader::EditorDocumentLoader(EditorDocumentSession& session, PageView& pageView, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_pageView(pageView)
{
}

void EditorDocumentLoader::setPendingDocument(PdfDocument document)
{
    m_pendingDocument = std::move(document);
    m_hasPending = true;
}

void EditorDocumentLoader::loadPendingDocument()
{
    PdfDocument chosen;
    if (m_hasPending) {
        chosen = std::move(m_pendingDocument);
        m_pendingDocument = {};
        m_hasPending = false;
        // Never bind an unreadable file: a later save must not overwrite it.
        if (chosen.isNull())
            emit fileUnreadable();
    } else {
        chosen = m_session.pdfDocument;
    }
    m_initialLoadDone = false;
    m_loaded = false;
    m_session.adopt(std::move(chosen));
    PageView* pageView = &m_pageView;
    pageView->setDocument(m_session.pdfDocument);
    emit documentAdopted();
    emit undoStateChanged();
    // Edits made before the annotations arrive count, and are kept.
    m_initialLoadDone = true;

    // The file's digest (the sidecar's key) is read off the UI thread from
    // the start. The annotations wait for it and for page 1 on screen; the
    // thumbnails wait only for page 1. A view not shown, or with nothing to
    // show, does not wait for page 1; nor does any load for long.
    const quint64 load = ++m_loadNumber;
    m_facts.reset();
    m_factsLoad = 0;
    m_pageOneLoad = 0;
    readFileFacts(load);
    QPointer<EditorDocumentLoader> self(this);
    auto shown = [self, load] {
        if (self)
            self->pageOneShown(load);
    };
    connect(pageView, &PageView::documentShown, this, shown, Qt::SingleShotConnection);
    QPointer<PageView> view(pageView);
    Dispatch::toMain(this, [view, shown] {
        if (view && (!view->isVisible() || view->pageCount() == 0))
            shown();
    });
    QTimer::singleShot(2000, this, shown);
}

void EditorDocumentLoader::pageOneShown(quint64 load)
{
    if (load != m_loadNumber || m_pageOneLoad == load)
        return;
    m_pageOneLoad = load;
    // The thumbnails show the pages as they are; once the annotations have
    // left the pages for the canvas, those pages are drawn again.
    emit documentReplaced(m_session.pdfDocument);
    if (m_factsLoad == load)
        finishLoad(m_facts);
}

void EditorDocumentLoader::readFileFacts(quint64 load)
{
    if (load != m_loadNumber || m_factsAskedFor == load || !m_session.annotationsPending())
        return;
    m_factsAskedFor = load;
    if (m_session.pdfFileURL.isEmpty()) {
        factsRead(load, std::nullopt);
        return;
    }
    QPointer<EditorDocumentLoader> self(this);
    // A read of the whole file: on a pool of its own, so the thumbnails and
    // pages asked for meanwhile never queue behind it.
    Dispatch::asyncFileRead(
        this,
        [storage = m_session.storageService, path = m_session.pdfFileURL, read = factsReader,
         document = m_session.pdfDocument] {
            return read ? read(*storage, path) : EditorDocumentSession::readFileFacts(*storage, path, document);
        },
        [self, load, path = m_session.pdfFileURL](EditorFileFacts facts) {
            if (self && path == self->m_session.pdfFileURL)
                self->factsRead(load, facts);
        });
}

void EditorDocumentLoader::factsRead(quint64 load, const std::optional<EditorFileFacts>& facts)
{
    if (load != m_loadNumber)
        return;
    m_facts = facts;
    m_factsLoad = load;
    if (m_pageOneLoad == load)
        finishLoad(facts);
}

void EditorDocumentLoader::completeLoad()
{
    if (m_session.annotationsPending())
        finishLoad(m_factsLoad == m_loadNumber ? m_facts : std::nullopt);
}

void EditorDocumentLoader::finishLoad(const std::optional<EditorFileFacts>& facts)
{
    if (!m_session.annotationsPending())
        return;
    // Pages whose annotations left the document for the canvas draw again.
    const QList<int> annotated = m_session.pdfDocument.pagesWithAnnotations();
    auto counts = [this, &annotated] {
        std::vector<qsizetype> n;
        for (int page : annotated)
            n.push_back(m_session.pdfDocument.page(page).annotations().size());
        return n;
    };
    const std::vector<qsizetype> before = counts();
    m_initialLoadDone = false;
    m_lastLoad = m_session.loadAnnotations(facts);
    m_initialLoadDone = true;
    const std::vector<qsizetype> after = counts();
    QList<int> changed;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i])
            changed.append(annotated[int(i)]);
    }
    if (!changed.isEmpty())
        m_pageView.reloadPages(changed);
    emit undoStateChanged();
    // The navigator works on its own copy of the document: made again once
    // annotations have left the pages for the canvas, or first made now when
    // the load is finished before page 1 was shown (a save asked for it).
    if (!changed.isEmpty() || m_pageOneLoad != m_loadNumber)
        emit documentReplaced(m_session.pdfDocument);
    else
        emit pagesChangedInPlace();
    m_pageOneLoad = m_loadNumber;
    m_loaded = true;
    emit documentLoaded();
    if (launchAction) {
        const EditorLaunchAction action = *launchAction;
        launchAction.reset();
        applyLaunchAction(action);
    }
}

void EditorDocumentLoader::applyLaunchAction(const EditorLaunchAction& action)
{
    QPointer<EditorDocumentLoader> self(this);
    Dispatch::toMain(this, [self, action] {
        if (self)
            self->runLaunchAction(action);
    });
}

void EditorDocumentLoader::runLaunchAction(const EditorLaunchAction& action)
{
    emit launchActionRun(action);
    if (std::holds_alternative<EditorLaunchAction::PageManager>(action.value))
        emit pageManagerWanted();
    else if (const auto* select = std::get_if<EditorLaunchAction::SelectTool>(&action.value))
        emit toolWanted(select->tool);
    else if (std::holds_alternative<EditorLaunchAction::Signature>(action.value))
        emit signatureSheetWanted();
}

} // namespace davu
