#include "editor/EditorDocumentLoader.h"

#include "editor/AnnotationClip.h"
#include "editor/EditorDetachedImport.h"
#include "model/ImageStorageService.h"
#include "model/PendingPictures.h"

#include "platform/core/Dispatch.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace davu {

EditorDocumentLoader::EditorDocumentLoader(EditorDocumentSession& session, PageView& pageView, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_pageView(pageView)
{
    // At quit the pool's work is waited for: an import must not hold it.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &EditorDocumentLoader::stopImport);
    // The pictures of the pages coming on screen are made ahead of them.
    connect(&pageView, &PageView::scrolled, this, &EditorDocumentLoader::makeShownPictures);
}

EditorDocumentLoader::~EditorDocumentLoader()
{
    // What is being taken in goes with the window.
    dropTakeIn();
    stopImport();
    letGoOfPictures();
}

void EditorDocumentLoader::letGoOfPictures()
{
    // Only this window's models name them, with its undo history, and a
    // sidecar it wrote had them made first; another window on the file
    // imports pictures of its own. What the clipboard holds may still be
    // pasted elsewhere: those stay promised.
    QSet<QString> clipped;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            data && data->hasFormat(AnnotationClip::mimeType()))
            if (const std::optional<AnnotationClip> clip = AnnotationClip::decode(data->data(AnnotationClip::mimeType())))
                for (const AnyAnnotation& model : clip->annotations())
                    clipped.insert(PendingPictures::pictureOf(model));
    for (const QString& name : m_takenInPictures)
        if (!clipped.contains(name))
            PendingPictures::forget(name);
    m_takenInPictures.clear();
}

void EditorDocumentLoader::stopImport()
{
    if (m_importStop)
        m_importStop->store(true);
    m_importStop.reset();
    dropPairing();
    // Annotations that began to leave the pages are taken in whole, or a
    // save at quit would write the document without them.
    if (!(m_session.takeInChangedDocument() && settleTakeIn()))
        dropTakeIn();
    // Pictures nobody waits for are made by whoever asks for them later.
    if (m_picturesStop)
        m_picturesStop->store(true);
    m_picturesStop.reset();
    m_promisedPictures.clear();
    // A batch under way ends at its next picture, and is no one's to follow.
    m_makingPictures = false;
    m_picturesAskedAgain = false;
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
    // What the load before read is dropped with its pictures.
    dropTakeIn();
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
    ++m_importNumber;
    stopImport();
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
    if (!m_session.annotationsPending())
        return;
    // What was read is being taken in: the rest is taken here and now.
    if (settleTakeIn())
        return;
    // An import under way stops, and is dropped when it comes back: this
    // one reads the document here and now.
    ++m_importNumber;
    stopImport();
    applyLoad(m_factsLoad == m_loadNumber ? m_facts : std::nullopt, nullptr);
}

void EditorDocumentLoader::finishLoad(const std::optional<EditorFileFacts>& facts)
{
    if (!m_session.annotationsPending() || m_importLoad == m_loadNumber)
        return;
    if (m_session.readsOwnAnnotations(facts) && !m_session.pdfDocument.pagesWithAnnotations().isEmpty())
        importOffThread(facts);
    else
        applyLoad(facts, nullptr);
}

