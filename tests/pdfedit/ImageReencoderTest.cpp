/*
 * Checks the steps by which an image stream is judged and re-encoded: reading its colour space and
 * filter, inflating, undoing PNG predictors, decoding JPEG, and finally the whole of
 * reencodeImageStream. Dictionaries and values are not built by hand but written as PDF text into
 * the catalog of a tiny file and parsed by PDFRawFile, so the code under test sees what a real
 * file would give it. Most checks are about refusal: input that does not fit its description has
 * to come back as an empty optional or a null image.
 */
#include "pdfedit/ImageReencoder.h"
#include "pdfraw/FlateEncoder.h"
#include "pdfraw/PDFRawFile.h"

#include "support/RawObjectsPdf.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace davu {
namespace {

// Object 1 is the catalog with the extra entries, 2 an ICC profile stream
// with /N 3, 3 one with /N 4.
PDFRawFile fileWith(const QByteArray& catalogEntries = {})
{
    // The page tree in objects 4 and 5 completes the document. The order of the bodies sets the
    // object numbers, and the colour space cases refer to 2 and 3 by number.
    auto r = PDFRawFile::parse(test::rawObjectsPdf(
        {"<< /Type /Catalog /Pages 4 0 R " + catalogEntries + " >>", test::rawStream("x", "/N 3"),
         test::rawStream("x", "/N 4"), "<< /Type /Pages /Kids [5 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 10 10] >>"}));
    EXPECT_TRUE(r.ok());
    return r.value();
}

PDFRawFile emptyFile()
{
    return fileWith();
}

PDFRawDictionary catalogOf(const QByteArray& entries)
{
    return fileWith(entries).object(1).value()->dictionary();
}

// Places the text under /V in a catalog so that the parser builds the value. If the key is not
// found afterwards, a default object is returned.
PDFRawObject parseValue(const QByteArray& text)
{
    const PDFRawDictionary catalog = catalogOf("/V " + text);
    const auto it = catalog.find("V");
    return it == catalog.end() ? PDFRawObject() : it->second;
}

TEST(ImageReencoder, ComponentCountsAndFilterKinds)
{
    const PDFRawFile file = emptyFile();
    // Only one or three components give a count. [/ICCBased 2 0 R] has to be followed to its
    // stream to find /N 3, and object 3 with /N 4 is turned down just as /DeviceCMYK is.
    const QList<std::pair<QByteArray, std::optional<int>>> spaces{
        {"/DeviceRGB", 3}, {"/RGB", 3}, {"/DeviceGray", 1}, {"/G", 1}, {"[/CalRGB << >>]", 3},
        {"[/CalGray << >>]", 1}, {"[/ICCBased 2 0 R]", 3}, {"[/ICCBased 3 0 R]", std::nullopt},
        {"/DeviceCMYK", std::nullopt}, {"[/Indexed /DeviceRGB 1 <000000FFFFFF>]", std::nullopt}, {"[/Lab << >>]", std::nullopt},
    };
    for (const auto& [text, expected] : spaces) {
        const PDFRawObject cs = parseValue(text);
        EXPECT_EQ(ImageReencoder::imageComponentCount(&cs, file), expected) << text.constData();
    }
    EXPECT_EQ(ImageReencoder::imageComponentCount(nullptr, file), std::nullopt);

    // An array of one name counts as that name. A chain of two is other even if it ends in
    // DCTDecode, and so is any entry that is not a name.
    const QList<std::pair<QByteArray, ImageFilterKind>> filters{
        {"", ImageFilterKind::none}, {"/Filter null", ImageFilterKind::none}, {"/Filter []", ImageFilterKind::none},
        {"/Filter /Fl", ImageFilterKind::flate}, {"/Filter [/FlateDecode]", ImageFilterKind::flate},
        {"/Filter /DCT", ImageFilterKind::dct}, {"/Filter [/FlateDecode /DCTDecode]", ImageFilterKind::other},
        {"/Filter /LZWDecode", ImageFilterKind::other}, {"/Filter 5", ImageFilterKind::other},
        {"/Filter [/DCTDecode 5]", ImageFilterKind::other},
    };
    for (const auto& [entries, kind] : filters) {
        EXPECT_EQ(ImageReencoder::imageFilterKind(catalogOf(entries), file), kind)
            << entries.constData();
    }
}

TEST(ImageReencoder, ZlibInflateTakesExactlyTheExpectedSize)
{
    // Eight bytes repeated 64 times make 512, so asking for 511 or 513 must fail although the
    // stream itself is sound.
    const QByteArray plain = QByteArray("abcdefgh").repeated(64);
    const QByteArray z = zlibCompress(plain).value();
    EXPECT_EQ(ImageReencoder::zlibInflate(z, plain.size()), std::optional<QByteArray>(plain));
    EXPECT_FALSE(ImageReencoder::zlibInflate(z, plain.size() - 1));
    EXPECT_FALSE(ImageReencoder::zlibInflate(z, plain.size() + 1));
    QByteArray presetDictionary = z;
    presetDictionary[1] = char(0xBB); // 0x78BB: valid check, dictionary flag set
    EXPECT_FALSE(ImageReencoder::zlibInflate(presetDictionary, plain.size()));
    QByteArray badCheck = z;
    // A zlib header read as a big-endian number must be divisible by 31. 0x789D is 30877, one more
    // than 31 × 996, so the check fails.
    badCheck[1] = char(0x9D);
    EXPECT_FALSE(ImageReencoder::zlibInflate(badCheck, plain.size()));
    // A hostile size is refused before anything is allocated.
    EXPECT_FALSE(ImageReencoder::zlibInflate(z, int64_t(1) << 40));
    // Six bytes are the two of the header and four more, which end before the compressed stream
    // does.
    EXPECT_FALSE(ImageReencoder::zlibInflate(z.left(6), 1));
}

TEST(ImageReencoder, PngPredictorRows)
{
    // Two rows of two RGB pixels... with one byte per pixel for clarity.
    struct Case {
        char type;
        QByteArray row2;     // second row as stored (after the type byte)
        QByteArray expected; // second row decoded; the first row is None: 10 20 30
    };
    const QByteArray first("\x0A\x14\x1E", 3);
    // Type 3 adds the rounded-down mean of left and above: 1 + 10 / 2 = 6, 2 + (6 + 20) / 2 = 15,
    // 3 + (15 + 30) / 2 = 25, or 06 0F 19. For type 4 the byte above is the nearest predictor in
    // all three columns, which is why its result equals that of type 2. In the last case 255 + 10
    // wraps to 9.
    const QList<Case> cases{
        {0, QByteArray("\x01\x02\x03", 3), QByteArray("\x01\x02\x03", 3)},
        {1, QByteArray("\x01\x02\x03", 3), QByteArray("\x01\x03\x06", 3)},
        {2, QByteArray("\x01\x02\x03", 3), QByteArray("\x0B\x16\x21", 3)},
        {3, QByteArray("\x01\x02\x03", 3), QByteArray("\x06\x0F\x19", 3)},
        {4, QByteArray("\x01\x02\x03", 3), QByteArray("\x0B\x16\x21", 3)},
        {2, QByteArray("\xFF\xFF\xFF", 3), QByteArray("\x09\x13\x1D", 3)}, // modulo 256
    };
    for (const Case& c : cases) {
        const QByteArray rows = QByteArray(1, 0) + first + QByteArray(1, c.type) + c.row2;
        const auto out = ImageReencoder::undoPNGPredictor(rows, 2, 3, 1);
        ASSERT_TRUE(out) << int(c.type);
        // The decoded rows have no type bytes, so the second row starts at 3, not at 4.
        EXPECT_EQ(out->mid(3), c.expected) << int(c.type);
    }
    // PNG defines row types 0 to 4; a 5 must fail the whole call.
    EXPECT_FALSE(ImageReencoder::undoPNGPredictor(QByteArray(1, 5) + first, 1, 3, 1));
    EXPECT_FALSE(ImageReencoder::undoPNGPredictor(QByteArray(1, 0) + first, 2, 3, 1)); // a row short
}

// The buffer writes straight into the returned array. A Grayscale8 image gives a JPEG with one
// component, an RGB32 image one with three, which the next test relies on.
QByteArray jpegOf(const QImage& image)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, "jpeg").write(image);
    return out;
}

