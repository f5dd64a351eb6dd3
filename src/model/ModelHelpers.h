#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

namespace davu {

// Colour strings stored by annotations: "#RRGGBB", written upper-case, read in either case.
// Components outside 0...1 are clamped rather than formatted into more than two digits.
std::optional<QString> hexString(const QColor& color);
std::optional<QColor> colorFromHex(const QString& text);

// A decimal number typed by the user: either decimal separator, grouping, spaces
// and simple fractions ("3,5", "1.234,5", "1 000", "1/4"). Finite results only.
std::optional<double> parseDecimal(const std::optional<QString>& text);

// Encoded picture bytes of an image; nothing when the image is empty or encoding fails.
std::optional<QByteArray> pngData(const QImage& image);
std::optional<QByteArray> jpegData(const QImage& image, double compressionFactor);

// Options that make a PDF writer protect its output with a password.
struct PasswordWriteOptions {
    std::optional<QString> userPassword;
    std::optional<QString> ownerPassword;
    bool isEmpty() const { return !userPassword && !ownerPassword; }
    bool operator==(const PasswordWriteOptions&) const = default;
};
PasswordWriteOptions passwordWriteOptions(const std::optional<QString>& password);

// Start state of collecting the page text under text-markup quads.
struct QuadTextScanState {
    std::vector<QRectF> quads;
    QString text;
    std::optional<QString> pendingSeparator;
};
QuadTextScanState quadTextScanStart(const std::optional<std::vector<QRectF>>& quads);

// True when the centre of rect lies within one point of one of the rectangles.
bool rectsContainPoint(const std::vector<QRectF>& rects, const QRectF& rect);

// An angle in degrees brought into (-180, 180].
double degreesWithinHalfTurn(double degrees);

} // namespace davu
