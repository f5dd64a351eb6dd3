// Pictures written by the thousand go through a writer of their own: read
// back, each must give the pixels Qt's own PNG writer gives, whatever the
// picture's format, size and transparency.
#include "platform/core/QuickPng.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <functional>

#include <gtest/gtest.h>

using namespace davu;

namespace {

QImage readBackPng(const QByteArray& png)
{
    return QImage::fromData(png, "png").convertToFormat(QImage::Format_ARGB32);
}

QByteArray writtenByQt(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Every pixel a different colour, the transparency running across it, some
// of it wholly clear: the rounding of straight alpha shows.
QImage patterned(int width, int height, QImage::Format format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 37 + y) & 255, (y * 53) & 255, (x * y) & 255, x % 7 == 0 ? 0 : (x * 11 + y * 3) & 255));
    return image.convertToFormat(format);
}

struct QuickPngCase {
    const char* label;
    std::function<QImage()> image;
};

} // namespace

TEST(QuickPng, ReadsBackAsQtsOwnWriter)
{
    const QuickPngCase cases[] = {
        {"one clear pixel", [] {
             QImage one(1, 1, QImage::Format_RGBA8888_Premultiplied);
             one.fill(Qt::transparent);
             return one;
         }},
        {"a drawing's format, more rows than a strip, odd width",
         [] { return patterned(37, 75, QImage::Format_RGBA8888_Premultiplied); }},
        {"premultiplied ARGB", [] { return patterned(20, 33, QImage::Format_ARGB32_Premultiplied); }},
        {"straight RGBA", [] { return patterned(19, 5, QImage::Format_RGBA8888); }},
        {"opaque", [] { return patterned(16, 40, QImage::Format_RGB32); }},
        {"grey", [] { return patterned(9, 9, QImage::Format_Grayscale8); }},
        {"a part of a larger picture (rows longer than the part)",
         [] { return patterned(64, 64, QImage::Format_RGBA8888_Premultiplied).copy(3, 5, 29, 40); }},
    };
    for (const QuickPngCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QImage image = c.image();
        const QByteArray png = QuickPng::encode(image);
        ASSERT_FALSE(png.isEmpty());
        const QImage ours = readBackPng(png);
        ASSERT_FALSE(ours.isNull());
        EXPECT_TRUE(ours == readBackPng(writtenByQt(image)));
    }
}

TEST(QuickPng, NothingForANullPicture)
{
    EXPECT_TRUE(QuickPng::encode(QImage()).isEmpty());
}