TEST(ImageReencoder, JpegSourcesMustMatchTheirDictionary)
{
    QImage rgb(64, 48, QImage::Format_RGB32);
    rgb.fill(QColor(200, 30, 30));
    const QByteArray jpeg = jpegOf(rgb);
    EXPECT_FALSE(ImageReencoder::decodeDCTImage(jpeg, 64, 48, 3, 0, true).isNull());
    // With 32 in place of 0 the picture comes back at half size, 64 by 48 becoming 32 by 24, while
    // the width and height passed in are still those of the full image.
    EXPECT_EQ(ImageReencoder::decodeDCTImage(jpeg, 64, 48, 3, 32, false).size(), QSize(32, 24));
    EXPECT_TRUE(ImageReencoder::decodeDCTImage(jpeg, 65, 48, 3, 0, true).isNull()); // other size
    EXPECT_TRUE(ImageReencoder::decodeDCTImage(jpeg, 64, 48, 1, 0, true).isNull()); // other colour model
    QImage gray(64, 48, QImage::Format_Grayscale8);
    gray.fill(128);
    EXPECT_FALSE(ImageReencoder::decodeDCTImage(jpegOf(gray), 64, 48, 1, 0, true).isNull());
    const auto info = ImageReencoder::jpegInfo(jpeg);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->components, 3);
    EXPECT_EQ(info->width, 64);
}

