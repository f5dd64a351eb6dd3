// Measurements read back from their standard entries: the kind from subtype
// and intent, the scale from /Measure, the styling from our private JSON when
// it describes the same kind.
#include "interchange/NativePDFAnnotationConverter_Import.h"

#include "interchange/PrivateKeys.h"
#include "model/AnnotationCoding.h"
#include "model/MeasureGeometry.h"
#include "model/ModelHelpers.h"

#include <algorithm>
#include <cmath>

namespace davu::NativePDFAnnotationConverter {

namespace {

// Lets a name stored with its slash, such as "/RL", compare equal to plain "RL".
QString trimmedOfSlashes(QString s)
{
    while (s.startsWith(u'/'))
        s.remove(0, 1);
    while (s.endsWith(u'/'))
        s.chop(1);
    return s;
}

// Names and strings alike, as text.
std::optional<QString> textOf(const PdfObject& value)
{
    if (auto name = value.toName())
        return name;
    return value.toText();
}

// Only these two characters go; unlike QString::trimmed, line breaks stay.
QString trimSpacesAndTabs(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t'))
        ++b;
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t'))
        --e;
    return text.mid(b, e - b);
}

// The whole text has to be one finite number: " 12 " gives 12, while "12 mm" gives nullopt.
std::optional<double> wholeDecimal(const QString& text)
{
    bool ok = false;
    const double v = trimSpacesAndTabs(text).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Drops a repeated first vertex at the end of four or more.
bool dropClosingPoint(std::vector<QPointF>& v)
{
    // Below four points nothing is dropped, so at least three always remain after a drop.
    if (v.size() < 4)
        return false;
    const QPointF d = v.back() - v.front();
    // Ends less than 0.5 apart count as the same point: (0, 0) and (0.3, 0.3) are about 0.42
    // apart, so the last one goes.
    if (std::hypot(d.x(), d.y()) >= 0.5)
        return false;
    v.pop_back();
    return true;
}

// Gives nullopt when the key is absent, the text does not decode, or it decodes to something other
// than a measurement. Callers still have to compare the kind.
std::optional<MeasureAnnotation> privateMeasure(const PdfAnnotation& annotation)
{
    const std::optional<QString> text = textValue(annotation, QString(PrivateKeys::measure));
    if (!text)
        return std::nullopt;
    const std::optional<AnyAnnotation> decoded = decodeAnnotationText(AnnotationType::measure, text->toUtf8());
    if (!decoded || !decoded->is<MeasureAnnotation>())
        return std::nullopt;
    return *decoded->as<MeasureAnnotation>();
}

} // namespace

// Looks for the key spelled with a leading slash first and falls back to the plain spelling.
// Anything but a dictionary gives an empty object, so lookups can be chained without a check at
// each step.
PdfObject pdfKeyValue(const PdfObject& dictionary, const QString& key)
{
    if (!dictionary.isDictionary())
        return {};
    const PdfObject withSlash = dictionary.get(QString(u'/' + key));
    return withSlash.isNull() ? dictionary.get(key) : withSlash;
}

// Accepts a number written as a string too, provided the whole string reads as one.
std::optional<double> pdfNumberValue(const PdfObject& value)
{
    if (value.isNumber())
        return value.toNumber();
    if (value.isString())
        if (const auto text = value.toText())
            return wholeDecimal(*text);
    return std::nullopt;
}

// Reads element by element, so numbers stored as strings count, which sets it apart from
// readVertices. Elements that are not numbers are skipped before pairing: [1 2 /X 3 4] gives (1,
// 2) and (3, 4). A last number without a partner is dropped.
std::vector<QPointF> measureVertices(const PdfAnnotation& annotation)
{
    const PdfObject array = PdfObject::annotationDictionary(annotation).get(u"Vertices");
    std::vector<QPointF> points;
    if (!array.isArray())
        return points;
    QList<double> numbers;
    for (int i = 0; i < array.size(); ++i)
        if (const auto n = pdfNumberValue(array.at(i)))
            numbers << *n;
    for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
        points.emplace_back(numbers[i], numbers[i + 1]);
    return points;
}

// /T holds the number formats for angles, so its presence marks a measurement of an angle.
bool hasAngleFormat(const PdfObject& measure)
{
    return measure.isDictionary() && pdfKeyValue(measure, QStringLiteral("T")).isArray();
}

// Takes "3.5 mm" as well as "3.5mm". If the first two pieces do not read as number and unit, the
// first piece alone is split where its numeric characters end: "3.5mm" is cut after three
// characters. A bare number or a bare unit gives nullopt.
std::optional<std::pair<double, MeasureUnit>> parseLengthWithUnit(const QString& text)
{
    const QStringList pieces = trimSpacesAndTabs(text).split(u' ', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    if (pieces.size() >= 2) {
        const auto number = parseDecimal(pieces[0]);
        const auto unit = parseMeasureUnit(pieces[1]);
        if (number && unit)
            return std::pair{*number, *unit};
    }
    const QString& piece = pieces[0];
    // The slash belongs to the set so that a fraction such as 1/4 reaches parseDecimal in one
    // piece.
    static const QString numeric = QStringLiteral("0123456789.,/");
    qsizetype cut = 0;
    while (cut < piece.size() && numeric.contains(piece[cut]))
        ++cut;
    if (cut == piece.size() || cut == 0)
        return std::nullopt;
    const auto number = parseDecimal(piece.left(cut));
    const auto unit = parseMeasureUnit(piece.mid(cut));
    if (!number || !unit)
        return std::nullopt;
    return std::pair{*number, *unit};
}

// Reads text such as "1 in = 10 ft", page length on the left and real length on the right. There
// must be exactly one equals sign and both lengths must be positive. The factor is checked as
// well, since extreme values can still overflow or vanish in the division.
std::optional<MeasureScale> parseScaleRatio(const QString& text, qint64 precision)
{
    const QStringList sides = text.split(u'=');
    if (sides.size() != 2)
        return std::nullopt;
    const auto page = parseLengthWithUnit(sides[0]);
    const auto real = parseLengthWithUnit(sides[1]);
    if (!page || !real || !(page->first > 0) || !(real->first > 0))
        return std::nullopt;
    const MeasureScale scale{page->first, page->second, real->first, real->second, precision};
    const double f = scale.factor();
    if (!(f > 0) || !std::isfinite(f))
        return std::nullopt;
    return scale;
}

// Two entries can state the scale: the ratio text in /R and the factor /C of the first /X format.
// The ratio is preferred because it keeps the lengths as written, but only if it agrees with /C or
// there is no usable /C. When they disagree, /C decides.
std::optional<MeasureScale> measureScaleFromDictionary(const PdfObject& measure)
{
    if (!measure.isDictionary())
        return std::nullopt;
    // Only rectilinear measures are understood; a missing subtype is let through.
    if (const auto subtype = textOf(pdfKeyValue(measure, QStringLiteral("Subtype"))))
        if (trimmedOfSlashes(*subtype) != QLatin1String("RL"))
            return std::nullopt;
    PdfObject fmt;
    const PdfObject x = pdfKeyValue(measure, QStringLiteral("X"));
    if (x.isArray() && x.size() > 0 && x.at(0).isDictionary())
        fmt = x.at(0);
    const std::optional<double> c = pdfNumberValue(pdfKeyValue(fmt, QStringLiteral("C")));
    const std::optional<QString> u = pdfKeyValue(fmt, QStringLiteral("U")).toText();
    const std::optional<double> d = pdfNumberValue(pdfKeyValue(fmt, QStringLiteral("D")));
    qint64 precision = 2;
    const QString f = trimmedOfSlashes(textOf(pdfKeyValue(fmt, QStringLiteral("F"))).value_or(QStringLiteral("D")));
    // In decimal format /D is the denominator of the smallest step, so its power of ten is the
    // number of decimals: 1 gives 0, 100 gives 2, and 10000 is capped at 3. In other formats the
    // precision stays 2.
    if (d && *d >= 1 && f == QLatin1String("D"))
        precision = std::clamp<qint64>(qint64(std::floor(std::log10(*d))), 0, 3);
    std::optional<MeasureScale> ratio;
    if (const auto r = pdfKeyValue(measure, QStringLiteral("R")).toText())
        ratio = parseScaleRatio(*r, precision);
    if (ratio) {
        // Brings the ratio to the terms of /C, real units per point. "1 in = 10 ft" gives 10 / 72,
        // about 0.1389; a /C of 0.139 differs by less than one percent, so the ratio is returned.
        const double ratioC = ratio->pageValue > 0
                                  ? (ratio->realValue / ratio->pageValue) / pointsPerUnit(ratio->pageUnit)
                                  : 0;
        if (!c || !(*c > 0) || std::abs(ratioC - *c) / *c < 0.01)
            return ratio;
    }
    if (!c || !(*c > 0))
        return std::nullopt;
    MeasureScale scale;
    scale.pageUnit = ratio ? ratio->pageUnit : MeasureUnit::inch;
    std::optional<MeasureUnit> parsedUnit = u ? parseMeasureUnit(*u) : std::nullopt;
    scale.realUnit = parsedUnit ? *parsedUnit : ratio ? ratio->realUnit : MeasureUnit::mm;
    scale.pageValue = 1;
    // /C counts real units per point, so one page unit is /C times its points: 0.5 per point makes
    // 36 per inch.
    scale.realValue = *c * pointsPerUnit(scale.pageUnit);
    scale.precision = precision;
    const double factor = scale.factor();
    if (!(factor > 0) || !std::isfinite(factor))
        return std::nullopt;
    return scale;
}

// Subtype and intent together fix the kind; the private model never changes it and, apart from
// helping to confirm an angle, supplies only styling and a spare scale. A combination not listed,
// or too few vertices for the kind, gives nullopt.
std::optional<MeasureAnnotation> importMeasurement(const PdfAnnotation& annotation, int pageIndex)
{
    const PdfObject dict = PdfObject::annotationDictionary(annotation);
    const QString intent = trimmedOfSlashes(textOf(dict.get(u"IT")).value_or(QString()));
    const std::optional<MeasureAnnotation> privateModel = privateMeasure(annotation);
    const QString type = annotation.type();
    const PdfObject measureEntry = dict.get(u"Measure");

    MeasureKind kind;
    std::vector<QPointF> vertices;
    bool closed = false;
    if (type == QLatin1String("Line") && intent == QLatin1String("LineDimension")) {
        kind = MeasureKind::distance;
        const QPointF origin = annotation.bounds().topLeft();
        vertices = {origin + annotation.startPoint(), origin + annotation.endPoint()};
    } else if (type == QLatin1String("PolyLine") && intent == QLatin1String("PolyLineDimension")) {
        kind = MeasureKind::perimeter;
        vertices = measureVertices(annotation);
        // A repeated first point is what marks a perimeter as closed: A, B, C, A becomes three
        // vertices with closed set.
        closed = dropClosingPoint(vertices);
        if (vertices.size() < 2)
            return std::nullopt;
    } else if (type == QLatin1String("Polygon") && intent == QLatin1String("PolygonDimension")) {
        kind = MeasureKind::area;
        vertices = measureVertices(annotation);
        dropClosingPoint(vertices);
        closed = true;
        if (vertices.size() < 3)
            return std::nullopt;
    } else if (type == QLatin1String("PolyLine")
               && (intent.isEmpty() || intent.contains(QLatin1String("angle"), Qt::CaseInsensitive))) {
        kind = MeasureKind::angle;
        vertices = measureVertices(annotation);
        if (vertices.size() != 3)
            return std::nullopt;
        // A plain polyline of three points looks just like an angle, so either a private model of
        // that kind or an angle format in /Measure has to confirm it.
        if (!(privateModel && privateModel->kind == MeasureKind::angle) && !hasAngleFormat(measureEntry))
            return std::nullopt;
    } else {
        return std::nullopt;
    }

    MeasureAnnotation m;
    static_cast<AnnotationBase&>(m) = AnnotationBase::fresh(pageIndex, QRectF());
    m.kind = kind;
    m.vertices = vertices;
    m.isClosed = closed;
    const std::optional<MeasureScale> parsed = measureScaleFromDictionary(measureEntry);
    if (privateModel && privateModel->kind == kind) {
        // The standard entry wins over the private scale, so a scale changed in /Measure alone is
        // still picked up.
        m.scale = parsed.value_or(privateModel->scale);
        m.lineWidth = privateModel->lineWidth;
        m.color = privateModel->color;
        m.opacity = privateModel->opacity;
        m.borderStyle = privateModel->borderStyle;
        m.labelFontSize = privateModel->labelFontSize;
        m.fillColor = kind == MeasureKind::area ? privateModel->fillColor : std::nullopt;
    } else {
        m.scale = parsed.value_or(MeasureScale::defaultScale());
        const std::optional<NativeBorder> border = nativeBorder(annotation);
        // A missing border means width 1 for measurements, not the 2 that lineWidthOrDefault would
        // give.
        m.lineWidth = border ? border->lineWidth : 1;
        m.color = genericRGBHexString(annotation.color()).value_or(QStringLiteral("#E8402A"));
        m.fillColor = kind == MeasureKind::area ? genericRGBHexString(annotation.interiorColor()) : std::nullopt;
        m.borderStyle = borderStyleFromBorder(border);
        m.opacity = 1;
        m.labelFontSize = 12;
    }
    // Rotation, lock, author and subject are not carried over from the private model.
    m.rotation = 0;
    m.isLocked = false;
    m.author.reset();
    m.subject.reset();
    // fresh was given an empty rectangle, so the bounds are computed here, once vertices and
    // styling are in place.
    m.bounds = m.computedBounds();
    return m;
}

} // namespace davu::NativePDFAnnotationConverter
