#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

namespace davu {

// Turns a photo or scan of a signature or stamp into a clean image for a PDF
// page: bounded loading, quarter turns, crop, downscale, separation of the ink
// from the paper (the paper becomes transparent; the ink keeps its colours or
// takes the ink colour) and trimming to the ink. Pure functions on bitmaps,
// callable from any thread. Bitmaps are premultiplied RGBA, 8 bits a channel
// (QImage::Format_RGBA8888_Premultiplied); one pixel is one point.
class SignatureImageProcessor {
public:
    SignatureImageProcessor() = delete;

    struct Options {
        // Part of the turned image to keep, as fractions (x from the left, y from the top).
        QRectF crop = unitCrop();
        // Clockwise quarter turns before cropping, modulo 4.
        int quarterTurns = 0;
        bool removeBackground = true;
        // How much faint ink goes with the paper: 0...1.
        double strength = 0.6;
        // None keeps the colours; otherwise every kept pixel takes this colour.
        std::optional<QString> inkHex;
        bool operator==(const Options&) const = default;
        static QRectF unitCrop() { return QRectF(0, 0, 1, 1); }
    };

    enum class Issue { tooSmall, backgroundNotSeparated };

    struct Result {
        QImage image; // null: no image
        std::optional<Issue> issue;
    };

    // Longest side, in pixels, of a loaded picture and of the cleaning work.
    static constexpr int maxLoadPixels = 2400;
    static constexpr int maxWorkPixels = 1200;
    static constexpr int minLongSide = 300;

    // An image file (its first page for a PDF), orientation applied, long side
    // at most 2400 pixels, never enlarged. Null on failure.
    static QImage load(const QString& path);
    // The first page of a PDF drawn on white, upright, long side exactly 2400.
    static QImage renderFirstPDFPage(const QString& path);
    // Pasted or dropped image data as a bitmap, long side at most 2400, its
    // transparency kept. Null for an empty image.
    static QImage bitmap(const QImage& image);
    // Turned clockwise by turns quarter turns (the two low bits count).
    static QImage rotate(const QImage& image, int quarterTurns);
    static Result process(const QImage& source, const Options& options, bool trim);

    static std::array<double, 3> rgb255(const QColor& color);
    // The first bin at which the running count reaches fraction × count.
    static int percentile(const std::array<qint64, 256>& histogram, qint64 count, double fraction);
    // Cropped to the pixels with alpha 9 or more plus a 2-pixel margin; null without ink.
    static QImage trimToInk(const QImage& bitmap);
};

} // namespace davu
