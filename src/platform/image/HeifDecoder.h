#pragma once

#include <QByteArray>
#include <QImage>

namespace davu {

// What the HEIF module implements (libheif, loaded the first time a HEIC or
// HEIF picture is read).
class HeifDecoder {
public:
    static constexpr const char* module = "davu_heif";
    static constexpr const char* entry = "davuHeifDecoder";

    virtual ~HeifDecoder() = default;
    // The primary picture with its rotation and mirror applied, at its
    // stored size; null when it cannot be read or holds more than
    // maxPixels pixels (checked before any pixel is decoded).
    virtual QImage decode(const QByteArray& bytes, qint64 maxPixels) = 0;
};

} // namespace davu
