/*
 * Turns SVG text or a raster into an icon value that can be drawn at different sizes. fromSvg
 * recolours the text, optionally splits its shapes, and parses the result into one or two layers;
 * fromImage keeps the raster instead. The result sits behind a shared pointer to const, so the
 * with… methods copy the small value and share one drawing. draw paints straight onto the painter
 * unless a knockout layer is present, in which case it goes through toImage.
 */
#include "IconImage.h"

#include "platform/core/SvgDrawing.h"

#include <QPainter>
#include <QRegularExpression>
#include <cmath>
#include <vector>

namespace davu {

// Holds either layers or a raster, depending on the factory that filled it. Shared by copies of
// the icon, so it must not change once fromSvg or fromImage has returned.
struct IconImage::Data {
    // Layers drawn in order; a knockout layer erases what lies below it.
    struct Layer {
        std::unique_ptr<SvgDrawing> renderer;
        bool knockout = false;
    };
    std::vector<Layer> layers;
    QImage raster;
};

namespace {

// Splits a flat icon document into its opening tag and its shape elements.
bool splitSvg(const QByteArray& svg, QByteArray& openTag, std::vector<QByteArray>& shapes)
{
    const int start = svg.indexOf("<svg");
    if (start < 0)
        return false;
    const int tagEnd = svg.indexOf('>', start);
    const int close = svg.lastIndexOf("</svg>");
    // A missing closing tag gives -1, which is below tagEnd, so this one comparison covers both
    // absence and wrong order.
    if (tagEnd < 0 || close < tagEnd)
        return false;
    openTag = svg.mid(start, tagEnd - start + 1);
    // Matches self-closing elements alone: a group or a text element with a separate end tag is
    // not carried over as a unit.
    static const QRegularExpression element(QStringLiteral("<[A-Za-z]+[^<>]*/>"));
    const QString body = QString::fromUtf8(svg.mid(tagEnd + 1, close - tagEnd - 1));
    for (auto it = element.globalMatch(body); it.hasNext();)
        shapes.push_back(it.next().captured(0).toUtf8());
    return !shapes.empty();
}

std::unique_ptr<SvgDrawing> rendererFor(const QByteArray& doc)
{
    return SvgDrawing::parse(doc);
}

} // namespace

IconImage IconImage::fromSvg(const QByteArray& svgIn, QSizeF size, bool isTemplate, ShapeMode mode,
                             qreal strokeWidth, QColor colour)
{
    QByteArray svg = svgIn;
    svg.replace("currentColor", colour.name(QColor::HexRgb).toUtf8());
    // Matches this exact spelling, so other widths in the drawing stay as they are. A strokeWidth
    // of 2.45 gives stroke-width="2.45".
    svg.replace("stroke-width=\"2\"", QByteArray("stroke-width=\"") + QByteArray::number(strokeWidth) + "\"");
    auto data = std::make_shared<Data>();
    if (mode == ShapeMode::plain) {
        if (auto r = rendererFor(svg))
            data->layers.push_back({std::move(r), false});
    } else {
        QByteArray openTag;
        std::vector<QByteArray> shapes;
        if (!splitSvg(svg, openTag, shapes))
            return {};
        const QByteArray fillColour = colour.name(QColor::HexRgb).toUtf8();
        QByteArray first = shapes.front();
        // The attribute goes in right after the element name: <circle cx="12"/> becomes <circle
        // fill="#000000" cx="12"/> for black.
        first.insert(first.indexOf(' '), QByteArray(" fill=\"") + fillColour + "\"");
        if (mode == ShapeMode::fill) {
            // The filled first shape stays first in the document, so the remaining shapes are
            // painted over it.
            QByteArray doc = openTag + first;
            for (size_t i = 1; i < shapes.size(); ++i)
                doc += shapes[i];
            doc += "</svg>";
            if (auto r = rendererFor(doc))
                data->layers.push_back({std::move(r), false});
        } else {
            if (auto r = rendererFor(openTag + first + "</svg>"))
                data->layers.push_back({std::move(r), false});
            // Both documents begin with the same opening tag, so they share its view box and
            // inherited attributes and line up when rendered into one rectangle.
            QByteArray rest = openTag;
            for (size_t i = 1; i < shapes.size(); ++i)
                rest += shapes[i];
            rest += "</svg>";
            // With a single shape there is nothing to cut out, and the icon is just its filled
            // layer.
            if (shapes.size() > 1) {
                if (auto r = rendererFor(rest))
                    data->layers.push_back({std::move(r), true});
            }
        }
    }
    if (data->layers.empty())
        return {};
    IconImage image;
    image.m_data = std::move(data);
    image.m_size = size;
    image.m_template = isTemplate;
    return image;
}

IconImage IconImage::fromImage(const QImage& raster, bool isTemplate)
{
    if (raster.isNull())
        return {};
    auto data = std::make_shared<Data>();
    data->raster = raster;
    IconImage image;
    image.m_data = std::move(data);
    // Logical size: a raster of 48 × 48 pixels with a ratio of 2 becomes an icon of 24 × 24.
    image.m_size = QSizeF(raster.size()) / raster.devicePixelRatio();
    image.m_template = isTemplate;
    return image;
}

IconImage IconImage::withSize(QSizeF size) const
{
    IconImage copy = *this;
    copy.m_size = size;
    return copy;
}

IconImage IconImage::withTemplate(bool isTemplate) const
{
    IconImage copy = *this;
    copy.m_template = isTemplate;
    return copy;
}

IconImage IconImage::withAccessibilityDescription(const QString& text) const
{
    IconImage copy = *this;
    copy.m_description = text;
    return copy;
}

void IconImage::draw(QPainter& painter, const QRectF& target) const
{
    if (!m_data || target.isEmpty())
        return;
    if (!m_data->raster.isNull()) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_data->raster);
        painter.restore();
        return;
    }
    const bool hasKnockout = m_data->layers.size() > 1 && m_data->layers.back().knockout;
    if (!hasKnockout) {
        for (const auto& layer : m_data->layers)
            layer.renderer->render(painter, target);
        return;
    }
    // A knockout has to erase only the icon's own pixels, so it is composed
    // off screen first.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform& t = painter.worldTransform();
    // The length of the transformed x unit vector gives the zoom whatever the rotation. A zoom of
    // 2 on a display ratio of 2 gives 4, so a target 24 wide is composed 96 pixels wide. The floor
    // of 0.01 keeps the scale above zero.
    const qreal scale = std::max(std::hypot(t.m11(), t.m12()), 0.01) * ratio;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, toImage(target.size(), scale));
    painter.restore();
}

