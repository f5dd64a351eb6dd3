#pragma once
// One open document's data side: the document, its file, its annotation
// store and media services, and the two ways the annotations travel: read in
// when the document loads (sidecar or the PDF's own annotations) and written
// out as a fresh annotated copy of the PDF plus its sidecar.
#include "design/SignedSaveGate.h"
#include "editor/DocumentChanges.h"
#include "interchange/SaveError.h"
#include "interchange/NativeMediaReader.h"
#include "interchange/NativeOriginals.h"
#include "model/AnnotationStorageService.h"
#include "model/AnnotationStore.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioStorageService.h"
#include "model/ImageStorageService.h"
#include "platform/core/FileStamp.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfOutputProtection.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace davu {

namespace NativePDFAnnotationConverter {
struct ExtractedAnnotation;
}

// Whether overwriting a digitally signed document was allowed.
using SignedSaveState = SignedSaveGate::State;

// Where the loaded annotations came from.
enum class AnnotationSource { sidecar, native };

struct EditorLoadReport {
    AnnotationSource source = AnnotationSource::native;
    int annotationCount = 0;
    int recoveredMedia = 0;
    // A sidecar existed but could not be read; the PDF's own annotations
    // were used instead so nothing is lost at the next save.
    bool unreadableSidecar = false;
    // The pages whose own annotations left them for the canvas.
    std::set<int> pagesLosingAnnotations;
};

// What loading the annotations reads of the whole file, read off the UI
// thread so that page 1 never waits for it.
struct EditorFileFacts {
    QString key; // the sidecar key (AnnotationStorageService::documentKey)
    // Whether the file names voice notes or attached files anywhere; only
    // then are they looked for.
    bool namesSounds = true;
    bool namesFiles = true;
};

class EditorDocumentSession {
public:
    EditorDocumentSession();
    ~EditorDocumentSession();

    std::shared_ptr<AnnotationStore> store;
    std::shared_ptr<AnnotationStorageService> storageService;
    std::shared_ptr<ImageStorageService> imageService;
    std::shared_ptr<AudioStorageService> audioService;
    std::shared_ptr<AttachmentStorageService> attachmentService;

