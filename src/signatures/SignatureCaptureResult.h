#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <variant>
#include <vector>

namespace davu {

// What the signature sheet hands to its opener.
struct SignatureCaptureResult {
    // Strokes from the pad in its top-down coordinates (points), one full
    // width per point; bounds is the box of all points (widths not included).
    struct Draw {
        std::vector<std::vector<QPointF>> strokes;
        std::vector<std::vector<double>> pointWidths;
        QRectF bounds;
        QString inkHex;
        bool operator==(const Draw&) const = default;
    };
    // The trimmed name (never empty) and a handwriting font id.
    struct Text {
        QString text;
        QString fontId;
        QString inkHex;
        bool operator==(const Text&) const = default;
    };
    // The cleaned, trimmed image (one point per pixel), or a saved file's image.
    struct Image {
        QImage image;
        bool operator==(const Image&) const = default;
    };

    std::variant<Draw, Text, Image> value;

    const Draw* draw() const { return std::get_if<Draw>(&value); }
    const Text* text() const { return std::get_if<Text>(&value); }
    const Image* image() const { return std::get_if<Image>(&value); }
};

} // namespace davu
