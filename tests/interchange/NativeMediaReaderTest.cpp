#include <gtest/gtest.h>

#include "ImportFixtures.h"
#include "interchange/NativeMediaReader.h"

using namespace davu;
using namespace davu::test;

// Attached files and sounds are read through the document's object access:
// inline file specifications, any stream filter; what cannot be read (an
// external file, a missing stream) is left in the document.
TEST(NativeMediaReader, ReadsFilesAndSoundsAsAnyReaderSeesThem)
{
    const QByteArray hex = QByteArray("hex bytes").toHex() + ">";
    const QByteArray samples(400, '\x10');
    const QList<QByteArray> annots{
        annot("FileAttachment", "10 10 30 30",
              "/Contents (inline spec) /FS << /Type /Filespec /UF (../../etc/passwd) /EF << /F 9 0 R >> >>"),
        annot("FileAttachment", "40 10 60 30", "/FS 10 0 R"),
        annot("FileAttachment", "70 10 90 30", "/FS (outside.txt)"),
        annot("Sound", "100 10 120 30", "/Sound 11 0 R /C [0 0 1]"),
        annot("Sound", "130 10 150 30", "/Sound 12 0 R"),
    };
    const QList<QByteArray> extra{
        rawStream(hex, "/Type /EmbeddedFile /Filter /ASCIIHexDecode"),     // 9
        "<< /Type /Filespec /F (plain.txt) /EF << /F 13 0 R >> >>",        // 10
        rawStream(samples, "/Type /Sound /R 8000 /C 1 /B 8 /E /Signed"),  // 11
        "<< /Type /Sound /R 8000 >>",                                      // 12: not a stream
        rawStream("plain bytes", "/Type /EmbeddedFile"),                   // 13
    };
    const PdfDocument doc = openPdf(annotatedPdf(annots, extra));
    ASSERT_FALSE(doc.isNull());
    const NativeMediaReader::Media media = NativeMediaReader::read(doc);

    ASSERT_EQ(media.files.size(), 2u);
    EXPECT_EQ(media.files[0].recovered.bytes, QByteArray("hex bytes"));
    // A name from the file is one bare name, never a path.
    EXPECT_FALSE(media.files[0].recovered.displayName.contains(QLatin1Char('/')));
    EXPECT_EQ(media.files[0].recovered.rect, QRectF(10, 10, 20, 20));
    EXPECT_EQ(media.files[1].recovered.bytes, QByteArray("plain bytes"));
    EXPECT_EQ(media.files[1].recovered.displayName, QStringLiteral("plain.txt"));
    EXPECT_EQ(media.files[1].source, doc.page(0).annotations().at(1));

    ASSERT_EQ(media.sounds.size(), 1u);
    const auto& sound = media.sounds[0].recovered;
    EXPECT_EQ(sound.ext, QStringLiteral("wav"));
    EXPECT_TRUE(sound.audioBytes.startsWith("RIFF"));
    EXPECT_NEAR(sound.duration, 400.0 / 8000, 1e-9);
    EXPECT_EQ(sound.colorHex, QStringLiteral("#0000FF"));
}