void EditorDocumentLoader::importOffThread(const std::optional<EditorFileFacts>& facts)
{
    // Reading other programs' annotations pictures each appearance it keeps
    // as a picture: on a file of thousands that takes seconds, which the
    // window spends answering. A copy of the document is read on a worker;
    // the pages show the annotations as the file draws them meanwhile.
    m_importLoad = m_loadNumber;
    const quint64 import = ++m_importNumber;
    QPointer<EditorDocumentLoader> self(this);
    const std::shared_ptr<ImageStorageService> images = m_session.imageService;
    const PdfDocument document = m_session.pdfDocument;
    stopImport();
    const auto stop = std::make_shared<std::atomic_bool>(false);
    m_importStop = stop;
    // Unguarded, so that reads nobody takes lose their pictures.
    const std::vector<int> shown = pagesAround();
    Dispatch::async(
        [document, images, stop, shown] {
            const auto stopped = [stop] { return stop->load(); };
            std::optional<std::vector<EditorDetachedImport::Read>> reads =
                EditorDetachedImport::readCopy(document, images.get(), stopped);
            // The pages on screen show their pictures as soon as they are
            // taken in: those are made here, before.
            if (reads) {
                std::vector<QString> names;
                for (const int page : shown)
                    for (const EditorDetachedImport::Read& read : *reads)
                        if (read.page == page)
                            if (const QString name = PendingPictures::pictureOf(read.model); !name.isEmpty())
                                names.push_back(name);
                EditorDetachedImport::makePictures(names, *images, stopped);
            }
            return reads;
        },
        [self, import, facts, document, images, stop](std::optional<std::vector<EditorDetachedImport::Read>> reads) {
            // A stopped import is wanted by no one: the load was finished in
            // place, another began, or the window or application is going.
            if (stop->load()) {
                if (reads)
                    EditorDetachedImport::discard(*reads, *images);
                return;
            }
            const bool current = self && import == self->m_importNumber && self->m_session.annotationsPending()
                                 && self->m_session.pdfDocument == document;
            // Pages arranged or edited meanwhile are read again as they are now.
            const bool pagesStand = current && !self->m_session.documentChanges.pages
                                    && !self->m_session.documentChanges.pageContent;
            if (!pagesStand) {
                if (reads)
                    EditorDetachedImport::discard(*reads, *images);
                if (current)
                    self->applyLoad(facts, nullptr);
                return;
            }
            self->importRead(facts, std::move(reads));
        });
}

void EditorDocumentLoader::importRead(const std::optional<EditorFileFacts>& facts,
                                      std::optional<std::vector<EditorDetachedImport::Read>> reads)
{
    if (!reads) {
        // No copy could be made: read the document itself.
        applyLoad(facts, nullptr);
        return;
    }
    auto pairing = std::make_unique<Pairing>();
    pairing->import = m_importNumber;
    pairing->facts = facts;
    pairing->document = m_session.pdfDocument;
    for (const EditorDetachedImport::Read& r : *reads)
        if (const QString name = PendingPictures::pictureOf(r.model); !name.isEmpty() && PendingPictures::isPending(name))
            pairing->promised[r.page].append(name);
    pairing->reads = std::move(*reads);
    pairing->paired.reserve(pairing->reads.size());
    m_pairing = std::move(pairing);
    pairSlice();
}

void EditorDocumentLoader::dropPairing()
{
    if (!m_pairing)
        return;
    const std::unique_ptr<Pairing> dropped = std::move(m_pairing);
    ImageStorageService& images = *m_session.imageService;
    for (size_t i = dropped->next; i < dropped->reads.size(); ++i)
        EditorDetachedImport::discard(dropped->reads[i].model, images);
    for (const auto& e : dropped->paired)
        EditorDetachedImport::discard(e.model, images);
}