    PdfDocument pdfDocument;
    // Empty when the document has no file (untitled, or unreadable).
    QString pdfFileURL;
    // The document's file as the document last knew it: when it was read
    // from it (as it was just before it was opened), or once it wrote it. A
    // save over that path asks first when the file there is another one
    // now, or was written to since.
    std::optional<StampedPath> knownFile;
    // Whether the file at `path` is not the one this document read or last
    // wrote there, as it was then: another file renamed over it, written
    // into, saved through another of its names, or gone from the path
    // (renamed, moved or thrown away by another program), where a save would
    // make a second file beside the moved one or bring back a thrown-away
    // one. False for a path other than the known file's.
    bool fileChangedElsewhere(const QString& path) const;
    // The sidecar key of the known file's bytes (the digest of what the
    // document read from it, or of what a save wrote there); empty where
    // not known.
    QString knownFileKey;
    // Where the edits a save could not write are kept: the sidecar of the
    // file at pdfFileURL while it is the known file; where another program
    // changed, cut short or removed it, the sidecar of the known file's
    // bytes, which brings them back once the file holds them again.
    enum class KeptIn { sidecar, sidecarOfKnownBytes };
    // Writes the store's annotations there; none where there is no file or
    // the sidecar could not be written.
    std::optional<KeptIn> keepAnnotationsInSidecar();
    // Runs work that reads a whole file (proving the document's file, below)
    // off the UI thread while the window waits for it; unset, it runs here.
    std::function<void(const std::function<void()>& work)> whileReadingFile;
    // Whether the document can still be written from the files it reads:
    // at once where nothing wrote into them since it read them; where
    // another program did, they are read again (through whileReadingFile)
    // to prove they still start with every byte the document read, as
    // they do after that program appended its own update. False where
    // they do not: another program rewrote the file while it was open.
    bool documentFileStands();
    // Runs the making of the pictures a sidecar is about to name and nobody
    // made yet (thousands after a large import) off the UI thread while the
    // window waits for it; unset, it runs here.
    std::function<void(const std::function<void()>& work)> whileMakingPictures;
    // Those pictures made, through whileMakingPictures, before a sidecar names them.
    void makePicturesForSidecar();
    // Where another program rewrote the document's file while it was open:
    // the document is opened again from the file as it is now, with this
    // session's annotations on it (each written again from its model at
    // the next save), and that file becomes the one it knows. The changes
    // it held in itself (documentChanges) do not come along, except a
    // chosen password, which every save writes. The error says why it
    // could not be; the session is then as it was.
    SaveStatus reopenFileAsItIsNow();
    // Its two halves: the file opened as it is now (unlocked with the
    // session's passwords), with its stamp taken just before, or the error
    // saying why it cannot be; and that document taken in its place.
    struct FileAsItIsNow {
        PdfDocument document;
        std::optional<StampedPath> stamp;
    };
    SaveResult<FileAsItIsNow> openFileAsItIsNow() const;
    void reopenOn(FileAsItIsNow file);
    std::optional<QString> currentUserPassword;
    // Set by the password commands (choosePassword): a save then writes
    // currentUserPassword (or none) instead of the protection the document
    // was opened with.
    bool passwordChosen = false;
    // Changes not saved yet (the window marks and shows them).
    bool hasEdits = false;
    // Those of them the document holds in itself, not in its annotations:
    // set where each is made, cleared once the document is written to its
    // file or replaced by another.
    DocumentChanges documentChanges;
    // The password the user chose, or none to take it off. The document's
    // own password is kept for the save that takes it off.
    void choosePassword(std::optional<QString> password);
    SignedSaveState signedSaveState = SignedSaveState::unsigned_;
    // Sidecar entries the last load could not read; handed back to every
    // sidecar save so they survive.
    KeptEntries keptEntries;
    // What each loaded model was read from in the PDF, so that a save keeps
    // what other programs wrote.
    NativeOriginals originals;
    // How those models' appearances blend with the page (the canvas draws
    // them so); set with `originals`.
    std::shared_ptr<BlendModes> blendModes = std::make_shared<BlendModes>();
    // Which of them readers hide by their flags, and which they clip to
    // their page (the canvas and thumbnails show them so); set with
    // `originals`.
    std::shared_ptr<AnnotationShowing> showing = std::make_shared<AnnotationShowing>();
    // The managed annotations the last load left on the pages because no
    // model was made of them (a protected file's voice notes and attached
    // files, what could not be read), by type, page, place and contents. The
    // page's own copy is what saves them, so a rewritten copy of the document
    // keeps them too.
    QSet<QString> annotationsLeftOnPages;
    // And what the load took off the pages into models, voice notes and
    // files included, which a rewritten copy must lose again whatever kind
    // they are.
    QSet<QString> annotationsTakenFromPages;
    // Whether a rewritten copy of the document (an in-page edit) loses this
    // managed annotation from its pages: only when the load took it too.
    bool takesFromRewrittenCopy(const PdfAnnotation& annotation) const;
    // Whether the last load took this annotation, as a copy of the document
    // shows it, into a model.
    bool loadTook(const PdfAnnotation& annotation) const;

    // Asks for the password of a locked document; the check is `unlock`
    // (asked again while it answers false). None: the user cancelled.
    std::function<std::optional<QString>(const std::function<bool(const QString&)>& unlock)> requestPassword;

    // Takes `document` (a blank page when it is null), reads its annotations,
    // takes the managed ones off its pages and fills the store. Never marks
    // anything edited and never writes the document's file.
    EditorLoadReport load(PdfDocument document);
    // The same in two halves, so the document can be shown in between:
    // adopt takes the document and asks for its password; loadAnnotations
    // does the rest, with the facts read for pdfFileURL (read here when
    // absent). Annotations added in between are kept. `read`, when given,
    // is the PDF's own annotations already read (off the UI thread), taken
    // where no sidecar stands in for them; else they are read here.
    void adopt(PdfDocument document);
    EditorLoadReport loadAnnotations(const std::optional<EditorFileFacts>& facts = std::nullopt,
                                     std::vector<NativePDFAnnotationConverter::ExtractedAnnotation>* read = nullptr);
    // loadAnnotations of the PDF's own annotations already read (`read`),
    // in steps of a fraction of a frame each, so that the window answers
    // while thousands are taken in: steps that only read the document and
    // take note, then steps that take what leaves the pages off them, then
    // one that fills the store, leaving the store and the document as
    // loadAnnotations does. The load stays pending until then. None where
    // there are no steps to take: the load was done at once (a sidecar
    // stands in for the read), and this is its report. `read` is taken only
    // where there are steps.
    std::optional<EditorLoadReport> beginTakingIn(const std::optional<EditorFileFacts>& facts,
                                                  std::vector<NativePDFAnnotationConverter::ExtractedAnnotation>& read);
    bool takingIn() const { return bool(m_takeIn); }
    // The steps stand while the document they read is the one held, its
    // pages neither arranged nor edited.
    bool takeInStands() const;
    // Whether the steps began to take annotations off the document's pages:
    // from then on only finishing them leaves the document whole.
    bool takeInChangedDocument() const;
    // The next step: the report once the last one was taken.
    std::optional<EditorLoadReport> takeInStep();
    // Every step left, here and now.
    EditorLoadReport finishTakingIn();
    // The steps given up, nothing taken in (only before they changed the
    // document): the models they read.
    std::vector<AnyAnnotation> dropTakingIn();
    // The most work units (annotations or pages) one step takes; a step
    // also ends once it took a few milliseconds.
    int takeInStepUnits = 512;
    // Whether loadAnnotations would read the PDF's own annotations: no
    // sidecar is stored for the file.
    bool readsOwnAnnotations(const std::optional<EditorFileFacts>& facts) const;
    // Between the halves.
    bool annotationsPending() const { return m_annotationsPending; }
    // Thread-safe: reads only the file, through `document` where that was
    // opened from it, which then keeps in mind what it read (see
    // PdfDocument::readOwnFile); else the file at pdfPath.
    static EditorFileFacts readFileFacts(const AnnotationStorageService& storage, const QString& pdfPath,
                                         const PdfDocument& document = {});

