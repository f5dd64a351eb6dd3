/*
 * Holds one open document's state and carries it from file to models and back. Loading takes
 * annotations from the sidecar if it can be read, else from the PDF itself, strips from the pages
 * what became a model, and hands the list to the store. Exporting writes the store's models back
 * into a temporary PDF and returns its bytes. The originals recorded by the load let the export
 * tell untouched annotations from changed ones, so a load must come before an export.
 */
#include "app/EditorDocumentSession.h"

#include "pdfedit/SignatureDetection.h"

#include "app/BlankDocument.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "interchange/NativePDFAnnotationConverter_Originals.h"
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PDFSoundEmbedder.h"
#include "model/ModelHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "strings/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace davu {

EditorDocumentSession::EditorDocumentSession()
    : store(std::make_shared<AnnotationStore>())
    , storageService(std::make_shared<AnnotationStorageService>())
    , imageService(std::make_shared<ImageStorageService>())
    , audioService(std::make_shared<AudioStorageService>())
    , attachmentService(std::make_shared<AttachmentStorageService>())
{
}

// At 72 points to the inch, 612 by 792 is a page of 8.5 by 11 inches. If the blank data does not
// open, an empty document stands in.
PdfDocument makeBlankDocument()
{
    auto opened = PdfDocument::openData(BlankDocument::blankPdfData(QSizeF(612, 792)));
    return opened ? std::move(opened).value() : PdfDocument::create();
}

// Accepts a whole name or a bare extension: "a/b.tar.gz" gives "gz" and "wav" gives "wav". "note."
// leaves an empty text after the dot and gives nothing, as does an extension of more than 10
// characters.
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
            // The strict comparison keeps the earlier of two measurements modified at the same
            // moment.
            if (!newest || measure->modifiedAt > newest->modifiedAt)
                newest = measure;
        }
    }
    return newest ? newest->scale : MeasureScale::defaultScale();
}

// Looks at the file on disk together with the loaded pdfDocument, so the document must be set
// first. A file that cannot be opened or mapped, or is empty, counts as not signed.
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
    // These bytes are a view of the mapping, not a copy, so nothing may use them after unmap.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(size));
    // The qualified name reaches the free function; the bare name would find this member instead.
    const bool signedFile = davu::isDigitallySigned(pdfDocument, bytes);
    file.unmap(mapped);
    return signedFile;
}