void EditorDocumentLoader::pairSlice()
{
    if (!m_pairing)
        return;
    Pairing& pairing = *m_pairing;
    const bool current = pairing.import == m_importNumber && m_session.annotationsPending()
                         && m_session.pdfDocument == pairing.document;
    // Pages arranged or edited meanwhile are read again as they are now.
    if (!current || m_session.documentChanges.pages || m_session.documentChanges.pageContent) {
        const std::optional<EditorFileFacts> facts = pairing.facts;
        dropPairing();
        if (current)
            applyLoad(facts, nullptr);
        return;
    }
    // A slice of whole pages of about this many annotations is paired with
    // the document's own at each turn of the event loop: a fraction of a
    // frame, whatever the file holds.
    constexpr size_t kSlice = 500;
    std::vector<EditorDetachedImport::Read>& reads = pairing.reads;
    size_t end = std::min(pairing.next + kSlice, reads.size());
    while (end < reads.size() && end > pairing.next && reads[end].page == reads[end - 1].page)
        ++end;
    // Moved straight from the reads into the paired list: each model is
    // large, and moving thousands twice shows.
    const std::span<EditorDetachedImport::Read> slice(reads.begin() + qsizetype(pairing.next),
                                                      reads.begin() + qsizetype(end));
    pairing.next = end;
    largestPairedSlice = std::max(largestPairedSlice, int(slice.size()));
    EditorDetachedImport::pairInto(m_session.pdfDocument, slice, m_session.imageService.get(), pairing.paired);
    if (pairing.next < reads.size()) {
        // A timer, not a posted call: input waiting is handled in between.
        QTimer::singleShot(0, this, &EditorDocumentLoader::pairSlice);
        return;
    }
    const std::unique_ptr<Pairing> done = std::move(m_pairing);
    // Taken in a slice at a time too; a sidecar stored meanwhile is loaded
    // at once instead.
    m_initialLoadDone = false;
    const std::optional<EditorLoadReport> atOnce = m_session.beginTakingIn(done->facts, done->paired);
    m_initialLoadDone = true;
    if (atOnce) {
        for (const auto& unused : done->paired)
            EditorDetachedImport::discard(unused.model, *m_session.imageService);
        m_importLoad = 0;
        loaded(*atOnce);
        return;
    }
    m_takingIn = std::make_unique<TakingIn>(TakingIn{done->facts, std::move(done->promised)});
    QTimer::singleShot(0, this, &EditorDocumentLoader::takeInSlice);
}

void EditorDocumentLoader::takeInSlice()
{
    if (!m_takingIn || !m_session.takingIn())
        return;
    // Pages arranged or edited meanwhile are read again as they are now,
    // unless annotations already left them.
    if (!m_session.takeInStands() && !m_session.takeInChangedDocument()) {
        const std::optional<EditorFileFacts> facts = m_takingIn->facts;
        dropTakeIn();
        applyLoad(facts, nullptr);
        return;
    }
    m_initialLoadDone = false;
    const std::optional<EditorLoadReport> report = m_session.takeInStep();
    m_initialLoadDone = true;
    ++takeInSlices;
    if (report) {
        takenIn(*report);
        return;
    }
    // A timer, not a posted call: input waiting is handled in between.
    QTimer::singleShot(0, this, &EditorDocumentLoader::takeInSlice);
}

bool EditorDocumentLoader::settleTakeIn()
{
    if (!m_takingIn || !m_session.takingIn() || (!m_session.takeInStands() && !m_session.takeInChangedDocument()))
        return false;
    m_initialLoadDone = false;
    const EditorLoadReport report = m_session.finishTakingIn();
    m_initialLoadDone = true;
    takenIn(report);
    return true;
}

void EditorDocumentLoader::dropTakeIn()
{
    m_takingIn.reset();
    for (const AnyAnnotation& model : m_session.dropTakingIn())
        EditorDetachedImport::discard(model, *m_session.imageService);
}

void EditorDocumentLoader::takenIn(const EditorLoadReport& report)
{
    const std::unique_ptr<TakingIn> done = std::move(m_takingIn);
    m_importLoad = 0;
    loaded(report);
    if (!done)
        return;
    for (const auto& [page, names] : done->promised)
        m_takenInPictures.insert(m_takenInPictures.end(), names.begin(), names.end());
    m_promisedPictures = std::move(done->promised);
    m_picturesStop = std::make_shared<std::atomic_bool>(false);
    makeShownPictures();
}

