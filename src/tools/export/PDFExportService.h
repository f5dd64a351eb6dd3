#pragma once
// Turning a document and its annotation models into something outside the
// editor: page images with the annotations drawn over the page, and copies in
// which redactions are burnt in. It draws with the canvas's own annotation
// painter and writes with the converter; every failure says why.
#include "interchange/SaveError.h"
#include "model/AnyAnnotation.h"
#include "model/BlendMode.h"
#include "model/ModelHelpers.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <QImage>
#include <QSet>
#include <QTemporaryFile>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace davu {

class ImageStorageService;
class NativeOriginals;

namespace PDFExportService {

// One annotation drawn into a painter whose coordinates `pageToImage` maps
// page space (points, y up) onto; `scale` is the size of one page point
// there. The canvas's drawing, so page images look like the editor.
void renderAnnotations(const AnyAnnotation& annotation, QPainter& painter, const QTransform& pageToImage,
                       double scale, ImageStorageService* images, int pageRotation);

// Page space of `box` onto an image of the displayed page at `scale` (top-left
// origin, y down); rotation 0, 90, 180 or 270, anything else as 0.
QTransform pageImageTransform(const QRectF& box, double scale, int rotation);

// The displayed page fitted into maximumDimension points (2 pixels per point,
// device pixel ratio 2) with the given annotations (those of this page) over
// it, each blending with the page as `blendModes` says. A null image for an
// empty box.
QImage pageImage(const PdfPage& page, const std::vector<AnyAnnotation>& annotations, ImageStorageService* images,
                 double maximumDimension, PdfBox box, const BlendModes& blendModes = {});

struct ExportOptions {
    ImageStorageService* images = nullptr;
    // Keep the native annotations we manage that the document still holds.
    bool keepsManagedAnnotations = true;
    // Applied to the returned file only (a new or changed password).
    PasswordWriteOptions writeOptions;
    // What unlocked a protected document.
    std::optional<QString> password;
    // The file the export replaces, written once straight into its place;
    // empty: a private temporary file.
    QString target;
    // What the annotations read from a file were read from (natives of
    // `document`): an unchanged one is written back as it was, a changed one
    // keeps what its model does not hold, also through burnt redactions.
    const NativeOriginals* originals = nullptr;
};

// A copy with the redactions burnt in (their pages become pictures of the
// page under the boxes) and every other annotation written as an editable
// native annotation, laid out as the document's file is. Written into
// `options.target` when given (no file is returned then); else the file is
// private to this user and is removed when the caller drops it. The failing step's error whenever a step fails: a
// file that still holds redacted content, or lacks the requested password,
// is never returned.
SaveResult<std::unique_ptr<QTemporaryFile>> exportWithRedactions(PdfDocument& document,
                                                                 const std::vector<AnyAnnotation>& annotations,
                                                                 const ExportOptions& options);

// The document with the pages under the given redactions replaced by
// pictures, read into memory (no file is left behind); `document` itself when
// there is no redaction; the failing step's error when a step fails.
SaveResult<PdfDocument> redactedOutputDocument(PdfDocument& document, const std::vector<AnyAnnotation>& annotations,
                                               ImageStorageService* images, const std::optional<QString>& password);

// The PDF at `sourcePath` with the pages of `pageIndexes` burnt in where they
// stand: each becomes a compressed picture of itself at 2 pixels per point
// (native annotations included) keeping its links; everything else, the
// protection included, stays as it was. An error when the source cannot be
// read or a listed page cannot be made a picture. `password` opens a
// protected source.
SaveResult<std::unique_ptr<QTemporaryFile>> flattenRedactedPages(const QString& sourcePath,
                                                                 const QSet<int>& pageIndexes,
                                                                 const std::optional<QString>& password = std::nullopt);

} // namespace PDFExportService
} // namespace davu
