#include "editor/EditorDocumentSession.h"

#include "pdfedit/SignatureDetection.h"

#include "doctools/BlankDocument.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "interchange/NativePDFAnnotationConverter_Originals.h"
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PDFSoundEmbedder.h"
#include "model/ModelHelpers.h"
#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace davu {

PdfDocument makeBlankDocument()
{
    auto opened = PdfDocument::openData(BlankDocument::blankPdfData(QSizeF(612, 792)));
    return opened ? std::move(opened).value() : PdfDocument::create();
}

std::optional<QString> safeMediaExtension(const QString& nameOrExtension)
{
    // Only the last path component counts, and only its text after the last dot.
    const QString last = nameOrExtension.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    const QString extension = last.contains(QLatin1Char('.')) ? last.section(QLatin1Char('.'), -1) : last;
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    if (!allowed.match(extension).hasMatch())
        return std::nullopt;
    return extension;
}

MeasureScale EditorDocumentSession::settledScale(const std::vector<AnyAnnotation>& annotations)
{
    const MeasureAnnotation* newest = nullptr;
    for (const AnyAnnotation& model : annotations) {
        if (const auto* measure = model.as<MeasureAnnotation>()) {
            if (!newest || measure->modifiedAt > newest->modifiedAt)
                newest = measure;
        }
    }
    return newest ? newest->scale : MeasureScale::defaultScale();
}

bool EditorDocumentSession::isDigitallySigned(const QString& pdfPath) const
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Mapped, not read: signed files can be large and are only scanned.
    const qint64 size = file.size();
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (!mapped)
        return false;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
    const bool signedFile = davu::isDigitallySigned(pdfDocument, bytes);
    file.unmap(mapped);
    return signedFile;
}

EditorLoadReport EditorDocumentSession::load(PdfDocument document)
{
    adopt(std::move(document));
    return loadAnnotations();
}

void EditorDocumentSession::adopt(PdfDocument document)
{
    dropTakingIn();
    pdfDocument = document.isNull() ? makeBlankDocument() : std::move(document);
    passwordChosen = false;
    documentChanges = {};
    m_documentPassword.reset();
    // What the store held belongs to the document before.
    store->replaceAllAnnotations({});
    m_annotationsPending = true;
    if (pdfDocument.isLocked() && requestPassword) {
        PdfDocument& locked = pdfDocument;
        // The load goes on whatever the answer; only a password that opened it is kept.
        if (auto password = requestPassword([&locked](const QString& p) { return locked.unlock(p); });
            password && !pdfDocument.isLocked())
            currentUserPassword = *password;
    }
}

// An annotation as a rewritten copy of the document still shows it: a
// protected document is rewritten decrypted, which renumbers its objects.
QString EditorDocumentSession::rewriteFingerprint(const PdfAnnotation& annotation)
{
    const QRectF r = annotation.bounds();
    return QStringLiteral("%1|%2|%3,%4,%5,%6|%7")
        .arg(annotation.type())
        .arg(annotation.page().index())
        .arg(r.x(), 0, 'f', 2)
        .arg(r.y(), 0, 'f', 2)
        .arg(r.width(), 0, 'f', 2)
        .arg(r.height(), 0, 'f', 2)
        .arg(annotation.contents());
}

bool EditorDocumentSession::readsOwnAnnotations(const std::optional<EditorFileFacts>& facts) const
{
    if (pdfFileURL.isEmpty())
        return true;
    const QString key = facts ? facts->key : storageService->documentKey(pdfFileURL);
    return !QFileInfo::exists(storageService->sidecarPath(key));
}

