/*
 * Reads single facts out of an annotation's dictionary and drawing for the import code: border,
 * colour, brush widths, vertices, and yes-or-no tests that tell one kind of annotation from
 * another. The functions take the annotation and answer by value; the one thing kept between calls
 * is a constant table of dash patterns. Border data takes two steps: nativeBorder reads the
 * entries, then lineWidthOrDefault or borderStyleFromBorder interprets the result. Where an entry
 * is absent, the answer is an empty optional, an empty list or a default, so callers choose what
 * absence means.
 */
#include "interchange/NativePDFAnnotationConverter_Import.h"

#include <cmath>

#include "interchange/AppearanceProbes.h"
#include "interchange/AppearanceRotationReader.h"
#include "interchange/PrivateKeys.h"
#include "model/ModelHelpers.h"
#include "platform/pdf/PdfObject.h"

namespace davu::NativePDFAnnotationConverter {
namespace {

QList<double> numbersOrEmpty(const PdfObject& array)
{
    return array.toNumbers().value_or(QList<double>());
}

// Dash patterns of the border styles, in case order.
const std::vector<std::pair<BorderStyle, QList<double>>>& dashTable()
{
    // Lookups compare these lists number for number, so only an exact match hits the table; near
    // misses are judged by borderStyleFromBorder.
    static const std::vector<std::pair<BorderStyle, QList<double>>> table{
        {BorderStyle::solid, {}},
        {BorderStyle::dashed, {8, 4}},
        {BorderStyle::dotted, {2, 3}},
        {BorderStyle::dashDot, {8, 4, 2, 4}},
        {BorderStyle::dashDotDot, {8, 4, 2, 4, 2, 4}},
    };
    return table;
}

} // namespace

std::optional<QString> textValue(const PdfAnnotation& annotation, QStringView key)
{
    return PdfObject::annotationDictionary(annotation).get(key).toText();
}

std::optional<double> numberValue(const PdfAnnotation& annotation, QStringView key)
{
    return PdfObject::annotationDictionary(annotation).get(key).toNumber();
}

// A /BS dictionary wins over /Border even when it lacks a width, which then counts as 1. With
// neither entry usable the result is nullopt, which keeps "no border given" apart from "border of
// width 1".
std::optional<NativeBorder> nativeBorder(const PdfAnnotation& annotation)
{
    const PdfObject dict = PdfObject::annotationDictionary(annotation);
    const PdfObject bs = dict.get(u"BS");
    if (bs.isDictionary()) {
        NativeBorder b;
        b.lineWidth = bs.get(u"W").toNumber().value_or(1.0);
        b.dashed = bs.get(u"S").toName() == QStringLiteral("D");
        b.dashPattern = numbersOrEmpty(bs.get(u"D"));
        return b;
    }
    const PdfObject border = dict.get(u"Border");
    // The array holds two corner radii, the width at index 2 and an optional dash array at index
    // 3. An empty dash array means a solid line.
    if (border.isArray() && border.size() >= 3) {
        NativeBorder b;
        b.lineWidth = border.at(2).toNumber().value_or(1.0);
        b.dashed = border.size() >= 4 && border.at(3).isArray() && border.at(3).size() > 0;
        b.dashPattern = numbersOrEmpty(border.at(3));
        return b;
    }
    return std::nullopt;
}

std::optional<QString> genericRGBHexString(const std::optional<QColor>& color)
{
    if (!color)
        return std::nullopt;
    return hexString(*color);
}

QString colorHex(const PdfAnnotation& annotation, const QString& fallback)
{
    const std::optional<QColor> c = annotation.color();
    if (!c)
        return fallback;
    return hexString(*c).value_or(fallback);
}

double colorAlpha(const PdfAnnotation& annotation)
{
    const std::optional<QColor> c = annotation.color();
    return c ? c->alphaF() : 1.0;
}

// The 2.0 applies only when there is no border entry at all; a border without a readable width
// already comes back from nativeBorder as 1.
double lineWidthOrDefault(const PdfAnnotation& annotation)
{
    const auto border = nativeBorder(annotation);
    return border ? border->lineWidth : 2.0;
}

// An exact table match decides first, and a dashed border without a pattern ends up solid. Other
// patterns go by their count: one to three numbers give dotted or dashed, four or five dashDot,
// more dashDotDot. So {2, 2} is dotted because 2 <= 2.5, and {3, 2} is dashed.
BorderStyle borderStyleFromBorder(const std::optional<NativeBorder>& border)
{
    if (!border || !border->dashed)
        return BorderStyle::solid;
    const QList<double>& dash = border->dashPattern;
    for (const auto& [style, pattern] : dashTable())
        if (dash == pattern)
            return style;
    const qsizetype n = dash.size();
    if (n == 0)
        return BorderStyle::solid;
    if (n <= 3)
        return dash[0] <= 2.5 ? BorderStyle::dotted : BorderStyle::dashed;
    if (n <= 5)
        return BorderStyle::dashDot;
    return BorderStyle::dashDotDot;
}

// Semicolons part the groups and commas the fields, so "1,2;;3" gives {1, 2}, {} and {3}. Empty
// groups are kept to hold the position of those after them, and empty text gives one empty group.
// Unreadable fields are dropped, which leaves their group shorter.
std::vector<std::vector<double>> parseBrushWidths(const QString& text)
{
    std::vector<std::vector<double>> groups;
    for (const QString& group : text.split(u';')) {
        std::vector<double> widths;
        if (!group.isEmpty())
            for (const QString& field : group.split(u',')) {
                bool ok = false;
                const double v = field.toDouble(&ok);
                // A field reads only as a bare finite number, nothing around it.
                if (ok && std::isfinite(v) && !field.isEmpty() && !field.front().isSpace() && !field.back().isSpace())
                    widths.push_back(v);
            }
        groups.push_back(std::move(widths));
    }
    return groups;
}

std::optional<NoteIconType> noteIconFromKey(const PdfAnnotation& annotation)
{
    const std::optional<QString> name = textValue(annotation, QString(PrivateKeys::noteIcon));
    if (!name)
        return std::nullopt;
    return fromRawValue<NoteIconType>(*name);
}

bool isOwnLink(const PdfAnnotation& annotation)
{
    return annotation.type() == QLatin1String("Link")
           && textValue(annotation, QString(PrivateKeys::link)) == QStringLiteral("1");
}

bool hasCloudyBorder(const PdfAnnotation& annotation)
{
    return PdfObject::annotationDictionary(annotation).get(u"BE").get(u"S").toName() == QStringLiteral("C");
}

// Needs at least two points, that is four numbers; a trailing odd number is ignored, so five
// numbers still give two points.
std::vector<QPointF> readVertices(const PdfAnnotation& annotation)
{
    const std::optional<QList<double>> v = PdfObject::annotationDictionary(annotation).get(u"Vertices").toNumbers();
    if (!v || v->size() < 4)
        return {};
    std::vector<QPointF> points;
    for (qsizetype i = 0; i + 1 < v->size(); i += 2)
        points.emplace_back((*v)[i], (*v)[i + 1]);
    return points;
}

std::vector<QPointF> pathEndPoints(const QList<QPointF>& path)
{
    return std::vector<QPointF>(path.begin(), path.end());
}

// True for a single path of four to six points that fills the annotation's bounds and whose points
// all sit near a corner of the path's own box.
bool isRectangleFrameInk(const PdfAnnotation& annotation)
{
    const QList<QList<QPointF>> paths = annotation.inkPaths();
    if (paths.size() != 1)
        return false;
    const std::vector<QPointF> points = pathEndPoints(paths.front());
    if (points.size() < 4 || points.size() > 6)
        return false;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    const double w = maxX - minX, h = maxY - minY;
    const QRectF b = annotation.bounds();
    // Each side may be off by a tenth of its length, or by 2 if that is more: for bounds of 100 by
    // 10, under 10 in width and under 2 in height. The negated comparisons also turn NaN away.
    if (!(std::abs(w - b.width()) < std::max(0.1 * b.width(), 2.0))
        || !(std::abs(h - b.height()) < std::max(0.1 * b.height(), 2.0)))
        return false;
    // The corner tolerance follows the shorter side, so in a box of 200 by 50 a point may lie up
    // to 5 from its corner.
    const double t = std::max(0.1 * std::min(w, h), 2.0);
    for (const QPointF& p : points) {
        const double dx = p.x() - minX, dy = p.y() - minY;
        const bool corner = (std::abs(dx) < t && std::abs(dy) < t)
                            || (std::abs(w - dx) < t && (std::abs(dy) < t || std::abs(h - dy) < t))
                            || (std::abs(dx) < t && std::abs(h - dy) < t);
        if (!corner)
            return false;
    }
    return true;
}

bool hasFilledAppearance(const PdfAnnotation& annotation, const PdfPage& page)
{
    // Recorded brush widths settle the answer before the drawing is read, and mayFill is asked
    // before the full read below.
    if (PdfObject::annotationDictionary(annotation).contains(QString(PrivateKeys::brushWidth)))
        return false;
    if (page.isNull() || !AppearanceRotationReader::mayFill(annotation, page))
        return false;
    const auto appearance = AppearanceRotationReader::read(annotation, page);
    if (!appearance)
        return false;
    // A stroke recorded as its outline is filled too, but no thicker than
    // the line: such fills still draw lines.
    const double lineWidth = lineWidthOrDefault(annotation);
    for (const auto& paint : appearance->paints) {
        if ((paint.op != QLatin1String("f") && paint.op != QLatin1String("B")) || paint.usedRe)
            continue;
        // Subpaths are measured one by one, and one thick part is enough. With a line width of 2
        // the limit is 3.5, so an outline 2 thick still counts as a line.
        for (const auto& part : subpathPaints(paint))
            if (outlineThickness(part.points) > 1.5 * lineWidth + 0.5)
                return true;
    }
    return false;
}

} // namespace davu::NativePDFAnnotationConverter