std::vector<int> EditorDocumentLoader::pagesAround() const
{
    // Two pages either side: what a Page Down or two brings on screen.
    constexpr int kAround = 2;
    std::vector<int> visible = m_pageView.visiblePages();
    if (visible.empty())
        visible.push_back(m_pageView.currentPage().value_or(0));
    std::vector<int> pages = visible;
    for (int step = 1; step <= kAround; ++step) {
        pages.push_back(visible.back() + step);
        pages.push_back(visible.front() - step);
    }
    std::erase_if(pages, [this](int page) { return page < 0 || page >= m_pageView.pageCount(); });
    return pages;
}

void EditorDocumentLoader::makeShownPictures()
{
    if (!m_picturesStop)
        return;
    if (m_makingPictures) {
        // One batch at a time: the next is of the pages shown once this one is made.
        m_picturesAskedAgain = true;
        return;
    }
    std::vector<QString> names;
    for (const int page : pagesAround())
        if (const auto found = m_promisedPictures.find(page); found != m_promisedPictures.end()) {
            names.insert(names.end(), found->second.begin(), found->second.end());
            m_promisedPictures.erase(found);
        }
    if (names.empty()) {
        fillNextPage();
        return;
    }
    m_makingPictures = true;
    m_picturesAskedAgain = false;
    QPointer<EditorDocumentLoader> self(this);
    const std::shared_ptr<std::atomic_bool> stop = m_picturesStop;
    Dispatch::async(
        [names = std::move(names), images = m_session.imageService, stop] {
            EditorDetachedImport::makePictures(names, *images, [stop] { return stop->load(); });
            return true;
        },
        [self, stop](bool) {
            if (self && self->m_picturesStop == stop)
                self->picturesMade();
        });
}

void EditorDocumentLoader::fillNextPage()
{
    if (m_makingPictures || !m_picturesStop)
        return;
    if (m_promisedPictures.empty()) {
        m_picturesStop.reset();
        emit picturesFilled();
        return;
    }
    // A save made now would otherwise make them all, on the UI thread: they
    // are made ahead, a page at a time, the page nearest the one shown first.
    const int shown = m_pageView.currentPage().value_or(0);
    auto nearest = m_promisedPictures.lower_bound(shown);
    if (nearest == m_promisedPictures.end()
        || (nearest != m_promisedPictures.begin() && shown - std::prev(nearest)->first < nearest->first - shown))
        nearest = std::prev(nearest);
    std::vector<QString> names(nearest->second.begin(), nearest->second.end());
    m_promisedPictures.erase(nearest);
    m_makingPictures = true;
    QPointer<EditorDocumentLoader> self(this);
    const std::shared_ptr<std::atomic_bool> stop = m_picturesStop;
    const auto made = [self, stop] {
        Dispatch::toMain([self, stop] {
            if (self && self->m_picturesStop == stop)
                self->picturesMade();
        });
    };
    EditorDetachedImport::makePicturesBehind(std::move(names), m_session.imageService,
                                             [stop] { return stop->load(); }, made);
}

void EditorDocumentLoader::picturesMade()
{
    m_makingPictures = false;
    if (m_picturesAskedAgain) {
        m_picturesAskedAgain = false;
        makeShownPictures();
    } else {
        fillNextPage();
    }
}

void EditorDocumentLoader::applyLoad(const std::optional<EditorFileFacts>& facts,
                                     std::vector<NativePDFAnnotationConverter::ExtractedAnnotation>* read)
{
    if (!m_session.annotationsPending())
        return;
    m_importLoad = 0;
    m_initialLoadDone = false;
    const EditorLoadReport report = m_session.loadAnnotations(facts, read);
    m_initialLoadDone = true;
    loaded(report);
}

void EditorDocumentLoader::loaded(const EditorLoadReport& report)
{
    m_lastLoad = report;
    // Pages whose annotations left the document for the canvas draw again.
    const QList<int> changed(m_lastLoad.pagesLosingAnnotations.begin(), m_lastLoad.pagesLosingAnnotations.end());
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
