#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

class QPainter;

namespace davu {

// An icon image as the views use it: a logical size, a template flag (drawn in
// one colour that the view may tint) and a drawing that scales to any target
// rectangle. Vector icons stay sharp at every size and pixel ratio. A null
// image draws nothing.
class IconImage {
public:
    // How the shapes of a vector icon are drawn.
    enum class ShapeMode { plain, fill, knockout };

    IconImage() = default;
    static IconImage fromSvg(const QByteArray& svg, QSizeF size, bool isTemplate,
                             ShapeMode mode = ShapeMode::plain, qreal strokeWidth = 2.0,
                             QColor colour = Qt::black);
    static IconImage fromImage(const QImage& image, bool isTemplate = false);

    bool isNull() const { return !m_data; }
    explicit operator bool() const { return !isNull(); }
    QSizeF size() const { return m_size; }
    bool isTemplate() const { return m_template; }
    QString accessibilityDescription() const { return m_description; }

    // The same drawing with another logical size or flags.
    IconImage withSize(QSizeF size) const;
    IconImage withTemplate(bool isTemplate) const;
    IconImage withAccessibilityDescription(const QString& text) const;

    // Draws the icon stretched into target (source-over, full opacity).
    void draw(QPainter& painter, const QRectF& target) const;
    // The icon rendered at size × pixelRatio, optionally with every pixel in
    // tint (its transparency kept).
    QImage toImage(QSizeF size, qreal pixelRatio, std::optional<QColor> tint = std::nullopt) const;

    // Two images are the same when they share one drawing and flags.
    bool operator==(const IconImage& other) const
    {
        return m_data == other.m_data && m_size == other.m_size && m_template == other.m_template;
    }

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
    QSizeF m_size;
    bool m_template = false;
    QString m_description;
};

} // namespace davu
