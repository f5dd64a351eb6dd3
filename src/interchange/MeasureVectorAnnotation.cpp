/*
 * Turns a measurement into a Line, Polygon or PolyLine annotation. The appearance is the
 * measurement drawing at the model's opacity, the standard entries carry the geometry, border and
 * scale for PDF readers, and the encoded model is stored under a private key. The scale entry is
 * built separately by measureDictionary, which turns the model's page-to-real ratio into a factor
 * per PDF point.
 */
#include "interchange/MeasureVectorAnnotation.h"

#include "interchange/NativeAnnotationFamily.h"
#include "interchange/PrivateKeys.h"
#include "model/AnnotationCoding.h"
#include "model/MeasureDrawing.h"
#include "model/ModelHelpers.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace davu {

namespace {

// Perimeters and angles share PolyLine. A perimeter stays one even when closed, and annotation()
// then repeats its first vertex.
QString subtypeOf(MeasureKind kind)
{
    switch (kind) {
    case MeasureKind::distance: return QStringLiteral("Line");
    case MeasureKind::area: return QStringLiteral("Polygon");
    case MeasureKind::perimeter:
    case MeasureKind::angle: break;
    }
    return QStringLiteral("PolyLine");
}

// One number format of a /Measure dictionary: the unit label, the factor applied to the incoming
// value, and the precision. The /F value asks for decimals and the denominator sets how many, so
// 100 means two.
QVariantMap numberFormat(const QString& unit, const QVariant& conversion, qint64 denominator)
{
    return {{QStringLiteral("/Type"), QStringLiteral("/NumberFormat")},
            {QStringLiteral("/U"), unit},
            {QStringLiteral("/C"), conversion},
            {QStringLiteral("/D"), denominator},
            {QStringLiteral("/F"), QStringLiteral("/D")}};
}

} // namespace

QVariantMap measureDictionary(const MeasureScale& scale, bool isAngle)
{
    // The clamp keeps the denominator d between 1 and 1000000; a precision of 2 gives 100.
    const qint64 p = std::clamp<qint64>(scale.precision, 0, 6);
    qint64 d = 1;
    for (qint64 i = 0; i < p; ++i)
        d *= 10;
    // Real units per PDF point. If 1 page inch stands for 10 feet, at 72 points to the inch, c is
    // 10 / 1 / 72, about 0.139 feet per point. A page value of zero or less gives 0 instead of
    // dividing by it.
    const double c = scale.pageValue > 0 ? (scale.realValue / scale.pageValue) / pointsPerUnit(scale.pageUnit) : 0;
    // Only /X converts from points. The distance and area formats below use a factor of 1, because
    // they receive values already expressed in the real unit.
    QVariantMap x = numberFormat(symbol(scale.realUnit), c, d);
    x.insert(QStringLiteral("/RD"), QStringLiteral("."));
    x.insert(QStringLiteral("/RT"), QString());
    QVariantMap dict{{QStringLiteral("/Type"), QStringLiteral("/Measure")},
                     {QStringLiteral("/Subtype"), QStringLiteral("/RL")},
                     {QStringLiteral("/R"), scale.exportText()},
                     {QStringLiteral("/X"), QVariantList{x}},
                     {QStringLiteral("/D"), QVariantList{numberFormat(symbol(scale.realUnit), qint64(1), d)}},
                     {QStringLiteral("/A"), QVariantList{numberFormat(areaSymbolPlain(scale.realUnit), qint64(1), d)}}};
    // Angles are limited to one decimal, however high the scale's precision is.
    if (isAngle)
        dict.insert(QStringLiteral("/T"), QVariantList{numberFormat(QStringLiteral("°"), qint64(1),
                                                                    scale.precision >= 1 ? 10 : 1)});
    return dict;
}

MeasureVectorAnnotation::MeasureVectorAnnotation(const MeasureAnnotation& m, int rotation)
    : measure(m), pageRotation(rotation)
{
}

void MeasureVectorAnnotation::draw(QPainter& painter) const
{
    // The same drawing as on the canvas, at the measurement's opacity.
    painter.save();
    // Multiplying keeps an opacity the painter already has; setting the model's value alone would
    // discard it.
    painter.setOpacity(painter.opacity() * measure.opacity);
    MeasureMath::drawMeasurement(measure, painter, pageRotation, true);
    painter.restore();
}

PdfAnnotation MeasureVectorAnnotation::annotation() const
{
    const MeasureAnnotation& m = measure;
    const QRectF bounds = m.bounds.adjusted(-2, -2, 2, 2);
    const MeasureVectorAnnotation self = *this;
    PdfAnnotation a = createDrawnAnnotation(subtypeOf(m.kind), bounds, [self](QPainter& p) { self.draw(p); });
    a.setColor(colorFromHex(m.color).value_or(NativeColors::red));
    if (m.kind == MeasureKind::area && m.fillColor)
        if (const auto fill = colorFromHex(*m.fillColor))
            a.setInteriorColor(*fill);
    applyBorder(a, m.lineWidth, dashPattern(m.borderStyle));
    a.setContents(MeasureMath::valueText(m));
    if (m.kind == MeasureKind::distance) {
        // Line points are passed relative to the corner of the bounds, unlike the /Vertices below,
        // which stay in page coordinates. Both vertices are read unchecked, so the caller must
        // supply them.
        a.setLinePoints(m.vertices[0] - bounds.topLeft(), m.vertices[1] - bounds.topLeft());
        a.setValue(QStringLiteral("/Cap"), true);
        a.setValue(QStringLiteral("/CP"), QStringLiteral("/Top"));
        a.setValue(QStringLiteral("/IT"), QStringLiteral("/LineDimension"));
    } else {
        std::vector<QPointF> points = m.vertices;
        // A PolyLine does not close itself, so a closed perimeter of three vertices is written as
        // four points, the last equal to the first.
        if (m.kind == MeasureKind::perimeter && m.isClosed && !points.empty())
            points.push_back(points.front());
        QVariantList numbers;
        for (const QPointF& p : points)
            numbers << p.x() << p.y();
        a.setValue(QStringLiteral("/Vertices"), numbers);
        if (m.kind == MeasureKind::perimeter)
            a.setValue(QStringLiteral("/IT"), QStringLiteral("/PolyLineDimension"));
        else if (m.kind == MeasureKind::area)
            a.setValue(QStringLiteral("/IT"), QStringLiteral("/PolygonDimension"));
    }
    a.setValue(QStringLiteral("/Measure"), measureDictionary(m.scale, m.kind == MeasureKind::angle));
    // If the model cannot be encoded only this private entry is left out; the annotation is still
    // returned with its standard entries.
    if (const std::optional<QByteArray> json = encodeAnnotationText(AnyAnnotation(m)))
        a.setValue(QString(PrivateKeys::measure), QString::fromUtf8(*json));
    return a;
}

} // namespace davu