EditorLoadReport EditorDocumentSession::loadAnnotations(const std::optional<EditorFileFacts>& facts,
                                                        std::vector<NativePDFAnnotationConverter::ExtractedAnnotation>* read)
{
    EditorLoadReport report;
    dropTakingIn();
    m_annotationsPending = false;
    keptEntries.clear();
    std::vector<AnyAnnotation> addedMeanwhile = store->annotations();
    std::vector<AnyAnnotation> annotations;
    std::optional<MeasureScale> storedScale;
    bool fromSidecar = false;
    if (!pdfFileURL.isEmpty()) {
        const QString key = facts ? facts->key : storageService->documentKey(pdfFileURL);
        knownFileKey = key;
        if (QFileInfo::exists(storageService->sidecarPath(key))) {
            if (auto stored = storageService->loadDocumentForKey(key)) {
                LoadedAnnotations loaded = AnnotationStorageService::unpack(std::move(*stored));
                annotations = std::move(loaded.annotations);
                storedScale = loaded.measureScale;
                keptEntries = std::move(loaded.keptEntries);
                fromSidecar = true;
            } else {
                // An unreadable sidecar must not cost the PDF its own annotations:
                // read them instead; the bad file is moved aside at the next save.
                report.unreadableSidecar = true;
            }
        }
    }
    originals = NativeOriginals();
    annotationsLeftOnPages.clear();
    annotationsTakenFromPages.clear();
    // What stays on the pages is remembered for the edits that rewrite them.
    const auto noting = [this](const NativePDFAnnotationConverter::RebuildTest& takes) {
        return [this, takes](const PdfAnnotation& a) {
            const bool taken = takes(a);
            (taken ? annotationsTakenFromPages : annotationsLeftOnPages).insert(rewriteFingerprint(a));
            return taken;
        };
    };
    if (fromSidecar) {
        originals = NativeOriginals::fromMarked(pdfDocument, annotations);
        NativePDFAnnotationConverter::removeManagedAnnotations(
            pdfDocument, noting(NativePDFAnnotationConverter::canRebuild), &report.pagesLosingAnnotations);
    } else {
        auto extracted = read ? std::move(*read)
                              : NativePDFAnnotationConverter::extractWithSources(pdfDocument, imageService.get());
        annotations.reserve(extracted.size());
        for (auto& found : extracted) {
            annotations.push_back(found.model);
            originals.add({found.model, found.source, found.folded, std::move(found.readersLook), found.lookTaken,
                           found.blendMode});
        }
        // Voice notes and files go back in only by the incremental update
        // after a save, which a protected file does not get: there they stay
        // in the document as they are.
        QList<PdfAnnotation> mediaTaken;
        if (!pdfDocument.isEncrypted()) {
            std::vector<AnyAnnotation> media =
                recoverEmbeddedMedia(NativeMediaReader::read(pdfDocument), mediaTaken);
            report.recoveredMedia = int(media.size());
            for (AnyAnnotation& model : media)
                annotations.push_back(std::move(model));
        }
        // Only what became a model leaves the pages; the rest is saved as it was.
        const auto rebuilt = NativePDFAnnotationConverter::rebuiltTest(extracted);
        NativePDFAnnotationConverter::removeManagedAnnotations(
            pdfDocument, noting([&rebuilt, &mediaTaken](const PdfAnnotation& a) {
                const QString type = a.type();
                if (type == QLatin1String("Sound") || type == QLatin1String("FileAttachment"))
                    return mediaTaken.contains(a);
                return rebuilt(a);
            }),
            &report.pagesLosingAnnotations);
    }
    *blendModes = originals.blendModes();
    *showing = originals.showing();
    report.source = fromSidecar ? AnnotationSource::sidecar : AnnotationSource::native;
    fillStore(report, std::move(annotations), storedScale, std::move(addedMeanwhile));
    return report;
}

void EditorDocumentSession::fillStore(EditorLoadReport& report, std::vector<AnyAnnotation> annotations,
                                      const std::optional<MeasureScale>& storedScale,
                                      std::vector<AnyAnnotation> addedMeanwhile)
{
    report.annotationCount = int(annotations.size());
    for (AnyAnnotation& model : addedMeanwhile)
        annotations.push_back(std::move(model));

    const MeasureScale scale = storedScale ? *storedScale : settledScale(annotations);
    // The scale first: replacing the list then empties the undo history, so
    // the load leaves nothing to undo.
    store->setDocumentMeasureScale(scale, {});
    store->replaceAllAnnotations(std::move(annotations));

    signedSaveState = !pdfFileURL.isEmpty() && isDigitallySigned(pdfFileURL) ? SignedSaveState::undecided
                                                                              : SignedSaveState::unsigned_;
    davuLog("[Editor]", "Loaded %d annotation(s)", report.annotationCount);
}

bool EditorDocumentSession::takesFromRewrittenCopy(const PdfAnnotation& annotation) const
{
    const QString fingerprint = rewriteFingerprint(annotation);
    if (annotationsLeftOnPages.contains(fingerprint))
        return false;
    // A voice note or file of another program became a model at the load;
    // kept on the page as well, the next save would write it twice.
    if (annotationsTakenFromPages.contains(fingerprint))
        return true;
    return NativePDFAnnotationConverter::canRebuild(annotation);
}

bool EditorDocumentSession::loadTook(const PdfAnnotation& annotation) const
{
    return annotationsTakenFromPages.contains(rewriteFingerprint(annotation));
}

