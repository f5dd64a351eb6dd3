/*
 * Exercises the compress and zip tools from an input PDF on disk to the published output. A test
 * writes its input under the fixture's temporary root and hands a ToolRun to compressPDFFile or
 * zipPDFFiles. It checks the returned status first, and only then calls publish, which yields the
 * final paths. Refused runs are checked through stagedPaths instead, which must be empty. Some
 * checks lean on qpdf or unzip as an outside judge of the result.
 */
#include "DoctoolsTestSupport.h"

#include "doctools/CompressionEngines.h"
#include "doctools/OutputNaming.h"
#include "pdfedit/PDFCompressor.h"
#include "platform/pdf/base/PdfWriteTally.h"
#include "support/ClearMetadataFixtures.h"
#include "support/DamagedPdf.h"
#include "support/FailingWrites.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cerrno>
#include <cstring>

namespace davu::test {
namespace {

class CompressionEnginesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so files written under this root by
    // one test are not seen by the next.
    TempEnvironment env;

    // Creates missing parent folders first, so a name such as "one/same.pdf" works. An existing
    // file of the same name is truncated. The bytes reach the disk when f closes on return, so the
    // path can be opened at once.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(env.root()).filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A page with a large photo-like image shown small: plenty to gain.
    static QByteArray photoPdf()
    {
        QImage image(1600, 1200, QImage::Format_RGB888);
        // Neighbouring pixels differ in all three channels, so the image does not shrink to almost
        // nothing as a flat colour would.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7 + y) % 256, (x ^ y) % 256, (y * 3) % 256));
        FixturePage page;
        page.image = image;
        // 1600 pixels across 200 points is 1600 / (200 / 72) = 576 pixels per inch, far more than
        // the page shows at this size.
        page.imageRect = QRectF(72, 72, 200, 150);
        return PdfFixtureBuilder().addPage(page).build();
    }
};

TEST_F(CompressionEnginesTest, GainThresholdIsNinetyNinePercent)
{
    // 99% of 10,000,000 is 9,900,000: that size is still accepted, and one byte more is refused.
    EXPECT_TRUE(compressionGainAccepted(10000000, 9900000));
    EXPECT_FALSE(compressionGainAccepted(10000000, 9900001));
    // With an original size of zero there is no ratio to judge, and the result is accepted
    // whatever its size.
    EXPECT_TRUE(compressionGainAccepted(0, 123));
}

TEST_F(CompressionEnginesTest, CompressesPlainAndProtectedInputs)
{
    const QByteArray photo = photoPdf();
    const QString plainPath = write(QStringLiteral("photo.pdf"), photo);
    RecordingRun r;
    ASSERT_TRUE(compressPDFFile(r.run, openPdf(photo), plainPath, "Photo", 0).ok());
    ASSERT_FALSE(r.reports.empty());
    EXPECT_DOUBLE_EQ(r.reports.back(), 1.0);
    auto published = r.run.publish();
    ASSERT_TRUE(published.ok());
    // The separator is an en dash (U+2013), not a hyphen.
    ASSERT_EQ(fileNames(published.value().paths), QStringList{QStringLiteral("Photo \u2013 compressed.pdf")});
    EXPECT_LT(fileSizeAtURL(published.value().paths[0]), fileSizeAtURL(plainPath));
    expectSoundPdf(published.value().paths[0]);

    // An encrypted input goes through its decrypted bytes and is protected again on publishing.
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    options.userPassword = options.ownerPassword = QStringLiteral("pw12");
    const QByteArray locked = openPdf(photo).writeToData(options).value();
    const QString lockedPath = write(QStringLiteral("locked.pdf"), locked);
    PdfDocument doc = openPdfFile(lockedPath, QStringLiteral("pw12"));
    // The run takes its protection from the opened document, so it has to be made after doc;
    // publish then reports the output as reprotected.
    ToolRun run(protectedLike(doc));
    ASSERT_TRUE(compressPDFFile(run, doc, lockedPath, "Locked", 1).ok());
    auto lockedOut = run.publish();
    ASSERT_TRUE(lockedOut.ok());
    ASSERT_EQ(lockedOut.value().paths.size(), 1);
    EXPECT_TRUE(lockedOut.value().reprotected);
    EXPECT_EQ(requiresPassword(lockedOut.value().paths[0]), std::optional<bool>(true));
    expectSoundPdf(lockedOut.value().paths[0], QStringLiteral("pw12"));
}

TEST_F(CompressionEnginesTest, NoGainWritesNothing)
{
    const QByteArray text = labelledPdf(1);
    const QString path = write(QStringLiteral("text.pdf"), text);
    ToolRun run;
    // No gain counts as success: the status is ok and publish succeeds, but with an empty list of
    // paths.
    ASSERT_TRUE(compressPDFFile(run, openPdf(text), path, "Text", 2).ok());
    auto published = run.publish();
    ASSERT_TRUE(published.ok());
    EXPECT_TRUE(published.value().paths.isEmpty());
    EXPECT_TRUE(documentsEntries(env).isEmpty());
}

// A copy short of a page is no compressed copy: a page that cannot be read
// stops the tool with its number, as it stops the page tools.
TEST_F(CompressionEnginesTest, APageThatCannotBeReadStopsIt)
{
    struct Case {
        PdfDamage damage;
        const char* message;
    };
    const Case cases[] = {
        {PdfDamage::pageObjLineFlipped, "Nothing was made: a compressed copy would lose pages of \"Damaged\" that "
                                        "could not be read here, though other programs may read them: Page 1."},
        {PdfDamage::cutAtLastPage, "Nothing was made: a compressed copy would lose pages of \"Damaged\" that could "
                                   "not be read here, though other programs may read them: Page 3."},
    };
    for (const Case& c : cases) {
        const QString path = write(QStringLiteral("Damaged.pdf"), threePagePdf(c.damage));
        auto opened = PdfDocument::openFile(path);
        // The damaged file still opens, so the refusal below comes from compressPDFFile and not
        // from the reader.
        ASSERT_TRUE(opened.ok());
        ToolRun run;
        auto status = compressPDFFile(run, opened.value(), path, "Damaged", 0);
        ASSERT_FALSE(status.ok()) << c.message;
        EXPECT_EQ(status.error().text, QString::fromUtf8(c.message));
        EXPECT_TRUE(run.stagedPaths().isEmpty());
    }
}

TEST_F(CompressionEnginesTest, ZipNamesAndEntries)
{
    struct Case {
        QStringList files;
        QString archive;
        QStringList entries;
    };
    // The archive is named after the first file, plus the number of the others: three files give
    // "report +2.zip". Entries drop their folders, so a second "same.pdf" becomes "same (2).pdf".
    const std::vector<Case> cases{
        {{"report.pdf"}, "report.zip", {"report.pdf"}},
        {{"report.pdf", "a.pdf", "b.pdf"}, "report +2.zip", {"report.pdf", "a.pdf", "b.pdf"}},
        {{"one/same.pdf", "two/same.pdf"}, "same +1.zip", {"same.pdf", "same (2).pdf"}},
    };
    for (const Case& c : cases) {
        // The inputs still go under the fixture's env, because write uses that root; a
        // "report.pdf" from an earlier case is simply overwritten.
        TempEnvironment fresh;
        QStringList paths;
        for (const QString& f : c.files)
            paths.append(write(f, labelledPdf(1, {612, 792}, 0, f)));
        RecordingRun r;
        ASSERT_TRUE(zipPDFFiles(r.run, paths).ok());
        // Zipping reports progress once, at 0.3, before publish is called.
        EXPECT_EQ(r.reports, std::vector<double>{0.3});
        auto published = r.run.publish();
        ASSERT_TRUE(published.ok());
        ASSERT_EQ(fileNames(published.value().paths), QStringList{c.archive});
        const QString zip = published.value().paths[0];
        if (hasTool(QStringLiteral("unzip"))) {
            QByteArray out;
            EXPECT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-t"), zip}, &out), 0) << out.toStdString();
            // -Z1 prints bare entry names, one to a line, so the comparison below covers their
            // order as well as their spelling.
            EXPECT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip}, &out), 0);
            EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts), c.entries);
        }
    }
}