    // Voice notes and attached files read from the document, as new
    // annotations whose media were written to the media folders; `taken`
    // receives the native annotations they came from.
    std::vector<AnyAnnotation> recoverEmbeddedMedia(const NativeMediaReader::Media& media,
                                                    QList<PdfAnnotation>& taken);

    // The annotated bytes of the document: the store's annotations written
    // natively, media embedded and opacity patched (not for a password-
    // protected output). With recordSidecar, the sidecar is saved under the
    // key of exactly these bytes before they are returned. The error says why
    // there are no bytes; nothing is written anywhere but a private file.
    // Pages nothing can be read of are written as empty pages (listed in
    // `emptied`, when given) or refused as `lostPages` says.
    SaveResult<QByteArray> exportPDFData(bool recordSidecar, PdfLostPages lostPages = PdfLostPages::writtenEmpty);
    // How exportPDFFile puts the document at its path.
    enum class ExportInto {
        replacement, // replaces the file there once checked (a save, a copy)
        privateFile, // written straight into a private file the caller made
    };
    // The same written once into the file at `path`, never held whole in
    // memory; the sidecar's key is that file's. Annotations on pages nothing
    // can be read of cannot go into the file: their pages are listed in
    // `unwritten` (when given), and the sidecar holds them.
    // `sidecarKey` (when given) receives the key the sidecar was recorded under.
    SaveStatus exportPDFFile(const QString& path, bool recordSidecar, ExportInto into = ExportInto::replacement,
                             PdfLostPages lostPages = PdfLostPages::writtenEmpty, QList<int>* emptied = nullptr,
                             QList<int>* unwritten = nullptr, QString* sidecarKey = nullptr);

    // The protection every copy made of the document takes (a flattened or
    // reduced copy, an edited copy, the page manager's result): the
    // document's own exactly when it is protected, else the password set for
    // it as user and owner password, else none.
    PdfOutputProtection outputProtection() const;

    // Whether the file at pdfPath carries a digital signature; a file that
    // cannot be read counts as unsigned.
    bool isDigitallySigned(const QString& pdfPath) const;

    // The scale a document without a stored scale takes: the newest
    // measurement's, the default without measurements.
    static MeasureScale settledScale(const std::vector<AnyAnnotation>& annotations);
    // An annotation as a rewritten copy of the document still shows it.
    // Reads only `annotation`: a read of a copy of the document takes it
    // on the copy's thread.
    static QString rewriteFingerprint(const PdfAnnotation& annotation);

private:
    struct TakeIn;
    std::unique_ptr<TakeIn> m_takeIn;
    // The reading steps of the take-in, then those that take annotations
    // off the pages, as many as a step takes (all of them when `whole`):
    // true once none is left.
    bool readForTakeIn(bool whole);
    bool takeOffForTakeIn(bool whole);
    // What every load ends with: the store filled, the signature looked for.
    void fillStore(EditorLoadReport& report, std::vector<AnyAnnotation> annotations,
                   const std::optional<MeasureScale>& storedScale, std::vector<AnyAnnotation> addedMeanwhile);
    bool m_annotationsPending = false;
    // What opened the document, kept once the password commands changed currentUserPassword.
    std::optional<QString> m_documentPassword;
};

// A one-page white document (612 × 792 points).
PdfDocument makeBlankDocument();

// An extension read from a PDF, safe to append to a generated file name:
// letters and digits only, 1 to 10 of them; none otherwise.
std::optional<QString> safeMediaExtension(const QString& nameOrExtension);

} // namespace davu
