#include "interchange/AppearanceShapeEntries.h"

#include <cmath>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfObject.h"

namespace davu::AppearanceShapeEntries {
namespace {

// Coordinates this far from the origin are written plainly; larger ones
// are left to the drawing.
constexpr double largest = 1e6;

QByteArray number(double v)
{
    return QByteArray::number(v, 'f', 6);
}

// Whether a colour entry paints: absent or empty does not, 1, 3 or 4
// numbers do; anything else leaves doubt.
std::optional<bool> paints(const PdfObject& colour)
{
    if (colour.isNull())
        return false;
    const std::optional<QList<double>> components = colour.toNumbers();
    if (!colour.isArray() || !components)
        return std::nullopt;
    if (components->isEmpty())
        return false;
    if (components->size() == 1 || components->size() == 3 || components->size() == 4)
        return true;
    return std::nullopt;
}

// An entry that must be absent, or be this number.
bool absentOr(const PdfObject& value, double plain)
{
    return value.isNull() || value.toNumber() == plain;
}

// The border's width and whether it is dashed, from /BS, else /Border;
// nothing for styles drawn otherwise than solid or dashed.
std::optional<std::pair<double, bool>> border(const PdfObject& dictionary)
{
    const PdfObject bs = dictionary.get(u"BS");
    if (!bs.isNull()) {
        if (!bs.isDictionary())
            return std::nullopt;
        const PdfObject width = bs.get(u"W");
        const std::optional<double> w = width.isNull() ? std::optional<double>(1.0) : width.toNumber();
        const PdfObject style = bs.get(u"S");
        const std::optional<QString> name = style.toName();
        if (!w || (!style.isNull() && !name))
            return std::nullopt;
        if (style.isNull() || *name == QLatin1String("S"))
            return std::make_pair(*w, false);
        if (*name == QLatin1String("D"))
            return std::make_pair(*w, true);
        return std::nullopt;
    }
    const PdfObject array = dictionary.get(u"Border");
    if (array.isNull())
        return std::make_pair(1.0, false);
    if (!array.isArray() || array.size() < 3 || array.size() > 4)
        return std::nullopt;
    const std::optional<double> w = array.at(2).toNumber();
    if (!w)
        return std::nullopt;
    const bool dashed = array.size() == 4;
    if (dashed && !array.at(3).isArray())
        return std::nullopt;
    return std::make_pair(*w, dashed);
}

// The ellipse inside `r`, in four arcs from the top, clockwise, as the
// renderer writes it.
QByteArray ellipse(const QRectF& r)
{
    constexpr double k = 0.551915;
    const double cx = r.center().x(), cy = r.center().y(), rx = r.width() / 2, ry = r.height() / 2;
    const double top = r.bottom(), bottom = r.top(); // y up: QRectF's bottom is the larger y
    QByteArray out;
    const auto point = [&out](double x, double y) { out += number(x) + ' ' + number(y) + ' '; };
    point(cx, top);
    out += "m ";
    point(cx + k * rx, top), point(r.right(), cy + k * ry), point(r.right(), cy);
    out += "c ";
    point(r.right(), cy - k * ry), point(cx + k * rx, bottom), point(cx, bottom);
    out += "c ";
    point(cx - k * rx, bottom), point(r.left(), cy - k * ry), point(r.left(), cy);
    out += "c ";
    point(r.left(), cy + k * ry), point(cx - k * rx, top), point(cx, top);
    out += "c h ";
    return out;
}

// The first segment the renderer strokes for a line, polyline, polygon or
// ink drawn from its entries: /L, the first two /Vertices, or the first two
// distinct points of the first /InkList stroke.
std::optional<std::pair<QPointF, QPointF>> firstSegment(const QString& type, const PdfObject& dictionary)
{
    std::optional<QList<double>> numbers;
    if (type == QLatin1String("Line")) {
        numbers = dictionary.get(u"L").toNumbers();
        if (!numbers || numbers->size() != 4)
            return std::nullopt;
    } else if (type == QLatin1String("Ink")) {
        const PdfObject strokes = dictionary.get(u"InkList");
        if (!strokes.isArray() || strokes.size() < 1)
            return std::nullopt;
        numbers = strokes.at(0).toNumbers();
    } else {
        numbers = dictionary.get(u"Vertices").toNumbers();
    }
    if (!numbers || numbers->size() < 4 || numbers->size() % 2 != 0)
        return std::nullopt;
    for (const double v : *numbers)
        if (!(std::abs(v) < largest))
            return std::nullopt;
    const QPointF first((*numbers)[0], (*numbers)[1]);
    for (qsizetype i = 2; i + 1 < numbers->size(); i += 2)
        if (const QPointF next((*numbers)[i], (*numbers)[i + 1]); next != first)
            return std::make_pair(first, next);
    return std::nullopt;
}

// What a line, polyline, polygon or ink drawn from its entries surely
// paints: the middle half of its first straight segment, stroked at its
// line width in an opaque colour. Only that much is claimed: the ends may
// meet line endings, joins or caps, and a line's leader lines move it, so
// those are left to the drawing; a fill, or the rest of the path, only
// adds. Nothing when a doubt remains.
std::optional<QByteArray> firstSegmentMiddle(const QString& type, const PdfObject& dictionary)
{
    // Moved by leader lines, measured, or drawn in a manner of its own.
    for (const char16_t* key : {u"LL", u"LLE", u"LLO", u"IT", u"Measure", u"BE", u"RD"})
        if (dictionary.contains(QStringView(key)))
            return std::nullopt;
    const std::optional<bool> stroked = paints(dictionary.get(u"C"));
    const std::optional<std::pair<double, bool>> line = border(dictionary);
    if (!stroked || !*stroked || !line || line->second)
        return std::nullopt;
    const double width = line->first;
    // A hairline's pixels are never whole.
    if (!(width >= 1) || !(width < largest))
        return std::nullopt;
    const std::optional<std::pair<QPointF, QPointF>> segment = firstSegment(type, dictionary);
    if (!segment)
        return std::nullopt;
    const auto [a, b] = *segment;
    const QPointF from = a + 0.25 * (b - a), to = a + 0.75 * (b - a);
    return number(width) + " w 0 J 0 G " + number(from.x()) + ' ' + number(from.y()) + " m " + number(to.x()) + ' '
           + number(to.y()) + " l S";
}

} // namespace

std::optional<QByteArray> content(const PdfAnnotation& annotation)
{
    if (annotation.isNull() || annotation.hasPendingDrawing())
        return std::nullopt;
    const QString type = annotation.type();
    const bool circle = type == QLatin1String("Circle");
    const bool lineKind = type == QLatin1String("Line") || type == QLatin1String("PolyLine")
                          || type == QLatin1String("Polygon") || type == QLatin1String("Ink");
    if (!circle && !lineKind && type != QLatin1String("Square"))
        return std::nullopt;
    const PdfObject dictionary = PdfObject::annotationDictionary(annotation);
    // Any appearance entry, optional content, a state, hidden or not for
    // the screen: drawn otherwise, or not at all.
    if (dictionary.contains(u"AP") || dictionary.contains(u"AS") || dictionary.contains(u"OC"))
        return std::nullopt;
    const PdfObject flags = dictionary.get(u"F");
    if (!flags.isNull() && (!flags.toInteger() || (*flags.toInteger() & (1 | 2 | 32))))
        return std::nullopt;
    // Translucent, blended, clouded or inset: left to the drawing.
    if (!absentOr(dictionary.get(u"CA"), 1) || !absentOr(dictionary.get(u"ca"), 1) || dictionary.contains(u"BM"))
        return std::nullopt;
    if (const PdfObject effect = dictionary.get(u"BE"); !effect.isNull()) {
        const std::optional<QString> style = effect.get(u"S").toName();
        if (!effect.isDictionary() || (style && *style != QLatin1String("S")))
            return std::nullopt;
        if (!style && !absentOr(effect.get(u"I"), 0))
            return std::nullopt;
    }
    if (const PdfObject insets = dictionary.get(u"RD"); !insets.isNull()) {
        const std::optional<QList<double>> d = insets.toNumbers();
        if (!d || d->size() != 4 || (*d)[0] != 0 || (*d)[1] != 0 || (*d)[2] != 0 || (*d)[3] != 0)
            return std::nullopt;
    }
    if (lineKind)
        return firstSegmentMiddle(type, dictionary);
    const std::optional<bool> stroked = paints(dictionary.get(u"C"));
    const std::optional<bool> filled = paints(dictionary.get(u"IC"));
    const std::optional<std::pair<double, bool>> line = border(dictionary);
    const std::optional<QRectF> rect = dictionary.get(u"Rect").toRect();
    if (!stroked || !filled || !line || !rect)
        return std::nullopt;
    const auto [width, dashed] = *line;
    if (!(width >= 0) || !(width < largest))
        return std::nullopt;
    for (const double v : {rect->left(), rect->right(), rect->top(), rect->bottom()})
        if (!(std::abs(v) < largest))
            return std::nullopt;
    // The path runs half the line width inside /Rect; a line too wide for
    // that leaves doubt.
    const QRectF path = rect->adjusted(width / 2, width / 2, -width / 2, -width / 2);
    if (!(path.width() > 0) || !(path.height() > 0))
        return std::nullopt;
    QByteArray out = number(width) + " w ";
    if (dashed)
        out += "[3] 0 d ";
    out += "0 G 0 g ";
    out += circle ? ellipse(path)
                  : number(path.left()) + ' ' + number(path.top()) + ' ' + number(path.width()) + ' '
                        + number(path.height()) + " re ";
    if (*filled && *stroked)
        out += "B";
    else if (*filled)
        out += "f";
    else if (*stroked)
        out += "S";
    else
        out += "n";
    return out;
}

bool givesPart(const PdfAnnotation& annotation)
{
    const QString type = annotation.type();
    return type != QLatin1String("Square") && type != QLatin1String("Circle");
}

} // namespace davu::AppearanceShapeEntries