QImage IconImage::toImage(QSizeF size, qreal pixelRatio, std::optional<QColor> tint) const
{
    // Rounds up so a fractional size loses no edge: 15 at a ratio of 1.5 is 22.5, hence 23 pixels.
    // The minimum of 1 keeps the image valid, and a null icon returns it fully transparent.
    const QSize pixels(std::max(1, int(std::ceil(size.width() * pixelRatio))),
                       std::max(1, int(std::ceil(size.height() * pixelRatio))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!m_data)
        return image;
    {
        // The painter works in raw pixels and must end before the ratio is set below; with the
        // ratio set first, its coordinates would be logical and the rectangle too large.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF all(QPointF(0, 0), QSizeF(pixels));
        if (!m_data->raster.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(all, m_data->raster);
        } else {
            for (const auto& layer : m_data->layers) {
                // DestinationOut removes what is already there in proportion to the layer's alpha,
                // so the colour of a knockout layer does not matter.
                p.setCompositionMode(layer.knockout ? QPainter::CompositionMode_DestinationOut
                                                    : QPainter::CompositionMode_SourceOver);
                layer.renderer->render(p, all);
            }
        }
        if (tint) {
            // SourceAtop keeps the alpha already drawn, so the tint colours the icon's pixels and
            // leaves the transparent ones empty.
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            p.fillRect(all, *tint);
        }
    }
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

} // namespace davu
