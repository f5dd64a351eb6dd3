// Taking in thousands of the PDF's own annotations, read off the UI thread,
// a fraction of a frame at a time: the first steps only read the document
// and take note of what the load will do, so that until then the load can
// be given up; the next take what leaves the pages off them, page after
// page; the last fills the store. Whatever reads the document and its
// annotations as a whole finishes them first (see EditorDocumentLoader).
#include "editor/EditorDocumentSession.h"

#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "interchange/NativePDFAnnotationConverter_Remove.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfObject.h"

#include <QElapsedTimer>

#include <algorithm>

namespace davu {

namespace {

namespace Converter = NativePDFAnnotationConverter;

// A step ends once it took this long, whatever is left of its units.
constexpr qint64 kStepNanoseconds = 6'000'000;

bool isMedia(const QString& type)
{
    return type == QLatin1String("Sound") || type == QLatin1String("FileAttachment");
}

int numberOf(const PdfAnnotation& annotation)
{
    return PdfObject::annotationDictionary(annotation).objectNumber();
}

// What one step may still do: up to `units` units and kStepNanoseconds,
// or all of it where the take-in is finished whole.
class StepBudget {
public:
    StepBudget(bool whole, int units) : m_whole(whole), m_units(std::max(1, units)) { m_clock.start(); }
    bool more() { return m_whole || (++m_used <= m_units && m_clock.nsecsElapsed() < kStepNanoseconds); }

private:
    const bool m_whole;
    const int m_units;
    int m_used = 0;
    QElapsedTimer m_clock;
};

} // namespace

struct EditorDocumentSession::TakeIn {
    PdfDocument document; // the one the steps read
    std::vector<Converter::ExtractedAnnotation> extracted;
    size_t nextRead = 0;
    std::vector<AnyAnnotation> annotations;
    NativeOriginals originals;
    BlendModes blendModes;
    AnnotationShowing showing;
    // Object numbers of what became models, with their fingerprints where
    // the read made them (empty: made here when wanted).
    QHash<int, QString> rebuilt;
    // The pages with annotations, listed one after another.
    QList<int> pages;
    qsizetype nextListed = 0;
    std::vector<Converter::ListedPage> listed;
    Converter::Listings listings;
    // What leaves each listed page, chosen one after another. A page listing
    // voice notes or files (of a document not protected) is chosen last,
    // once they were recovered.
    size_t nextChosen = 0;
    std::vector<QList<PdfAnnotation>> leaving;
    std::vector<char> choiceWaits;
    bool mediaListed = false;
    QSet<QString> taken, left;
    bool read = false; // every reading step taken
    // Taking off what leaves the pages, page after page, once the voice
    // notes and files were recovered.
    bool takingOff = false;
    std::vector<AnyAnnotation> media;
    QList<PdfAnnotation> mediaTaken;
    size_t nextTakenOff = 0;
    int removed = 0;
    std::set<int> pagesLosingAnnotations;
    bool takenOff = false;