TEST_F(CompressionEnginesTest, ZipFailuresLeaveNoArchive)
{
    ToolRun none;
    auto empty = zipPDFFiles(none, {});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().text, QStringLiteral("Could not open this PDF file."));

    const QString kept = write(QStringLiteral("kept.pdf"), labelledPdf(1));
    const QString gone = write(QStringLiteral("gone.pdf"), labelledPdf(1));
    // Written and then removed, so the path is well formed but has no file behind it. One missing
    // input fails the whole archive, even though the other is readable.
    QFile::remove(gone);
    ToolRun run;
    auto failed = zipPDFFiles(run, {kept, gone});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind, ToolEngineError::Kind::platform);
    EXPECT_TRUE(run.stagedPaths().isEmpty());
    EXPECT_TRUE(documentsEntries(env).isEmpty());
}

} // namespace
} // namespace davu::test

namespace davu::test {

// The copy is the compressor's own file, byte for byte: one classic
// cross-reference table, every object under its own number, nothing written
// again into object streams. Files of either layout give such a copy, put
// in its file by the write path (a packed file is first written classic for
// the compressor to read); and a disk that fills as it is written stops
// the tool, naming why, with nothing left.
TEST_F(CompressionEnginesTest, TheCopyIsTheCompressorsOwnFile)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const QByteArray photo = photoPdf();
    const QString classicPath = write(QStringLiteral("classic.pdf"), photo);
    const QString packedPath = QDir(env.root()).filePath(QStringLiteral("packed.pdf"));
    ASSERT_EQ(
        runProgram(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), classicPath, packedPath}), 0);
    struct Case {
        const char* name;
        QString path;
        // Empty for the packed file: the compressor reads a rewritten form of it, so the file's
        // own bytes would give no fair comparison.
        std::optional<QByteArray> compressorInput; // the file itself, when the compressor reads it
    };
    for (const Case& c : {Case{"classic table", classicPath, photo}, Case{"object streams", packedPath, {}}}) {
        SCOPED_TRACE(c.name);
        const PdfDocument document = openPdfFile(c.path);
        {
            ToolRun full;
            // The inner block confines the write fault to this first attempt; the run after it
            // needs a working disk.
            FailingWrites disk(FailingWrites::at({WriteFaults::Step::write}, ENOSPC));
            const ToolStatus refused = compressPDFFile(full, document, c.path, "Photo", 0);
            ASSERT_FALSE(refused.ok());
            EXPECT_EQ(refused.error(), ToolEngineError::platform(QString::fromLocal8Bit(std::strerror(ENOSPC))));
            EXPECT_TRUE(full.stagedPaths().isEmpty());
        }
        ToolRun run;
        // The tally is a running count, so only differences mean anything. Both readings enclose
        // compressPDFFile alone, which keeps publish out of them.
        const PdfWriteTally before = pdfWriteTally();
        ASSERT_TRUE(compressPDFFile(run, document, c.path, "Photo", 0).ok());
        const PdfWriteTally after = pdfWriteTally();
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        ASSERT_EQ(published.value().paths.size(), 1);
        QFile file(published.value().paths.front());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray out = file.readAll();
        // The classic file costs one written document, the copy itself. The packed one costs two:
        // its classic rewrite and then the copy.
        EXPECT_EQ(after.documents - before.documents, c.compressorInput ? 1 : 2);
        // For the packed file the byte count would include the rewrite too, so it equals the
        // output size only in the classic case.
        if (c.compressorInput)
            EXPECT_EQ(after.bytes - before.bytes, out.size());
        if (c.compressorInput) {
            // Calls the compressor directly with the settings that level 0 must match; if the two
            // drift apart, the byte comparison fails.
            const CompressionResult compressed = compressPDFData(*c.compressorInput, 72, 0.5);
            ASSERT_TRUE(compressed.ok());
            EXPECT_TRUE(out == compressed.value().data) << "the compressor's bytes, unchanged";
        }
        EXPECT_FALSE(out.contains("/ObjStm"));
        EXPECT_FALSE(out.contains("/XRef"));
        // The leading newline keeps "startxref" from matching, since there a "t" comes before
        // "xref".
        EXPECT_EQ(out.count("\nxref\n"), 1);
        // A second startxref would mean that an update had been appended to the compressor's file.
        EXPECT_EQ(out.count("startxref"), 1);
        EXPECT_LT(out.size(), fileSizeAtURL(c.path));
        expectSoundPdf(published.value().paths.front());
    }
}

// The compressor's copy of a protected file whose metadata is kept in clear:
// when it gains, its XMP is still the packet the input holds.
TEST_F(CompressionEnginesTest, MetadataKeptInClearStaysReadable)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    for (const ClearMetadataFixture& fixture : clearMetadataFixtures) {
        SCOPED_TRACE(fixture.name);
        const QString path = QStringLiteral(DAVU_SOURCE_DIR "/tests/support/protected/") + QLatin1String(fixture.file);
        const std::optional<QByteArray> packet = xmpAsQpdfReads(path, clearMetadataPassword);
        // Without this check, a packet that could not be read from either file would compare equal
        // below and pass.
        ASSERT_TRUE(packet && packet->startsWith("<?xpacket"));
        PdfDocument doc = openPdfFile(path, clearMetadataPassword);
        ToolRun run(protectedLike(doc));
        ASSERT_TRUE(compressPDFFile(run, doc, path, "Rich", 0).ok());
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        // With no gain there are no paths and the loop checks nothing, which is a valid outcome
        // here.
        for (const QString& out : published.value().paths)
            EXPECT_EQ(xmpAsQpdfReads(out, clearMetadataPassword), packet);
    }
}

} // namespace davu::test
