#pragma once

#include "pdfraw/PDFRawError.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <QFile>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace davu {

class PdfDocument;

// Stamps drawn pages (one overlay page per target page) onto an existing file
// as Form XObjects drawn above or below each page's content, marked as
// artifacts, by one incremental update: the file's own objects stay byte for
// byte. Keeps no state between calls.
class PDFPageOverlayWriter {
public:
    struct PageFrame {
        QRectF cropBox; // the target page's crop box, default user space
        int rotation = 0; // degrees, any integer
    };

    enum class WriterError { pageCountMismatch, invalidOutput };
    using Error = std::variant<WriterError, PDFRawError>;

    struct Source {
        QByteArray bytes;
        bool fromFile = false;
        // For a file: `bytes` are its pages mapped into memory, read only
        // where a merge looks (its tables and page dictionaries), kept
        // mapped while this lives.
        std::shared_ptr<QFile> mapped;
    };
    // The bytes a merge may write into: the file at `filePath` when the raw
    // layer reads it with the document's page count, else the document's own
    // data; none for encrypted documents and files with cross-reference
    // streams.
    static std::optional<Source> sourceData(const PdfDocument& document, const QString& filePath);

    // `overlay` holds page i for target page i; `artifactProperties` is the
    // property list written between "/Artifact" and "BDC".
    static Result<QByteArray, Error> merge(const QByteArray& overlay, bool below, const QByteArray& artifactProperties,
                                           const std::vector<PageFrame>& frames, const QByteArray& into);
    // The same merge, giving only the update appended to `into`; the caller
    // writes `into` followed by it, and checks the pages of what it wrote.
    static Result<QByteArray, Error> mergeUpdate(const QByteArray& overlay, bool below,
                                                 const QByteArray& artifactProperties,
                                                 const std::vector<PageFrame>& frames, const QByteArray& into);

    // Places an overlay page in the page's displayed orientation with its
    // origin at the displayed lower-left corner of the crop box.
    static QTransform placementMatrix(const PageFrame& frame);

    PDFPageOverlayWriter() = delete;
};

} // namespace davu
