/*
 * Saves a PDF's annotations in a JSON sidecar beside no PDF but in the app's own store folder, and
 * loads them again. The file is named by a hash of the PDF's bytes. Saving makes pending pictures,
 * builds the document, encodes it, proves that the text reads back, moves an unreadable old file
 * aside and only then replaces the sidecar. Loading decodes the envelope and then the records;
 * what this build cannot read is carried along as kept entries, which the caller must hand back
 * when saving or they are lost.
 */
#include "model/AnnotationStorageService.h"

#include "model/AnnotationCoding.h"
#include "model/ImageStorageService.h"
#include "model/PendingPictures.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "model/StoreFolders.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace davu {
namespace {

// A sidecar is read back from the pictures' files: those still promised
// are made before it names them.
void makePictures(const std::vector<AnyAnnotation>& annotations)
{
    ImageStorageService images;
    PendingPictures::makeFor(annotations, images);
}

} // namespace

QString AnnotationStorageService::storageDirectory() const
{
    return StoreFolders::folder(folderName);
}

// The key depends on the contents alone: a renamed or moved PDF still finds its sidecar, while one
// whose bytes have changed gets another key.
QString AnnotationStorageService::documentKey(const QString& pdfPath) const
{
    return Hash::sha256HexOfFile(pdfPath);
}

// For bytes already in memory; the same bytes give the same key as documentKey() gives for their
// file.
QString AnnotationStorageService::documentKeyForData(const QByteArray& pdfBytes) const
{
    return Hash::sha256Hex(pdfBytes);
}

QString AnnotationStorageService::sidecarPath(const QString& key) const
{
    return storageDirectory() + u'/' + key + QStringLiteral(".json");
}

// Reads the encoded bytes as a later load would and compares the result with the document they
// came from. Returns none when all is well, otherwise the reason as text for the log and the
// caller.
std::optional<QString> AnnotationStorageService::readBackProblem(const QByteArray& bytes,
                                                                 const AnnotationDocument& document)
{
    QString error;
    const std::optional<AnnotationDocument::Decoded> decoded = AnnotationDocument::decode(bytes, &error);
    if (!decoded)
        return QStringLiteral("The sidecar would not read back: %1").arg(error);
    const AnnotationDocument& read = decoded->document;
    // Kept entries that are wrappers read back as wrappers; ours come first, in order.
    const size_t written = document.annotations.size() + document.keptEntries.size();
    // The total must match, but a kept entry may move from one list to the other. With 3
    // annotations and 2 kept entries, one of them a wrapper whose record does not decode, reading
    // gives 4 annotations and 1 kept entry: still 5, and at least 3 annotations, so it passes.
    if (read.annotations.size() + read.keptEntries.size() != written || read.annotations.size() < document.annotations.size())
        return QStringLiteral("The sidecar would not read back: %1 of %2 entries were found.")
            .arg(read.annotations.size() + read.keptEntries.size())
            .arg(written);
    // Wrappers past our own count are kept entries that are expected not to decode, so they are
    // left out of the decoding check.
    const std::vector<CodableAnnotation> ours(read.annotations.begin(),
                                              read.annotations.begin() + qsizetype(document.annotations.size()));
    // When this list stays empty nothing was skipped, so models[i] belongs to
    // document.annotations[i] in the comparison below.
    std::vector<size_t> undecodable;
    const std::vector<AnyAnnotation> models = decodeAll(ours, &undecodable);
    if (!undecodable.empty())
        return QStringLiteral("The sidecar would not read back: annotation %1 of %2 does not decode.")
            .arg(undecodable.front() + 1)
            .arg(ours.size());
    // What was read must be written the same way again, or the next save changes it.
    for (size_t i = 0; i < models.size(); ++i) {
        // A record that can no longer be encoded gives none here, which differs from any data and
        // so is reported as well.
        if (encodeAnnotationText(models[i]) != document.annotations[i].data)
            return QStringLiteral("The sidecar would not read back: annotation %1 of %2 reads differently.")
                .arg(i + 1)
                .arg(ours.size());
    }
    return std::nullopt;
}

