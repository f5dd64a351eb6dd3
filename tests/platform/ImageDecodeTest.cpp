/*
 * Feeds the image decoder fixtures assembled in memory and judges the result by its size and a few
 * pixels, since lossy codecs do not give exact colours back. JPEGs are saved by Qt, with an EXIF
 * segment spliced in where orientation matters; the PNG is put together chunk by chunk, and the
 * HEIC is encoded with libheif. A refusal is read as a null image. The HEIC test needs an HEVC
 * encoder, so its helper returns empty bytes where there is none and the test checks for that
 * before it decodes.
 */
#include "platform/image/ImageDecode.h"
#include "support/ExternalTools.h"

#include <QBuffer>
#include <QtEndian>

#include <libheif/heif.h>
#include <zlib.h>

#include <gtest/gtest.h>

using namespace davu;

namespace {

QByteArray jpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// A JPEG whose EXIF orientation tag says how it is to be shown.
QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation)
{
    // The explicit lengths here and below keep the embedded zero bytes, at which the plain
    // constructor would stop. MM makes the numbers big-endian, and 8 is the offset of the
    // directory right after this header.
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2);                 // one entry
    tiff += QByteArray("\x01\x12\x00\x03", 4);         // Orientation, SHORT
    tiff += QByteArray("\x00\x00\x00\x01", 4);         // count 1
    // A SHORT sits at the front of the four-byte value field, so 6 becomes 00 06 and two bytes of
    // padding.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The segment length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
    const quint16 length = quint16(payload.size() + 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    // The checksum covers type and data but not the length.
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
                          crc.data());
    return out + crc;
}

// A PNG that claims width × height pixels and holds no image data.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IEND", {});
}

QByteArray heicBytes(const QImage& source)
{
    if (!heif_have_encoder_for_format(heif_compression_HEVC))
        return {};
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    heif_context* context = heif_context_alloc();
    heif_image* image = nullptr;
    heif_image_create(rgba.width(), rgba.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGBA, &image);
    heif_image_add_plane(image, heif_channel_interleaved, rgba.width(), rgba.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Rows are copied one by one because libheif chooses the stride, which may exceed four bytes
    // per pixel times the width.
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(plane + y * stride, rgba.constScanLine(y), size_t(rgba.width()) * 4);
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    heif_encoder_release(encoder);
    heif_image_release(image);
    QByteArray out;
    heif_writer writer;
    writer.writer_api_version = 1;
    // A lambda without captures converts to the C function pointer libheif wants, so the target
    // array travels as userdata.
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    heif_context_write(context, &writer, &out);
    heif_context_free(context);
    return out;
}

} // namespace

TEST(ImageDecode, ExifOrientationIsApplied)
{
    QImage source(40, 20, QImage::Format_RGB32);
    source.fill(Qt::blue);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            source.setPixelColor(x, y, Qt::red);
    const QImage upright = ImageDecode::readData(jpegBytes(source));
    EXPECT_EQ(upright.size(), QSize(40, 20));
    // 6: turn 90 degrees clockwise to show; the red left half ends at the top.
    const QImage turned = ImageDecode::readData(withExifOrientation(jpegBytes(source), 6));
    // The turn takes (x, y) to (19 - y, x), so the sample at (10, 5) comes from column 5 in the
    // red half and (10, 35) from column 35 in the blue one.
    ASSERT_EQ(turned.size(), QSize(20, 40));
    EXPECT_GT(turned.pixelColor(10, 5).red(), 200);
    EXPECT_GT(turned.pixelColor(10, 35).blue(), 200);
}

TEST(ImageDecode, LongSideIsCappedAndNeverEnlarged)
{
    QImage source(3000, 1000, QImage::Format_RGB32);
    source.fill(Qt::gray);
    const QByteArray jpeg = jpegBytes(source);
    struct Case {
        int max;
        QSize size;
    };
    // A cap of 2400 scales 3000 × 1000 by 0.8; 6000 is above the long side and 0 sets no cap, so
    // both keep the size.
    for (const Case c : {Case{2400, QSize(2400, 800)}, Case{6000, QSize(3000, 1000)}, Case{0, QSize(3000, 1000)}})
        EXPECT_EQ(ImageDecode::readData(jpeg, {c.max}).size(), c.size) << c.max;
}

TEST(ImageDecode, HugeOrBrokenInputIsRefused)
{
    // 20000 × 20000 is over the pixel cap: refused from the header alone.
    EXPECT_TRUE(ImageDecode::readData(pngHeaderOnly(20000, 20000), {2400}).isNull());
    EXPECT_TRUE(ImageDecode::readData(QByteArray("not an image")).isNull());
    EXPECT_TRUE(ImageDecode::readData({}).isNull());
    // A HEIF container signature followed by rubbish.
    EXPECT_TRUE(ImageDecode::readData(QByteArray("\0\0\0\x18" "ftypheic", 12) + QByteArray(200, 'x')).isNull());
    EXPECT_TRUE(ImageDecode::readFile(QStringLiteral("/nonexistent/file.png")).isNull());
}

TEST(ImageDecode, HeifIsRecognisedByItsBrand)
{
    struct Case {
        QByteArray head;
        bool heif;
    };
    // The literals are split after \x18 because the f that follows is a hex digit and would be
    // read into the escape. The brand fills bytes 8 to 11, so the last case is too short to have
    // one.
    const Case cases[] = {
        {QByteArray("\0\0\0\x18" "ftypheic", 12), true},
        {QByteArray("\0\0\0\x18" "ftypmif1", 12), true},
        {QByteArray("\0\0\0\x18" "ftypisom", 12), false}, // an MP4 video
        {QByteArray("\x89PNG\r\n\x1A\n\0\0\0\0", 12), false},
        {QByteArray("ftyp"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageDecode::looksLikeHeif(c.head), c.heif) << c.head.toHex().toStdString();
}

TEST(ImageDecode, HeicPhotosDecode)
{
    QImage source(64, 32, QImage::Format_RGB32);
    source.fill(Qt::white);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            source.setPixelColor(x, y, Qt::red);
    const QByteArray heic = heicBytes(source);
    DAVU_REQUIRE_SETUP(!heic.isEmpty(), "an HEVC encoder in libheif to make the fixture");
    const QImage image = ImageDecode::readData(heic, {48});
    // Capping 64 at 48 scales by 0.75 and moves the colour edge from column 32 to 24, well away
    // from both samples.
    ASSERT_EQ(image.size(), QSize(48, 24));
    // White is high in red as well, so it is green that tells the halves apart.
    EXPECT_GT(image.pixelColor(8, 12).red(), 200);
    EXPECT_LT(image.pixelColor(8, 12).green(), 60);
    EXPECT_GT(image.pixelColor(40, 12).green(), 200);
}