namespace {
QRectF centredOr(const QRectF& rect, QSizeF size)
{
    if (rect.width() > 1 && rect.height() > 1)
        return rect;
    const QPointF centre = rect.center();
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

bool writeMedia(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const std::optional<QString> path = Paths::joinBareFileName(folder, name);
    if (!path || !QDir().mkpath(folder))
        return false;
    return bool(Paths::writeFileAtomically(*path, bytes));
}

// Each recovery reads and indexes the whole file, yet both only take objects
// whose own bytes name their subtype; a file without those names at all (most
// files) is looked through once and spared both. Fed the file's bytes in
// order, a chunk at a time.
struct MediaKinds {
    bool sounds = false;
    bool files = false;

    void look(QByteArrayView chunk)
    {
        static const QByteArray sound("/Sound"), attachment("/FileAttachment");
        if (sounds && files)
            return;
        m_window.append(chunk);
        sounds = sounds || m_window.contains(sound);
        files = files || m_window.contains(attachment);
        m_window = m_window.right(attachment.size() - 1);
    }

private:
    QByteArray m_window; // the end of the previous chunk, then this one
};

// The file at `pdfPath` looked through so; the same pass can feed a digest,
// and `complete` says whether it saw every byte. Read in chunks, not mapped:
// a mapped file counts whole in the process's memory.
MediaKinds mediaKindsNamed(const QString& pdfPath, QCryptographicHash* digest = nullptr, bool* complete = nullptr)
{
    if (complete)
        *complete = false;
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray chunk(Hash::fileChunkSize, Qt::Uninitialized);
    MediaKinds kinds;
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0) {
            // Cannot tell: let the recoveries decide.
            kinds.sounds = kinds.files = true;
            return kinds;
        }
        if (n == 0)
            break;
        if (digest)
            digest->addData(QByteArrayView(chunk.constData(), n));
        kinds.look(QByteArrayView(chunk.constData(), n));
    }
    if (complete)
        *complete = true;
    return kinds;
}
} // namespace

EditorFileFacts EditorDocumentSession::readFileFacts(const AnnotationStorageService& storage, const QString& pdfPath,
                                                     const PdfDocument& document)
{
    // Through the document's own file, as it was opened: the same pass keeps
    // in mind what the document read, so that a save after another program
    // appended to the file can prove those bytes still stand. Its digest is
    // the one documentKey gives.
    MediaKinds read;
    if (const std::optional<QString> key = document.readOwnFile([&read](QByteArrayView chunk) { read.look(chunk); }))
        return EditorFileFacts{*key, read.sounds, read.files};
    // One read of the file for both. A file not read through is left to
    // documentKey's own rule.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    bool complete = false;
    const MediaKinds kinds = mediaKindsNamed(pdfPath, &digest, &complete);
    const QString key = complete ? QString::fromLatin1(digest.result().toHex()) : storage.documentKey(pdfPath);
    return EditorFileFacts{key, kinds.sounds, kinds.files};
}

std::vector<AnyAnnotation> EditorDocumentSession::recoverEmbeddedMedia(const NativeMediaReader::Media& media,
                                                                       QList<PdfAnnotation>& taken)
{
    std::vector<AnyAnnotation> result;
    for (const NativeMediaReader::Sound& read : media.sounds) {
        const PDFSoundEmbedder::Recovered& sound = read.recovered;
        const QString name = Paths::newUuidString() + QLatin1Char('.') + safeMediaExtension(sound.ext).value_or(QStringLiteral("wav"));
        if (!writeMedia(audioService->storageDirectory(), name, sound.audioBytes))
            continue;
        AudioAnnotation note;
        static_cast<AnnotationBase&>(note) = AnnotationBase::fresh(sound.pageIndex, centredOr(sound.rect, {40, 40}));
        note.audioFileName = name;
        note.duration = sound.duration;
        note.color = sound.colorHex;
        result.emplace_back(std::move(note));
        taken.append(read.source);
        originals.add({result.back(), read.source, {}});
    }
    for (const NativeMediaReader::File& read : media.files) {
        const PDFFileAttachmentEmbedder::Recovered& file = read.recovered;
        const std::optional<QString> extension = QFileInfo(file.displayName).suffix().isEmpty()
            ? std::nullopt
            : safeMediaExtension(QFileInfo(file.displayName).suffix());
        const QString name = Paths::newUuidString() + (extension ? QLatin1Char('.') + *extension : QString());
        if (!writeMedia(attachmentService->storageDirectory(), name, file.bytes))
            continue;
        FileAttachAnnotation attachment;
        static_cast<AnnotationBase&>(attachment) = AnnotationBase::fresh(file.pageIndex, centredOr(file.rect, {46, 54}));
        attachment.fileName = name;
        attachment.displayName = file.displayName;
        attachment.fileSize = file.bytes.size();
        attachment.color = file.colorHex;
        result.emplace_back(std::move(attachment));
        taken.append(read.source);
        originals.add({result.back(), read.source, {}});
    }
    if (!result.empty())
        davuLog("[Editor]", "Recovered %d native media annotation(s)", int(result.size()));
    return result;
}