    // Whether `a` became a model (a voice note or file, `media`, as
    // `recovered` says), listed as taken or left by its fingerprint: the
    // read's, where it made one.
    bool sortOut(const PdfAnnotation& a, bool media, bool recovered)
    {
        const auto model = media ? rebuilt.constEnd() : rebuilt.constFind(numberOf(a));
        const bool kept = media ? recovered : model != rebuilt.constEnd();
        const bool fingerprinted = model != rebuilt.constEnd() && !model->isEmpty();
        (kept ? taken : left).insert(fingerprinted ? *model : rewriteFingerprint(a));
        return kept;
    }
};

EditorDocumentSession::EditorDocumentSession()
    : store(std::make_shared<AnnotationStore>())
    , storageService(std::make_shared<AnnotationStorageService>())
    , imageService(std::make_shared<ImageStorageService>())
    , audioService(std::make_shared<AudioStorageService>())
    , attachmentService(std::make_shared<AttachmentStorageService>())
{
}

EditorDocumentSession::~EditorDocumentSession() = default;

std::optional<EditorLoadReport> EditorDocumentSession::beginTakingIn(
    const std::optional<EditorFileFacts>& facts, std::vector<NativePDFAnnotationConverter::ExtractedAnnotation>& read)
{
    // A sidecar stands in for what the PDF holds: it is loaded at once.
    if (!readsOwnAnnotations(facts))
        return loadAnnotations(facts, &read);
    m_takeIn = std::make_unique<TakeIn>();
    TakeIn& t = *m_takeIn;
    if (!pdfFileURL.isEmpty())
        knownFileKey = facts ? facts->key : storageService->documentKey(pdfFileURL);
    t.document = pdfDocument;
    t.extracted = std::move(read);
    // Grown at once: a hash of thousands grown on the way rehashes in one step.
    t.annotations.reserve(t.extracted.size());
    t.originals.reserve(qsizetype(t.extracted.size()));
    t.rebuilt.reserve(qsizetype(t.extracted.size()) * 2);
    t.showing.clippedToPage.reserve(qsizetype(t.extracted.size()));
    t.taken.reserve(qsizetype(t.extracted.size()));
    t.listings.reserve(qsizetype(t.extracted.size()));
    t.pages = pdfDocument.pagesWithAnnotations();
    return std::nullopt;
}

bool EditorDocumentSession::takeInStands() const
{
    return m_takeIn && pdfDocument == m_takeIn->document && !documentChanges.pages && !documentChanges.pageContent;
}

std::vector<AnyAnnotation> EditorDocumentSession::dropTakingIn()
{
    std::vector<AnyAnnotation> read;
    if (!m_takeIn)
        return read;
    const std::unique_ptr<TakeIn> dropped = std::move(m_takeIn);
    read = std::move(dropped->annotations);
    for (size_t i = dropped->nextRead; i < dropped->extracted.size(); ++i)
        read.push_back(std::move(dropped->extracted[i].model));
    return read;
}

std::optional<EditorLoadReport> EditorDocumentSession::takeInStep()
{
    if (!m_takeIn)
        return std::nullopt;
    TakeIn& t = *m_takeIn;
    if (!t.read) {
        t.read = readForTakeIn(false);
        return std::nullopt;
    }
    if (!t.takenOff) {
        t.takenOff = takeOffForTakeIn(false);
        return std::nullopt;
    }
    // The store filled, in a turn of its own.
    return finishTakingIn();
}

bool EditorDocumentSession::takeInChangedDocument() const
{
    return m_takeIn && m_takeIn->takingOff;
}

bool EditorDocumentSession::readForTakeIn(bool whole)
{
    TakeIn& t = *m_takeIn;
    StepBudget budget(whole, takeInStepUnits);
    const auto more = [&budget] { return budget.more(); };

    // The models and what they were read from, with how each draws.
    while (t.nextRead < t.extracted.size() && more()) {
        Converter::ExtractedAnnotation& found = t.extracted[t.nextRead++];
        t.annotations.push_back(found.model);
        const bool fingerprinted = found.fingerprints.size() == found.folded.size() + 1;
        t.rebuilt.insert(numberOf(found.source), fingerprinted ? found.fingerprints.at(0) : QString());
        for (qsizetype k = 0; k < found.folded.size(); ++k)
            t.rebuilt.insert(numberOf(found.folded.at(k)), fingerprinted ? found.fingerprints.at(k + 1) : QString());
        const QUuid id = found.model.id();
        t.originals.add({std::move(found.model), std::move(found.source), std::move(found.folded),
                         std::move(found.readersLook), found.lookTaken, found.blendMode});
        if (const NativeOriginal* original = t.originals.find(id)) {
            NativeOriginals::listBlendMode(id, *original, t.blendModes);
            NativeOriginals::listShowing(id, *original, t.showing);
        }
    }
    if (t.nextRead < t.extracted.size())
        return false;
    // What each page lists: an annotation listed on two pages stays on both.
    while (t.nextListed < t.pages.size() && more()) {
        std::optional<Converter::ListedPage> page =
            Converter::listPage(pdfDocument, t.pages[t.nextListed++], t.listings);
        if (!page)
            continue;
        bool media = false;
        for (const PdfAnnotation& a : page->annotations)
            media = media || isMedia(a.type());
        t.mediaListed = t.mediaListed || media;
        t.listed.push_back(std::move(*page));
        t.choiceWaits.push_back(media && !pdfDocument.isEncrypted());
    }
    if (t.nextListed < t.pages.size())
        return false;
    // What leaves each page: only what became a model.
    t.leaving.resize(t.listed.size());
    const auto rebuilt = [&t](const PdfAnnotation& a) { return t.sortOut(a, isMedia(a.type()), false); };
    while (t.nextChosen < t.listed.size() && more()) {
        const size_t i = t.nextChosen++;
        if (!t.choiceWaits[i])
            t.leaving[i] = Converter::managedOn(t.listed[i], t.listings, rebuilt);
    }
    return t.nextChosen == t.listed.size();
}

bool EditorDocumentSession::takeOffForTakeIn(bool whole)
{
    TakeIn& t = *m_takeIn;
    StepBudget budget(whole, takeInStepUnits);
    const auto more = [&budget] { return budget.more(); };
    if (!t.takingOff) {
        t.takingOff = true;
        // Voice notes and files go back in only by the incremental update
        // after a save, which a protected file does not get: there they stay
        // in the document as they are. Only pages listing some can hold any.
        if (!pdfDocument.isEncrypted() && t.mediaListed) {
            // Recovered into the originals taken in.
            std::swap(originals, t.originals);
            t.media = recoverEmbeddedMedia(NativeMediaReader::read(pdfDocument), t.mediaTaken);
            std::swap(originals, t.originals);
            for (const AnyAnnotation& model : t.media)
                if (const NativeOriginal* original = t.originals.find(model.id())) {
                    NativeOriginals::listBlendMode(model.id(), *original, t.blendModes);
                    NativeOriginals::listShowing(model.id(), *original, t.showing);
                }
        }
        return false;
    }
    const auto rebuiltOrRecovered = [&t](const PdfAnnotation& a) {
        const bool media = isMedia(a.type());
        return t.sortOut(a, media, media && t.mediaTaken.contains(a));
    };
    // A page at a time: a page coming on screen meanwhile shows its own
    // annotations a moment later, once the store holds them.
    while (t.nextTakenOff < t.listed.size() && more()) {
        const size_t i = t.nextTakenOff++;
        Converter::ListedPage& page = t.listed[i];
        if (t.choiceWaits[i])
            t.leaving[i] = Converter::managedOn(page, t.listings, rebuiltOrRecovered);
        const int left = Converter::takeOff(page, t.leaving[i]);
        t.removed += left;
        if (left > 0)
            t.pagesLosingAnnotations.insert(page.index);
        // What it listed is let go of as it goes.
        t.leaving[i] = {};
        page = {};
    }
    return t.nextTakenOff == t.listed.size();
}

EditorLoadReport EditorDocumentSession::finishTakingIn()
{
    if (!m_takeIn)
        return {};
    // The steps left, here and now.
    if (!m_takeIn->read)
        m_takeIn->read = readForTakeIn(true);
    if (!m_takeIn->takenOff) {
        takeOffForTakeIn(true); // the media
        m_takeIn->takenOff = takeOffForTakeIn(true);
    }
    const std::unique_ptr<TakeIn> done = std::move(m_takeIn);
    TakeIn& t = *done;
    if (t.removed >= 1)
        davuLog("[PDFAnnotation]", "Removed %d managed native annotations from memory", t.removed);

    EditorLoadReport report;
    m_annotationsPending = false;
    keptEntries.clear();
    originals = std::move(t.originals);
    annotationsTakenFromPages = std::move(t.taken);
    annotationsLeftOnPages = std::move(t.left);
    report.recoveredMedia = int(t.media.size());
    for (AnyAnnotation& model : t.media)
        t.annotations.push_back(std::move(model));
    report.pagesLosingAnnotations = std::move(t.pagesLosingAnnotations);
    *blendModes = std::move(t.blendModes);
    *showing = std::move(t.showing);
    report.source = AnnotationSource::native;
    fillStore(report, std::move(t.annotations), std::nullopt, store->annotations());
    return report;
}

} // namespace davu