// The order matters throughout: unlock before reading annotations, collect them before removing
// them from the pages, and fill the store last. A null document is replaced by a blank one, so the
// session always ends up with something to show.
EditorLoadReport EditorDocumentSession::load(PdfDocument document)
{
    EditorLoadReport report;
    pdfDocument = document.isNull() ? makeBlankDocument() : std::move(document);
    // Refilled only from a sidecar; without the reset, the entries of the document before would be
    // saved with this one.
    keptEntries.clear();
    if (pdfDocument.isLocked() && requestPassword) {
        PdfDocument& locked = pdfDocument;
        // The load goes on whatever the answer; only a password that opened it is kept.
        if (auto password = requestPassword([&locked](const QString& p) { return locked.unlock(p); });
            password && !pdfDocument.isLocked())
            currentUserPassword = *password;
    }

    std::vector<AnyAnnotation> annotations;
    std::optional<MeasureScale> storedScale;
    bool fromSidecar = false;
    if (!pdfFileURL.isEmpty()) {
        const QString key = storageService->documentKey(pdfFileURL);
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
    if (fromSidecar) {
        // This reads the marked annotations from the pages, so it must run before they are
        // removed. The removal then keeps the sidecar's models from appearing twice, once as
        // models and once on the page.
        originals = NativeOriginals::fromMarked(pdfDocument, annotations);
        NativePDFAnnotationConverter::removeManagedAnnotations(pdfDocument);
    } else {
        auto extracted = NativePDFAnnotationConverter::extractWithSources(pdfDocument, imageService.get());
        annotations.reserve(extracted.size());
        for (const auto& found : extracted) {
            annotations.push_back(found.model);
            originals.add({found.model, found.source, found.folded});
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
        // Sounds and attachments leave the page only if their bytes were recovered; the other
        // types follow the rebuilt test. In an encrypted document mediaTaken stays empty, so its
        // sounds and attachments all remain.
        NativePDFAnnotationConverter::removeManagedAnnotations(
            pdfDocument, [&rebuilt, &mediaTaken](const PdfAnnotation& a) {
                const QString type = a.type();
                if (type == QLatin1String("Sound") || type == QLatin1String("FileAttachment"))
                    return mediaTaken.contains(a);
                return rebuilt(a);
            });
    }
    report.source = fromSidecar ? AnnotationSource::sidecar : AnnotationSource::native;
    // Counted here because the list is moved into the store below.
    report.annotationCount = int(annotations.size());

    // A scale stored in the sidecar wins; otherwise the most recently modified measurement
    // decides, or the default if there is none.
    const MeasureScale scale = storedScale ? *storedScale : settledScale(annotations);
    // The scale first: replacing the list then empties the undo history, so
    // the load leaves nothing to undo.
    store->setDocumentMeasureScale(scale, {});
    store->replaceAllAnnotations(std::move(annotations));

    signedSaveState = !pdfFileURL.isEmpty() && isDigitallySigned(pdfFileURL) ? SignedSaveState::undecided
                                                                              : SignedSaveState::unsigned_;
    davuLog("[Editor]", "Loaded %d annotation(s)", report.annotationCount);
    return report;
}

namespace {
// Replaces a rectangle with a side of 1 or less by one of the given size around the same centre.
// An empty rectangle at (100, 200) with size 40 by 40 becomes (80, 180, 40, 40).
QRectF centredOr(const QRectF& rect, QSizeF size)
{
    if (rect.width() > 1 && rect.height() > 1)
        return rect;
    const QPointF centre = rect.center();
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

// The name is checked before the folder is made, so a refused name leaves nothing on disk. False
// also covers a failed write.
bool writeMedia(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const std::optional<QString> path = Paths::joinBareFileName(folder, name);
    if (!path || !QDir().mkpath(folder))
        return false;
    return bool(Paths::writeFileAtomically(*path, bytes));
}
} // namespace

// Turns each embedded sound or file into a stored media file and a model that names it. Every
// success is recorded three times: in the result, in taken so that the caller removes the source
// from the page, and in originals so that the export can recognise it if left alone.
std::vector<AnyAnnotation> EditorDocumentSession::recoverEmbeddedMedia(const NativeMediaReader::Media& media,
                                                                       QList<PdfAnnotation>& taken)
{
    std::vector<AnyAnnotation> result;
    for (const NativeMediaReader::Sound& read : media.sounds) {
        const PDFSoundEmbedder::Recovered& sound = read.recovered;
        const QString name = Paths::newUuidString() + QLatin1Char('.') + safeMediaExtension(sound.ext).value_or(QStringLiteral("wav"));
        // A failed write skips all three records, so the annotation stays in the document and its
        // content is not lost.
        if (!writeMedia(audioService->storageDirectory(), name, sound.audioBytes))
            continue;
        AudioAnnotation note;
        // Assigning through the base sets only the fields common to all annotations; those special
        // to audio follow one by one.
        static_cast<AnnotationBase&>(note) = AnnotationBase::fresh(sound.pageIndex, centredOr(sound.rect, {40, 40}));
        note.audioFileName = name;
        note.duration = sound.duration;
        note.color = sound.colorHex;
        result.emplace_back(std::move(note));
        taken.append(read.source);
        // Uses the stored element, because note was moved from above.
        originals.add({result.back(), read.source, {}});
    }
    for (const NativeMediaReader::File& read : media.files) {
        const PDFFileAttachmentEmbedder::Recovered& file = read.recovered;
        // "report.final.pdf" gives "pdf", while "README" gives no extension and is stored under
        // the identifier alone. The name shown to the user keeps its full form in displayName.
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

// Gives nothing if any step up to reading the result back fails, so a caller never receives a
// partial document as a success. The sidecar is written only on request and only once the bytes
// are complete.
std::optional<QByteArray> EditorDocumentSession::exportPDFData(bool recordSidecar)
{
    // A document still locked cannot be written without losing what it holds.
    if (pdfDocument.isNull() || pdfDocument.isLocked())
        return std::nullopt;
    // A private 0600 file, never a guessable name in the shared /tmp.
    auto temporary = Paths::makeTemporaryFile(QStringLiteral("vexa_export_"), QStringLiteral(".pdf"));
    if (!temporary)
        return std::nullopt;
    // The name is noted and the file closed so that the converter can write by path; temporary
    // stays in scope until the bytes have been read back.
    const QString path = temporary->fileName();
    temporary->close();

    NativePDFAnnotationConverter::SaveOptions options;
    options.imageService = imageService.get();
    // The load has already taken the managed annotations off the pages.
    options.managedAlreadyRemoved = true;
    options.writeOptions = passwordWriteOptions(currentUserPassword);
    options.currentPassword = currentUserPassword;
    options.originals = &originals;
    // One reference serves the save, the embedding and the sidecar, so all three work from the
    // same list.
    const std::vector<AnyAnnotation>& annotations = store->annotations();
    if (!NativePDFAnnotationConverter::save(annotations, pdfDocument, path, options))
        return std::nullopt;
    // Incremental updates would need the password to read the encrypted output.
    // Voice notes and files read from the document and left alone were
    // written back as they were; only the others are embedded.
    if (!currentUserPassword) {
        std::vector<AnyAnnotation> toEmbed;
        for (const AnyAnnotation& model : annotations)
            if (!NativePDFAnnotationConverter::isUntouched(originals.find(model.id()), model))
                toEmbed.push_back(model);
        NativePDFAnnotationConverter::finishWrittenFile(path, toEmbed);
    }

    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = written.readAll();
    written.close();
    if (bytes.isEmpty())
        return std::nullopt;
    if (recordSidecar) {
        const QString name = pdfFileURL.isEmpty() ? Strings::toolbarUntitledFile() : QFileInfo(pdfFileURL).fileName();
        // The key comes from the finished bytes, so this must follow the embedding: a later change
        // to them would leave the sidecar filed under other content. The entries kept at load are
        // passed on so that they survive the save.
        storageService->saveSidecar(annotations, store->documentMeasureScale(),
                                    storageService->documentKeyForData(bytes), name, keptEntries);
    }
    return bytes;
}

} // namespace davu
