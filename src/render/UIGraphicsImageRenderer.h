#pragma once

#include <QImage>
#include <QSizeF>
#include <functional>

class QPainter;

namespace davu {

// Offscreen drawing into a premultiplied RGBA bitmap of size × scale pixels
// (halves rounded away from zero, at least 1 × 1). The action draws in
// points with the origin at the top left and y growing downwards; one point
// is one logical pixel for fonts. A bitmap that cannot be made gives a null
// image (the caller still knows the requested point size).
class UIGraphicsImageRenderer {
public:
    UIGraphicsImageRenderer(QSizeF size, qreal scale) : m_size(size), m_scale(scale) {}

    QSizeF size() const { return m_size; }
    qreal scale() const { return m_scale; }

    // The result carries scale as its device pixel ratio.
    QImage image(const std::function<void(QPainter&)>& actions) const;

    // Pixel dimensions for a point size at a scale.
    static QSize pixelSize(QSizeF size, qreal scale);

private:
    QSizeF m_size;
    qreal m_scale;
};

// A plain copy of image in one colour, keeping the image's transparency.
QImage tintedImage(const QImage& image, const QColor& colour);

} // namespace davu
