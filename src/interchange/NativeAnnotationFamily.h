#pragma once
// What our own native annotation classes share: colours with the model's
// opacity, dash lengths, the turn about the content centre, and the page-space
// frame their drawings are made in before they become /AP /N streams.
#include "model/ShapeAnnotation.h"
#include "model/StyleEnums.h"
#include "platform/pdf/PdfAnnotation.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QPen;

namespace davu {

// Fixed stand-ins for the desktop's named colours.
namespace NativeColors {
inline const QColor black{0, 0, 0};
inline const QColor red{255, 0, 0};
inline const QColor yellow{255, 255, 0};
inline const QColor systemBlue{0, 122, 255};
inline const QColor systemYellow{255, 204, 0};
} // namespace NativeColors

// The bounding box of `rect` turned by `degrees` about its centre (positive
// is clockwise on the page); `rect` itself when the angle is 0.
QRectF rotatedBoundingRect(const QRectF& rect, double degrees);

// `point` turned by `degrees` about `centre` (positive is clockwise on the page).
QPointF turnedPoint(const QPointF& point, const QPointF& centre, double degrees);

// Dash lengths in points, never scaled by the line width; empty is solid.
QList<double> dashPattern(BorderStyle style);

// `color` with its alpha replaced by `opacity`.
QColor withOpacity(QColor color, double opacity);
// The model's main colour at alpha 1, or `fallback` when the text does not read.
QColor mainColor(const QString& hex, const QColor& fallback);
// An optional colour with the opacity; absent when missing or unreadable.
std::optional<QColor> optionalColor(const std::optional<QString>& hex, double opacity);

// Turns the painter's page-space frame by `degrees` about the centre of
// `content`, so positive angles turn the drawing clockwise on the page.
void turnAbout(QPainter& painter, const QRectF& content, double degrees);

// A pen of `width` points with the dash lengths in points (Qt counts dashes
// in pen widths).
QPen strokePen(const QColor& color, double width, const QList<double>& dash);

// Sets the border's width, and a dashed style with `dash` when not empty.
void applyBorder(PdfAnnotation& annotation, double width, const QList<double>& dash);

// A new native annotation of `subtype` at `bounds` whose appearance is
// `draw`, called with a painter in page space (points, y up).
using PageSpaceDrawing = std::function<void(QPainter&)>;
PdfAnnotation createDrawnAnnotation(const QString& subtype, const QRectF& bounds, PageSpaceDrawing draw);

// The fields the rectangle-based shape classes share, built by the common
// construction steps from a shape model.
struct ShapeStroke {
    QColor strokeColor;
    std::optional<QColor> fillColor;
    double strokeWidth = 1;
    QList<double> dashPattern;
    QRectF contentBounds;
    double rotationDegrees = 0;

    static ShapeStroke from(const ShapeAnnotation& model, const QColor& fallback);
    // Colour, interior colour (when there is a fill) and border.
    void applyEntries(PdfAnnotation& annotation) const;
};

// Within a page-space frame, makes y grow downwards inside `rect` so that
// text and pictures come out upright.
void flipWithin(QPainter& painter, const QRectF& rect);

} // namespace davu