// Returns none on success. On each failure it logs the reason behind failurePrefix and returns it
// with its cause. The file at path is left alone until the new bytes have passed their check.
std::optional<SidecarSaveError> AnnotationStorageService::write(const AnnotationDocument& document,
                                                                const QString& path, const char* failurePrefix)
{
    QString encodeError;
    const std::optional<QByteArray> bytes = document.encode(&encodeError);
    if (!bytes) {
        Log::printLine(QString::fromLatin1(failurePrefix) + encodeError);
        return SidecarSaveError{SidecarSaveError::Cause::unwritable, encodeError};
    }
    // Checked before it replaces anything, as a saved PDF is: a sidecar that
    // would not load again would lose every annotation at the next open.
    if (const std::optional<QString> problem = readBackProblem(*bytes, document)) {
        Log::printLine(QString::fromLatin1(failurePrefix) + *problem);
        return SidecarSaveError{SidecarSaveError::Cause::wouldNotReadBack, *problem};
    }
    // A file we cannot read is kept under another name rather than overwritten.
    if (QFileInfo::exists(path)) {
        QFile existing(path);
        // The order matters: the size is tested before readAll(), so a file over the limit is not
        // pulled into memory just to be refused.
        const bool readable = existing.open(QIODevice::ReadOnly)
                              && existing.size() <= AnnotationDocument::sidecarLimits.maxBytes
                              && AnnotationDocument::decode(existing.readAll());
        // Closed before the move, since Windows does not let a file be renamed while it is open in
        // this way.
        existing.close();
        // An empty result means that the move failed. The save then stops, because going on would
        // replace the only copy of the old file.
        if (!readable && Paths::moveAsideUnreadable(path).isEmpty()) {
            const QString why = QStringLiteral("The unreadable file at %1 could not be moved aside.").arg(path);
            Log::printLine(QString::fromLatin1(failurePrefix) + why);
            return SidecarSaveError{SidecarSaveError::Cause::unwritable, why};
        }
    }
    const auto status = Paths::writeFileAtomically(path, *bytes);
    if (!status) {
        Log::printLine(QString::fromLatin1(failurePrefix) + status.error().description);
        return SidecarSaveError{SidecarSaveError::Cause::unwritable, status.error().description};
    }
    return std::nullopt;
}

// For a PDF on disk: both the key and the stored file name come from pdfPath, so the whole file is
// hashed on each save. The PDF must already hold the bytes under which the sidecar is to be found
// later.
std::optional<SidecarSaveError> AnnotationStorageService::saveAnnotations(
    const std::vector<AnyAnnotation>& annotations, const std::optional<MeasureScale>& scale, const QString& pdfPath,
    const KeptEntries& kept)
{
    makePictures(annotations);
    const AnnotationDocument document =
        AnnotationDocument::make(annotations, scale, QFileInfo(pdfPath).fileName(), kept);
    return write(document, sidecarPath(documentKey(pdfPath)), "Failed to save annotations: ");
}

// For a caller that already knows the key: the PDF is not read here, and pdfFileName is only
// stored in the document, with no part in the sidecar's path.
std::optional<SidecarSaveError> AnnotationStorageService::saveSidecar(
    const std::vector<AnyAnnotation>& annotations, const std::optional<MeasureScale>& scale, const QString& key,
    const QString& pdfFileName, const KeptEntries& kept)
{
    makePictures(annotations);
    const AnnotationDocument document = AnnotationDocument::make(annotations, scale, pdfFileName, kept);
    const QString path = sidecarPath(key);
    // Taken after the pictures and the document are made, so that only the writing is serialized.
    // It spans the whole of write(): between looking at the old file and replacing it, another
    // save through this method cannot step in.
    std::lock_guard lock(writeLock);
    return write(document, path, "Failed to save sidecar: ");
}

// Gives the envelope with its records still undecoded. None stands for no sidecar, one that could
// not be opened and one that could not be read; the last two are logged.
std::optional<AnnotationDocument> AnnotationStorageService::loadDocumentForKey(const QString& key)
{
    const QString path = sidecarPath(key);
    // A PDF without a sidecar is the ordinary case, so nothing is logged.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::printLine(QStringLiteral("Failed to load sidecar: ") + file.errorString());
        // A file that does not open is left in place, since its contents may be fine; only one
        // whose contents are refused is moved aside below.
        return std::nullopt;
    }
    QString error;
    std::optional<AnnotationDocument::Decoded> decoded;
    // Checked by size first, so that an oversized file is refused without being read. In that case
    // decoded stays none and takes the same path as a failed decode.
    if (file.size() > AnnotationDocument::sidecarLimits.maxBytes)
        error = QStringLiteral("the file is larger than %1 bytes").arg(AnnotationDocument::sidecarLimits.maxBytes);
    else
        decoded = AnnotationDocument::decode(file.readAll(), &error);
    // Closed here because the file may be moved aside next.
    file.close();
    if (!decoded) {
        Log::printLine(QStringLiteral("Failed to load sidecar: ") + error);
        // A damaged file is kept for the user under another name, out of the way of
        // every later open and save.
        const QString aside = Paths::moveAsideUnreadable(path);
        if (aside.isEmpty())
            davuLog("[Sidecar]", "could not move the unreadable %s aside", qPrintable(path));
        else
            davuLog("[Sidecar]", "moved the unreadable %s to %s", qPrintable(path), qPrintable(aside));
        return std::nullopt;
    }
    if (decoded->skippedEntries > 0)
        davuLog("[Sidecar]", "kept %d unreadable entries of %s as they are", decoded->skippedEntries, qPrintable(path));
    return std::move(decoded->document);
}

