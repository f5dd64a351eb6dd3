#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace davu::ImageDecode {

// Pictures larger than this (width × height as stored) are refused before any
// pixel is decoded, so a hostile header cannot make us allocate gigabytes.
constexpr qint64 maxSourcePixels = 200LL * 1000 * 1000;

struct Options {
    // The long side of the result is at most this many pixels; pictures are
    // never enlarged. 0 keeps the stored size.
    int maxPixelSize = 0;
};

// Reads an image file (PNG, JPEG, GIF, BMP, TIFF and WebP when Qt has readers
// for them, HEIC and HEIF through libheif) with its orientation applied (EXIF
// for JPEG and TIFF, the rotation and mirror items of HEIF). Null on any
// failure: unreadable, unknown format, or more than maxSourcePixels.
QImage readFile(const QString& path, const Options& options = {});

// The same for bytes held in memory.
QImage readData(const QByteArray& bytes, const Options& options = {});

// Whether bytes start like a HEIF container (HEIC, HEIF, AVIF brands).
bool looksLikeHeif(const QByteArray& head);

} // namespace davu::ImageDecode
