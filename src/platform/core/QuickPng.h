#pragma once
// A PNG written for speed: pictures made by the thousand, read back by any
// PNG reader (Qt's among them) as the same pixels as Qt's own writer gives.
// Qt's writer lets libpng try every filter on every row, which cost as much
// as the compression itself; here each row takes one cheap filter, and zlib
// looks for runs only.
#include <QByteArray>

class QImage;

namespace davu {

class QuickPng {
public:
    // The PNG of `image` (8-bit RGBA, straight alpha); empty for a null
    // image or when zlib fails.
    static QByteArray encode(const QImage& image);
};

} // namespace davu
