/*
 * Renders a chart description to a bitmap, either the bare chart on white or a finished card
 * around it. renderChartImage first fixes padding and radius, then the heading height, gives what
 * is left to renderChartViewImage and paints that second bitmap below the heading. Layout is done
 * in points; chartPixelSize and the device pixel ratio carry the scale. Both render functions
 * first turn sizes that are negative or not finite into 0.
 */
#include "charts/ChartRenderer.h"

#include "charts/ChartView.h"
#include "design/DSFont.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace davu {

namespace {

qreal finiteOrZero(qreal v)
{
    return std::isfinite(v) ? v : 0;
}

// A bitmap whose logical dots per inch match the interface fonts, so text
// drawn in it at a point size comes out that many points high.
QImage makeBitmap(QSize pixels, qreal scale)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
    // At 96 dots per inch this gives 96 / 0.0254, rounded to 3780 dots per metre.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.setDevicePixelRatio(scale > 0 && std::isfinite(scale) ? scale : 1.0);
    return image;
}

QFont titleFont(qreal width)
{
    return DSFont::system(std::max(0.04 * width, 14.0), QFont::DemiBold);
}

QFont subtitleFont(qreal width)
{
    return DSFont::system(std::max(0.028 * width, 11.0), QFont::Normal);
}

qreal lineHeight(const QFont& font)
{
    const QFontMetricsF m(font);
    return 1.2 * (m.ascent() + m.descent() + m.leading());
}

} // namespace

QSize chartPixelSize(qreal width, qreal height, qreal scale)
{
    // The cap of 1048576 is applied before the cast, because converting a double too large for int
    // is undefined. 165 points at scale 2 give 330 pixels.
    const auto pixels = [](qreal v) { return std::max(1, int(std::min<qreal>(std::round(v), 1 << 20))); };
    return QSize(pixels(finiteOrZero(width) * finiteOrZero(scale)), pixels(finiteOrZero(height) * finiteOrZero(scale)));
}

ChartCardMetrics chartCardMetrics(const ChartSpec& spec, qreal width, qreal height)
{
    const qreal shorter = height < width ? height : width;
    const qreal p = spec.style.padding && *spec.style.padding >= 0 ? *spec.style.padding : 0; // NaN fails >= 0
    const qreal c = spec.style.cornerRadius >= 0 ? spec.style.cornerRadius : 0;
    // The limits keep room for content on small cards: at 400 by 300 a padding of 150 becomes 120,
    // which leaves 60 points of height.
    return {std::max<qreal>(0, std::min(0.4 * shorter, p)), std::max<qreal>(0, std::min(0.5 * shorter, c))};
}

qreal chartHeaderHeight(const ChartSpec& spec, qreal width)
{
    const qreal t = spec.title.isEmpty() ? 0 : std::max(0.04 * width, 14.0) * 1.5;
    const qreal u = spec.subtitle.isEmpty() ? 0 : std::max(0.028 * width, 11.0) * 1.5;
    // At width 600 with both texts: 24 * 1.5 + 16.8 * 1.5 + 12 = 73.2. The factors and the floors
    // of 14 and 11 match titleFont and subtitleFont and must change with them.
    return t + u > 0 ? t + u + 0.02 * width : 0;
}

void drawChartHeader(QPainter& painter, const ChartSpec& spec, const QRectF& rect)
{
    const qreal w = rect.width();
    qreal y = rect.top() + 0.01 * w;
    painter.save();
    // Moves y down after each text, so a subtitle follows the title or takes its place when there
    // is none.
    const auto line = [&](const QString& text, const QFont& font, qreal white) {
        const qreal height = lineHeight(font);
        const QRectF box(rect.left() + 8, y, std::max<qreal>(0, w - 16), height);
        painter.setFont(font);
        painter.setPen(QColor::fromRgbF(float(white), float(white), float(white)));
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width()));
        y += height;
    };
    if (!spec.title.isEmpty())
        line(spec.title, titleFont(w), 0.12);
    if (!spec.subtitle.isEmpty())
        line(spec.subtitle, subtitleFont(w), 0.45);
    painter.restore();
}

std::optional<QImage> renderChartViewImage(const ChartSpec& spec, qreal width, qreal height, qreal scale)
{
    width = std::max<qreal>(finiteOrZero(width), 0);
    height = std::max<qreal>(finiteOrZero(height), 0);
    QImage image = makeBitmap(chartPixelSize(width, height, scale), scale);
    if (image.isNull())
        return std::nullopt;
    // A new QImage holds uninitialised pixels, so it is filled before any drawing.
    image.fill(Qt::white);
    const std::unique_ptr<ChartView> view = makeChartView(spec, width, height);
    QPainter painter(&image);
    view->draw(painter);
    return image;
}

QImage renderChartImage(const ChartSpec& spec, qreal width, qreal height, qreal scale)
{
    width = std::max<qreal>(finiteOrZero(width), 0);
    height = std::max<qreal>(finiteOrZero(height), 0);
    const ChartCardMetrics card = chartCardMetrics(spec, width, height);
    const QRectF content = QRectF(0, 0, width, height).adjusted(card.padding, card.padding, -card.padding, -card.padding);
    // Measured at the same width that drawChartHeader gets below, so both arrive at the same font
    // sizes.
    const qreal header = chartHeaderHeight(spec, content.width());
    // A heading taller than the content still leaves the chart 1 point of height.
    const qreal chartHeight = std::max<qreal>(content.height() - header, 1);
    const std::optional<QImage> chart = renderChartViewImage(spec, content.width(), chartHeight, scale);

    QImage image = makeBitmap(chartPixelSize(width, height, scale), scale);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath card_;
    card_.addRoundedRect(QRectF(0, 0, width, height), card.cornerRadius, card.cornerRadius);
    painter.fillPath(card_, Qt::white);
    // Keeps heading and chart inside the rounded corners; with little padding the chart's square
    // white bitmap would otherwise cover them.
    painter.setClipPath(card_);
    if (header > 0)
        drawChartHeader(painter, spec, QRectF(content.left(), content.top(), content.width(), header));
    // Without a chart bitmap the card is still returned, with its heading alone.
    if (chart)
        painter.drawImage(QRectF(content.left(), content.top() + header, content.width(), chartHeight), *chart);
    painter.end();
    return image;
}

} // namespace davu