SaveStatus EditorDocumentSession::exportPDFFile(const QString& path, bool recordSidecar, ExportInto into,
                                                PdfLostPages lostPages, QList<int>* emptied, QList<int>* unwritten,
                                                QString* sidecarKey)
{
    // A document still locked cannot be written without losing what it holds.
    if (pdfDocument.isNull())
        return SaveStatus::failure({SaveErrorReason::EncodeFailed, QStringLiteral("no document")});
    if (pdfDocument.isLocked())
        return SaveStatus::failure({SaveErrorReason::DocumentLocked, QStringLiteral("the document is still locked")});
    // What the document has not read yet comes from its file: written from
    // a file another program rewrote, it would mix in that program's bytes.
    if (!documentFileStands())
        return SaveStatus::failure(
            {SaveErrorReason::SourceChanged, QStringLiteral("another program rewrote the file the document reads")});

    NativePDFAnnotationConverter::SaveOptions options;
    options.imageService = imageService.get();
    options.managedAlreadyRemoved = true;
    // A protected document keeps its own encryption: the same permissions and
    // owner password. Only the password commands change them.
    const bool ownProtection = pdfDocument.isEncrypted() && !passwordChosen;
    if (!ownProtection)
        options.writeOptions = passwordWriteOptions(currentUserPassword);
    options.removePassword = pdfDocument.isEncrypted() && passwordChosen && options.writeOptions.isEmpty();
    options.currentPassword = options.removePassword ? m_documentPassword : currentUserPassword;
    options.originals = &originals;
    options.privateFile = into == ExportInto::privateFile;
    const std::vector<AnyAnnotation>& annotations = store->annotations();
    // The sidecar's key is the saved file's digest, taken as it is written.
    QString digest;
    options.digest = recordSidecar ? &digest : nullptr;
    options.lostPages = lostPages;
    options.emptiedPages = emptied;
    options.unwrittenPages = unwritten;
    // The sidecar names every picture: those not made yet are made first,
    // before the write, which may ask for some of them too.
    if (recordSidecar)
        makePicturesForSidecar();
    if (SaveStatus saved = NativePDFAnnotationConverter::save(annotations, pdfDocument, path, options); !saved)
        return saved;
    if (QFileInfo(path).size() <= 0)
        return SaveStatus::failure({SaveErrorReason::WriteFailed, QStringLiteral("the written file is empty")});
    if (recordSidecar) {
        const QString name = pdfFileURL.isEmpty() ? Strings::toolbarUntitledFile() : QFileInfo(pdfFileURL).fileName();
        // A sidecar that would not load again fails the save, as a PDF that would
        // not reopen does; one that cannot be written is printed and the PDF,
        // which holds the annotations too, is saved. Its key is the file's
        // digest, taken by the write.
        const QString key = digest.isEmpty() ? storageService->documentKey(path) : digest;
        const auto sidecar =
            storageService->saveSidecar(annotations, store->documentMeasureScale(), key, name, keptEntries);
        if (sidecar && sidecar->cause == SidecarSaveError::Cause::wouldNotReadBack)
            return SaveStatus::failure({SaveErrorReason::VerificationFailed, sidecar->description});
        if (sidecarKey)
            *sidecarKey = key;
    }
    return {};
}

void EditorDocumentSession::choosePassword(std::optional<QString> password)
{
    if (!passwordChosen)
        m_documentPassword = currentUserPassword;
    currentUserPassword = std::move(password);
    passwordChosen = true;
    documentChanges.password = true;
}

PdfOutputProtection EditorDocumentSession::outputProtection() const
{
    // As a save writes the document (exportPDFFile).
    if (pdfDocument.isEncrypted() && !passwordChosen)
        return PdfOutputProtection::like(pdfDocument);
    return PdfOutputProtection::withPassword(currentUserPassword.value_or(QString()));
}

SaveResult<QByteArray> EditorDocumentSession::exportPDFData(bool recordSidecar, PdfLostPages lostPages)
{
    using Failure = SaveResult<QByteArray>;
    // A private 0600 file, never a guessable name in the shared /tmp.
    auto temporary = Paths::makeTemporaryFile(QStringLiteral("vexa_export_"), QStringLiteral(".pdf"));
    if (!temporary)
        return Failure::failure({SaveErrorReason::WriteFailed, QStringLiteral("no temporary file")});
    const QString path = temporary->fileName();
    temporary->close();
    if (SaveStatus exported = exportPDFFile(path, recordSidecar, ExportInto::privateFile, lostPages); !exported)
        return Failure::failure(exported.error());
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        return Failure::failure({SaveErrorReason::WriteFailed, written.errorString()});
    QByteArray bytes = written.readAll();
    if (bytes.isEmpty())
        return Failure::failure({SaveErrorReason::WriteFailed, QStringLiteral("the written file is empty")});
    return bytes;
}

} // namespace davu
