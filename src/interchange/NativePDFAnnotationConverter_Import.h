#pragma once

// Reading native PDF annotations back as editable annotation models: the
// page walk, the dispatch by subtype, the per-kind readers and the rules
// they share. Readers never throw: what cannot be rebuilt gives nothing and
// stays in the document as it is.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "interchange/AppearanceProbeSession.h"
#include "model/AnyAnnotation.h"
#include "model/BlendMode.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu {

class ImageStorageService;

namespace NativePDFAnnotationConverter {

// ---- page walk and dispatch ------------------------------------------------

// Every native annotation that a reader rebuilt, with the annotation it came
// from and any other annotation folded into it (a text box's frame).
struct ExtractedAnnotation {
    AnyAnnotation model;
    PdfAnnotation source;
    QList<PdfAnnotation> folded;
    // How readers draw it and how it blends (see NativeOriginal), when
    // taken already by a read of a copy of the document.
    bool lookTaken = false;
    std::optional<AnyAnnotation> readersLook = std::nullopt;
    std::optional<BlendMode> blendMode = std::nullopt;
    // Taken by such a read too, off the UI thread: how a rewritten copy of
    // the document shows `source` and each of `folded`, in that order.
    QList<QString> fingerprints = {};
};

// The models of every page, in page order and, within a page, /Annots order.
std::vector<AnyAnnotation> extract(const PdfDocument& document, ImageStorageService* imageService);
// The same walk, keeping each model's native annotation, so that the caller
// takes out of the document only what was rebuilt and leaves the rest to be
// saved as it was.
// `probes` says how the appearance probes are drawn; the models are the same either way.
// `reads`, when given, picks the native annotations the walk reads; the rest
// are passed over as if the pages did not list them.
// `stopped`, when given, is asked before each page: once it says yes the walk
// ends there, and what it gives is incomplete (the caller drops it).
// `readsPage`, when given, picks the pages (by index) whose annotations are
// read; the others' still count in finding objects listed twice, so that
// walks of a document's pages in parts give what one walk of it gives.
using ReadTest = std::function<bool(const PdfAnnotation&)>;
using StopTest = std::function<bool()>;
using PageTest = std::function<bool(int)>;
std::vector<ExtractedAnnotation> extractWithSources(const PdfDocument& document, ImageStorageService* imageService,
                                                    const AppearanceProbeSession::Options& probes = {},
                                                    const ReadTest& reads = {}, const StopTest& stopped = {},
                                                    const PageTest& readsPage = {});

// Whether a native annotation was rebuilt by the walk (as a model or folded
// into one): the test for taking exactly those out of the document.
std::function<bool(const PdfAnnotation&)> rebuiltTest(const std::vector<ExtractedAnnotation>& extracted);

std::optional<AnyAnnotation> importAnnotation(const PdfAnnotation& annotation, int pageIndex,
                                              ImageStorageService* imageService, const PdfDocument& document);

// ---- readers -----------------------------------------------------------------

std::optional<InkAnnotation> importInk(const PdfAnnotation& annotation, int pageIndex);
// Whether ink points were written relative to the bounds' origin rather than
// in page space: only when they cannot lie on the annotation as they stand
// and do once moved by the origin.
bool pointsAreRelative(const std::vector<std::vector<QPointF>>& strokes, const QRectF& bounds, double lineWidth);
ShapeAnnotation importShape(const PdfAnnotation& annotation, int pageIndex, ShapeType type, const PdfPage& page);
ShapeAnnotation importCallout(const PdfAnnotation& annotation, int pageIndex, const PdfPage& page);
ShapeAnnotation importLine(const PdfAnnotation& annotation, int pageIndex);
// Polygons (closed) and polylines (open); fewer than 2 vertices go to the image reader.
std::optional<AnyAnnotation> importPolygon(const PdfAnnotation& annotation, int pageIndex, bool closed,
                                           ImageStorageService* imageService);
TextMarkupAnnotation importTextMarkup(const PdfAnnotation& annotation, int pageIndex, TextMarkupType type,
                                      const PdfPage& page);
double markupOpacity(const PdfAnnotation& annotation, const PdfPage& page, TextMarkupType type);
// `frameOpacity`: the opacity of the frame saved beside the box, which the
// box takes instead of judging its own.
FreeTextAnnotation importFreeText(const PdfAnnotation& annotation, int pageIndex, const PdfPage& page,
                                  std::optional<double> frameOpacity = std::nullopt);
StickyNoteAnnotation importStickyNote(const PdfAnnotation& annotation, int pageIndex, const PdfPage& page);
LinkAnnotation importLink(const PdfAnnotation& annotation, int pageIndex, const PdfDocument& document);
std::optional<ImageAnnotation> importAsImage(const PdfAnnotation& annotation, int pageIndex,
                                             ImageStorageService* imageService);
std::optional<ChartAnnotation> importChartStamp(const PdfAnnotation& annotation, int pageIndex,
                                                ImageStorageService* imageService);
// A Line, PolyLine or Polygon that is a measurement (its intent, vertices and
// /Measure), styled from its private JSON when that agrees; nothing otherwise.
std::optional<MeasureAnnotation> importMeasurement(const PdfAnnotation& annotation, int pageIndex);

// ---- measurement entries -------------------------------------------------------

// The scale of a rectilinear /Measure dictionary, from /R when it agrees with
// the /X conversion factor, else from that factor.
std::optional<MeasureScale> measureScaleFromDictionary(const PdfObject& measure);
// "1 in = 10 ft" as a scale; nothing unless both sides read and the factor is usable.
std::optional<MeasureScale> parseScaleRatio(const QString& text, qint64 precision);
// "2.5in", "1,5 mm", "1/2 in".
std::optional<std::pair<double, MeasureUnit>> parseLengthWithUnit(const QString& text);
// /Vertices as points: numbers and numeric texts, an odd last number ignored.
std::vector<QPointF> measureVertices(const PdfAnnotation& annotation);
// A number object, or a text that is a whole decimal number.
std::optional<double> pdfNumberValue(const PdfObject& value);
// A key of a dictionary read from a native annotation, with or without its "/".
PdfObject pdfKeyValue(const PdfObject& dictionary, const QString& key);
// Whether the /Measure dictionary has an angle format (/T array).
bool hasAngleFormat(const PdfObject& measure);

// ---- shared rules --------------------------------------------------------------

// The annotation's border as a reader sees it: present when /BS or /Border is.
struct NativeBorder {
    double lineWidth = 1;
    bool dashed = false;
    QList<double> dashPattern; // empty when missing or not all numbers
};
std::optional<NativeBorder> nativeBorder(const PdfAnnotation& annotation);

// "#RRGGBB" of a colour; the text colour of free text goes through it too.
std::optional<QString> genericRGBHexString(const std::optional<QColor>& color);
// The native colour as "#RRGGBB", or `fallback` when it has none.
QString colorHex(const PdfAnnotation& annotation, const QString& fallback);
// Alpha of the native colour (its /CA), 1 without a colour.
double colorAlpha(const PdfAnnotation& annotation);
// Border line width, or 2 without a border.
double lineWidthOrDefault(const PdfAnnotation& annotation);

BorderStyle borderStyleFromBorder(const std::optional<NativeBorder>& border);
std::vector<std::vector<double>> parseBrushWidths(const QString& text);
std::optional<NoteIconType> noteIconFromKey(const PdfAnnotation& annotation);
bool isOwnLink(const PdfAnnotation& annotation);
bool hasCloudyBorder(const PdfAnnotation& annotation);
std::vector<QPointF> readVertices(const PdfAnnotation& annotation);
// One point per element of a path: the points as drawn (our paths are polylines).
std::vector<QPointF> pathEndPoints(const QList<QPointF>& path);
bool isRectangleFrameInk(const PdfAnnotation& annotation);
bool hasFilledAppearance(const PdfAnnotation& annotation, const PdfPage& page);

// A text value under a key (names and other kinds do not count).
std::optional<QString> textValue(const PdfAnnotation& annotation, QStringView key);
// A finite number under a key.
std::optional<double> numberValue(const PdfAnnotation& annotation, QStringView key);

} // namespace NativePDFAnnotationConverter

} // namespace davu