TEST(ImageReencoder, IneligibleImagesGiveNothing)
{
    const PDFRawFile file = emptyFile();
    const QByteArray samples(300 * 300 * 3, '\x40');
    // Turns the catalog into an image dictionary by taking out its own two entries. A size of 300
    // by 300, matching the samples, is added unless the entries bring their own.
    auto dictOf = [](const QByteArray& entries) {
        PDFRawDictionary d = catalogOf(entries.contains("/Width") ? entries : "/Width 300 /Height 300 " + entries);
        d.erase("Type");
        d.erase("Pages");
        return d;
    };
    const QByteArray ok = "/BitsPerComponent 8 /ColorSpace /DeviceRGB";
    // The plain RGB image has to be accepted first, or the refusals below would prove nothing.
    // 101.82 is the diagonal in points of a 72 by 72 point square.
    ASSERT_TRUE(ImageReencoder::reencodeImageStream(dictOf(ok), samples, file, 101.82, 110, 0.65));
    for (const QByteArray& entries :
         {QByteArray("/BitsPerComponent 16 /ColorSpace /DeviceRGB"), QByteArray("/BitsPerComponent 8 /ColorSpace /DeviceCMYK"),
          ok + " /ImageMask true", ok + " /Decode [1 0 1 0 1 0]", ok + " /Mask [0 10 0 10 0 10]", ok + " /SMaskInData 1",
          ok + " /Filter /FlateDecode /DecodeParms << /Predictor 2 >>", ok + " /Filter [/FlateDecode /DCTDecode]"}) {
        EXPECT_FALSE(ImageReencoder::reencodeImageStream(dictOf(entries), samples, file, 101.82, 110, 0.65))
            << entries.constData();
    }
    // Too small to bother, and too large a size for the data it has.
    EXPECT_FALSE(ImageReencoder::reencodeImageStream(dictOf(ok), samples.left(4000), file, 101.82, 110, 0.65));
    // This size would need 100000 × 100000 × 3 bytes, 30 thousand million, while the stream
    // inflates to 270000.
    EXPECT_FALSE(ImageReencoder::reencodeImageStream(dictOf("/Width 100000 /Height 100000 " + ok + " /Filter /FlateDecode"),
                                                     zlibCompress(samples).value(), file, 101.82, 110, 0.65));
}

} // namespace
} // namespace davu
