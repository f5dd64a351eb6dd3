#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>
#include <vector>

#include "platform/pdf/PdfObject.h"

namespace davu {

struct ContentOperation;
class PdfAnnotation;
class PdfPage;

// What a native annotation's normal appearance really draws: painted paths
// with the transformation in force, single stroked lines, filled curves, the
// first text matrix, the first stroke colour, the smallest constant alpha
// and where text is shown. It only collects; the import readers decide what
// the geometry means. Appearance streams come from outside: their size is
// bounded and non-finite numbers count as missing operands.
namespace AppearanceRotationReader {

struct PaintCapture {
    QString op;                   // "f" fill, "B" fill and stroke, "S" stroke
    std::vector<QPointF> anchors; // on-curve points, in the coordinates the path was written in
    std::vector<QPointF> points;  // every point, control points included
    bool usedRe = false;          // the path holds an "re" rectangle
    QTransform ctm;               // in force at the paint
    // Where each subpath begins in `anchors` and in `points`.
    std::vector<std::pair<size_t, size_t>> subpathStarts;
    std::optional<QString> fillColorHex; // fill colour in force at a fill
    bool operator==(const PaintCapture&) const = default;
};

struct LineSegment {
    QPointF p0;
    QPointF p1;
    QTransform ctm;
    bool operator==(const LineSegment&) const = default;
};

// Besides stroked one-segment subpaths, `lineSegments` holds the centre lines
// of thin filled four-cornered outlines: drawings recorded with Qt arrive
// with their strokes turned into such outlines.
struct Result {
    std::vector<PaintCapture> paints;
    std::optional<QTransform> textMatrix; // first "Tm" inside a text object, as written
    std::optional<QString> strokeColorHex;
    std::vector<LineSegment> lineSegments;
    int curvedFillSubpaths = 0;
    std::optional<double> minAlpha;
    std::vector<QPointF> textOrigins;
    std::optional<QRectF> bbox; // /BBox mapped by /Matrix
};

// Largest appearance stream read; anything longer is not looked at.
inline constexpr qsizetype maxStreamBytes = 8 * 1024 * 1024;

// The /AP /N stream of the page's /Annots entry whose /Rect matches the
// annotation's bounds within 1 point, preferring one of the same subtype.
PdfObject findAppearanceStream(const PdfAnnotation& annotation, const PdfPage& page);

// An entry of a page's /Annots that has a /Rect and a normal appearance stream.
struct AppearanceEntry {
    QRectF rect;
    std::optional<QString> subtype;
    PdfObject stream;
};
// Those entries of `page`, in /Annots order.
std::vector<AppearanceEntry> appearanceEntries(const PdfPage& page);

// An appearance stream without /Resources is read only when asked to: the
// readers that judge geometry and opacity leave such streams (other
// programs' plain shapes) alone, while hatching is judged on their paints.
enum class MissingResources { unread, readAsEmpty };
std::optional<Result> read(const PdfAnnotation& annotation, const PdfPage& page,
                           MissingResources missing = MissingResources::unread);

// Whether the appearance `read` reads may fill anything: its content, or
// that of a form it draws, holds a fill operator. Judged on the bytes alone
// (a token that stands in a string or an image only costs a full read), so
// that an appearance of strokes alone is not scanned to learn it has no fill.
bool mayFill(const PdfAnnotation& annotation, const PdfPage& page);

// The scan itself, on a stream's decoded content with its dictionary
// entries already read (exposed for tests of the operator rules).
std::optional<Result> scan(const QByteArray& content, const PdfObject& resources,
                           const std::optional<QTransform>& formMatrix, const std::optional<QRectF>& bbox);
// The same with the content's operations already parsed (all of it).
std::optional<Result> scan(const QByteArray& content, const std::vector<ContentOperation>* parsed,
                           const PdfObject& resources, const std::optional<QTransform>& formMatrix,
                           const std::optional<QRectF>& bbox);

} // namespace AppearanceRotationReader

} // namespace davu
