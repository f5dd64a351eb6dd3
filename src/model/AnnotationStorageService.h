#pragma once

#include "model/AnnotationDocument.h"

#include <QString>
#include <mutex>
#include <optional>
#include <vector>

namespace davu {

// What loading a sidecar gives. keptEntries holds the entries that could not be read as
// annotations; hand them back to the next save of the same document to keep them.
struct LoadedAnnotations {
    std::vector<AnyAnnotation> annotations;
    std::optional<MeasureScale> measureScale;
    KeptEntries keptEntries;
};

// Why a sidecar was not written; the old file, if any, stays as it was.
struct SidecarSaveError {
    enum class Cause {
        unwritable,       // encoding, the folder, moving a damaged file aside or the write failed
        wouldNotReadBack, // the encoded file would not load into what was saved
    };
    Cause cause = Cause::unwritable;
    QString description;
};

// Keeps each PDF's annotations in a JSON sidecar under Documents/PDFAnnotations,
// named by the lower-case hex SHA-256 of the PDF's bytes.
class AnnotationStorageService {
public:
    static constexpr const char* folderName = "PDFAnnotations";

    // Documents/PDFAnnotations, created on demand.
    QString storageDirectory() const;
    // SHA-256 of the file's bytes (512 KiB chunks); of its file name when it cannot be read.
    QString documentKey(const QString& pdfPath) const;
    QString documentKeyForData(const QByteArray& pdfBytes) const;
    QString sidecarPath(const QString& key) const;

    // Writes the sidecar of the file's current bytes: the annotations, then the kept
    // entries of the last load unchanged. Annotations that cannot be encoded are left out.
    // The encoded file must read back into the same annotations and kept entries
    // before it is written. On failure prints "Failed to save annotations: ..." and
    // returns the error text; the old file stays as it was.
    std::optional<SidecarSaveError> saveAnnotations(const std::vector<AnyAnnotation>& annotations,
                                                     const std::optional<MeasureScale>& scale, const QString& pdfPath,
                                                     const KeptEntries& kept = {});
    // Writes the sidecar under the caller's key and name; serialised by writeLock.
    std::optional<SidecarSaveError> saveSidecar(const std::vector<AnyAnnotation>& annotations,
                                                 const std::optional<MeasureScale>& scale, const QString& key,
                                                 const QString& pdfFileName, const KeptEntries& kept = {});

    // The envelope of the file's sidecar; none when there is none or it cannot be read
    // ("Failed to load sidecar: ..." is printed for the latter). A file whose content
    // cannot be read (damaged, too large, nested too deeply) is moved aside, with a
    // log line, under ".unreadable-<UTC time stamp>".
    std::optional<AnnotationDocument> loadDocument(const QString& pdfPath);
    std::optional<AnnotationDocument> loadDocumentForKey(const QString& key);
    // The decodable annotations in file order, the stored scale and the entries kept
    // unread; all empty when there is no readable sidecar.
    LoadedAnnotations loadAnnotations(const QString& pdfPath);
    LoadedAnnotations loadAnnotationsForKey(const QString& key);
    static LoadedAnnotations unpack(AnnotationDocument document);
    // The wrappers that decode, in order; with undecodable, their indexes there.
    static std::vector<AnyAnnotation> decodeAll(const std::vector<CodableAnnotation>& wrappers,
                                                std::vector<size_t>* undecodable = nullptr);

    // Why `bytes`, the encoded `document`, would not load back into the same
    // annotations and kept entries; none when they would.
    static std::optional<QString> readBackProblem(const QByteArray& bytes, const AnnotationDocument& document);

private:
    std::optional<SidecarSaveError> write(const AnnotationDocument& document, const QString& path,
                                          const char* failurePrefix);

    std::mutex writeLock;
};

} // namespace davu