std::optional<AnnotationDocument> AnnotationStorageService::loadDocument(const QString& pdfPath)
{
    return loadDocumentForKey(documentKey(pdfPath));
}

// Returns the records that decode, in the order of wrappers, and adds the indexes of the others to
// undecodable when it is given. After a failure, positions in the result no longer match those in
// wrappers: if entry 1 of 4 fails, the result holds entries 0, 2 and 3 and undecodable receives 1.
std::vector<AnyAnnotation> AnnotationStorageService::decodeAll(const std::vector<CodableAnnotation>& wrappers,
                                                               std::vector<size_t>* undecodable)
{
    // Entries decode independently; large files decode on the worker pool, in file order.
    std::vector<std::optional<AnyAnnotation>> decoded(wrappers.size());
    // Each task writes only the slots of its own range, and the vector is sized beforehand, so the
    // tasks need no lock.
    const auto decodeRange = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            decoded[i] = wrappers[i].decode();
    };
    // Up to this many entries are decoded on the calling thread, without the worker pool.
    constexpr size_t chunk = 512;
    if (wrappers.size() <= chunk) {
        decodeRange(0, wrappers.size());
    } else {
        // Rounded up, so that a last, partly filled chunk is counted: 1200 entries give (1200 +
        // 511) / 512 = 3 chunks, covering 0 to 511, 512 to 1023 and 1024 to 1199. The std::min
        // below ends the last one at the list's size.
        const size_t chunks = (wrappers.size() + chunk - 1) / chunk;
        Dispatch::concurrentFor(chunks,
                                [&](size_t c) { decodeRange(c * chunk, std::min((c + 1) * chunk, wrappers.size())); });
    }
    std::vector<AnyAnnotation> out;
    out.reserve(wrappers.size());
    // Collecting on one thread, after the chunks are done, keeps both the results and the failed
    // indexes in file order.
    for (size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i])
            out.push_back(std::move(*decoded[i]));
        else if (undecodable)
            undecodable->push_back(i);
    }
    if (out.size() < wrappers.size())
        davuLog("[Sidecar]", "skipped %zu annotations that could not be decoded", wrappers.size() - out.size());
    return out;
}

// Splits a loaded document into decoded annotations and entries to keep. With wrappers A and B,
// where B does not decode, and a skipped entry X, the annotations are A and the kept entries B, X.
// Saving these writes A, B, X, the order that readBackProblem() relies on.
LoadedAnnotations AnnotationStorageService::unpack(AnnotationDocument document)
{
    LoadedAnnotations out;
    std::vector<size_t> undecodable;
    out.annotations = decodeAll(document.annotations, &undecodable);
    out.measureScale = document.measureScale;
    // A wrapper whose data this build cannot decode goes back out with the same bytes.
    out.keptEntries.reserve(undecodable.size() + document.keptEntries.size());
    for (size_t i : undecodable)
        out.keptEntries.push_back(document.annotations[i].toJson());
    // The document was passed by value, so its entries can be moved out instead of copied.
    for (Json& entry : document.keptEntries)
        out.keptEntries.push_back(std::move(entry));
    return out;
}

// No sidecar and an unreadable one both give an empty result here; a caller that must tell them
// apart cannot do so from the return value.
LoadedAnnotations AnnotationStorageService::loadAnnotationsForKey(const QString& key)
{
    auto document = loadDocumentForKey(key);
    if (!document)
        return {};
    return unpack(std::move(*document));
}

// Hashes the PDF to find its sidecar; a caller that holds the key already can spare that by using
// loadAnnotationsForKey().
LoadedAnnotations AnnotationStorageService::loadAnnotations(const QString& pdfPath)
{
    return loadAnnotationsForKey(documentKey(pdfPath));
}

} // namespace davu
