#include "interchange/MeasureVectorAnnotation.h"

#include "interchange/NativeAnnotationFamily.h"
#include "interchange/PrivateKeys.h"
#include "model/AnnotationCoding.h"
#include "model/MeasureGeometry.h"
#include "model/ModelHelpers.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace davu {

namespace {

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

// End ticks with small arrow barbs, as on the canvas.
void drawTicks(QPainter& painter, const QPointF& p, const QPointF& q, double lineWidth)
{
    const QPointF d = q - p;
    const double len = std::hypot(d.x(), d.y());
    if (len <= 0.01)
        return;
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    const double t = MeasureMath::tickHalfLength(lineWidth);
    const double barb = std::min(len / 3, 4 * lineWidth <= 8 ? 6.0 : 3 * lineWidth);
    const double c = std::cos(0.42), s = std::sin(0.42);
    auto turned = [&](const QPointF& v, double sign) {
        return QPointF(v.x() * c - sign * v.y() * s, sign * v.x() * s + v.y() * c);
    };
    QPainterPath path;
    for (const auto& [end, along] : {std::pair{p, u}, std::pair{q, -u}}) {
        path.moveTo(end + n * t);
        path.lineTo(end - n * t);
        for (double sign : {1.0, -1.0}) {
            path.moveTo(end);
            path.lineTo(end + turned(along, sign) * barb);
        }
    }
    painter.drawPath(path);
}

void drawArc(QPainter& painter, const MeasureMath::AngleArc& arc, double lineWidth)
{
    if (arc.radius <= 0.5)
        return;
    QPainterPath path;
    const QRectF box(arc.apex.x() - arc.radius, arc.apex.y() - arc.radius, 2 * arc.radius, 2 * arc.radius);
    // Qt measures arc angles with y pointing down; page space points up.
    path.arcMoveTo(box, -arc.startAngle * 180 / M_PI);
    path.arcTo(box, -arc.startAngle * 180 / M_PI, -arc.sweep * 180 / M_PI);
    QPen pen = painter.pen();
    pen.setWidthF(std::max(0.8 * lineWidth, 0.75));
    painter.save();
    painter.setPen(pen);
    painter.drawPath(path);
    painter.restore();
}

void drawLabel(QPainter& painter, const MeasureMath::LabelLayout& layout, const QColor& colour, double fontSize)
{
    painter.save();
    painter.translate(layout.center);
    painter.rotate(layout.angle * 180 / M_PI);
    painter.scale(1, -1);
    const double w = layout.size.width(), h = layout.size.height();
    QPainterPath badge;
    badge.addRoundedRect(QRectF(-w / 2, -h / 2, w, h), 0.3 * h, 0.3 * h);
    QColor fill(Qt::white);
    fill.setAlphaF(0.9);
    painter.fillPath(badge, fill);
    QColor edge = colour;
    edge.setAlphaF(0.55);
    painter.strokePath(badge, QPen(edge, std::max(0.05 * fontSize, 0.4)));
    QFont font = MeasureMath::labelFont(fontSize);
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;
    font.setPointSizeF(std::max(fontSize, 1.0) * 72.0 / (dpi > 0 ? dpi : 72));
    painter.setFont(font);
    painter.setPen(colour);
    const QSizeF text = MeasureMath::labelTextSize(layout.text, fontSize);
    painter.drawText(QRectF(-text.width() / 2, -text.height() / 2, text.width(), text.height()),
                     Qt::AlignCenter | Qt::TextDontClip, layout.text);
    painter.restore();
}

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
    const qint64 p = std::clamp<qint64>(scale.precision, 0, 6);
    qint64 d = 1;
    for (qint64 i = 0; i < p; ++i)
        d *= 10;
    const double c = scale.pageValue > 0 ? (scale.realValue / scale.pageValue) / pointsPerUnit(scale.pageUnit) : 0;
    QVariantMap x = numberFormat(symbol(scale.realUnit), c, d);
    x.insert(QStringLiteral("/RD"), QStringLiteral("."));
    x.insert(QStringLiteral("/RT"), QString());
    QVariantMap dict{{QStringLiteral("/Type"), QStringLiteral("/Measure")},
                     {QStringLiteral("/Subtype"), QStringLiteral("/RL")},
                     {QStringLiteral("/R"), scale.exportText()},
                     {QStringLiteral("/X"), QVariantList{x}},
                     {QStringLiteral("/D"), QVariantList{numberFormat(symbol(scale.realUnit), qint64(1), d)}},
                     {QStringLiteral("/A"), QVariantList{numberFormat(areaSymbolPlain(scale.realUnit), qint64(1), d)}}};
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
    const MeasureAnnotation& m = measure;
    const auto& v = m.vertices;
    const std::optional<QColor> stroke = colorFromHex(m.color);
    if (v.size() < 2 || !stroke)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * m.opacity);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(v[0]);
    for (size_t i = 1; i < v.size(); ++i)
        path.lineTo(v[i]);
    if (m.isClosed && v.size() > 2)
        path.closeSubpath();
    if (m.kind == MeasureKind::area && v.size() > 2 && m.fillColor)
        if (std::optional<QColor> fill = colorFromHex(*m.fillColor)) {
            fill->setAlphaF(0.25);
            painter.fillPath(path, *fill);
        }
    QPen pen = strokePen(*stroke, m.lineWidth, dashPattern(m.borderStyle));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    if (m.kind == MeasureKind::distance)
        drawTicks(painter, v[0], v[1], m.lineWidth);
    if (const auto arc = MeasureMath::angleArc(m))
        drawArc(painter, *arc, m.lineWidth);
    if (const auto layout = MeasureMath::labelLayout(m, pageRotation))
        drawLabel(painter, *layout, *stroke, m.labelFontSize);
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
        a.setLinePoints(m.vertices[0] - bounds.topLeft(), m.vertices[1] - bounds.topLeft());
        a.setValue(QStringLiteral("/Cap"), true);
        a.setValue(QStringLiteral("/CP"), QStringLiteral("/Top"));
        a.setValue(QStringLiteral("/IT"), QStringLiteral("/LineDimension"));
    } else {
        std::vector<QPointF> points = m.vertices;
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
    if (const std::optional<QByteArray> json = encodeAnnotationText(AnyAnnotation(m)))
        a.setValue(QString(PrivateKeys::measure), QString::fromUtf8(*json));
    return a;
}

} // namespace davu
