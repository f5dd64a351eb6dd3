/*
 * Builds small PDFs, opens them from memory or disk, and checks what the document and its pages
 * report and draw, from page identity and boxes to rotation, rendering and password locking. In
 * most tests FixturePage values go through PdfFixtureBuilder to bytes, openBytes turns these into
 * a document, and pages fetched by index are measured or rendered, with isDark probing single
 * pixels. The tests share only these two helpers, so they can run in any order. Results are
 * asserted ok before their value is used wherever a failure would make the following checks
 * meaningless. Encrypted input comes from the qpdf program in one test and from the library's own
 * writer in another.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/ExternalTools.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using davu::test::FixturePage;
using davu::test::PdfFixtureBuilder;

namespace {

// A fatal assertion cannot be used in a function that returns a value, so a failed open is
// recorded and a default document handed back. The calling test carries on with it, which is why
// several callers assert the page count or a non-null page next.
PdfDocument openBytes(const QByteArray& bytes)
{
    PdfResult<PdfDocument> doc = PdfDocument::openData(bytes);
    EXPECT_TRUE(doc.ok()) << (doc.ok() ? "" : doc.error().message.toStdString());
    return doc.ok() ? doc.value() : PdfDocument();
}

// The point is in image pixels, so callers multiply view coordinates by the render scale first,
// and it must lie inside the image. It is rounded to the nearest pixel, and each channel has to be
// below 80, which leaves room for antialiasing but rules out strong colours.
bool isDark(const QImage& image, QPointF at)
{
    const QColor c = image.pixelColor(at.toPoint());
    return c.red() < 80 && c.green() < 80 && c.blue() < 80;
}

} // namespace

TEST(PdfDocument, OpensFromBytesAndFileWithPagesKeptByIdentity)
{
    const QByteArray bytes = PdfFixtureBuilder().addPages(3).build();
    QTemporaryDir dir;
    const QString path = dir.filePath("three.pdf");
    // The same three pages are built a second time for the file, so both ways of opening can be
    // held to the same expectations.
    ASSERT_TRUE(PdfFixtureBuilder().addPages(3).writeTo(path));

    for (PdfResult<PdfDocument> opened : {PdfDocument::openData(bytes), PdfDocument::openFile(path)}) {
        ASSERT_TRUE(opened.ok());
        PdfDocument doc = opened.value();
        EXPECT_EQ(doc.pageCount(), 3);
        EXPECT_FALSE(doc.isLocked());
        EXPECT_FALSE(doc.isEncrypted());
        // Valid indexes are 0 to 2 here. One past the end and a negative index both give a null
        // page instead of an error.
        EXPECT_TRUE(doc.page(3).isNull());
        EXPECT_TRUE(doc.page(-1).isNull());
        const PdfPage second = doc.page(1);
        // Two lookups of the same index must compare equal and a different index must not, so a
        // page can be used as a key and traced back to its index and document.
        EXPECT_EQ(second, doc.page(1));
        EXPECT_FALSE(second == doc.page(0));
        EXPECT_EQ(second.index(), 1);
        EXPECT_EQ(doc.indexOf(second), 1);
        EXPECT_EQ(second.document(), doc);
    }
}

// A document opened from memory reads its objects as it needs them: the
// bytes must stay as they were after the caller's array changes or goes,
// also when the array only pointed at memory it did not own.
TEST(PdfDocument, OpenedBytesOutliveTheCallersArray)
{
    // This array stays unchanged through both cases and only serves as the source of each case's
    // storage.
    const QByteArray built = PdfFixtureBuilder().addPages(3).build();
    struct Case {
        const char* name;
        bool raw;
    };
    for (const Case& c : {Case{"owned", false}, Case{"raw", true}}) {
        SCOPED_TRACE(c.name);
        // The storage sits on the heap so that the test can overwrite and free it while the
        // document is still open.
        auto storage = std::make_unique<std::vector<char>>(built.begin(), built.end());
        PdfDocument doc;
        {
            // fromRawData makes an array that points into storage without copying, while the other
            // constructor makes a deep copy. Merely sharing the array would keep the bytes alive
            // in the owned case but not in the raw one.
            QByteArray bytes = c.raw ? QByteArray::fromRawData(storage->data(), qsizetype(storage->size()))
                                     : QByteArray(storage->data(), qsizetype(storage->size()));
            doc = openBytes(bytes);
            // Writing to a QByteArray that is shared or wraps raw data detaches it first. In the
            // raw case this therefore leaves storage as it was, and the overwrite further down is
            // what changes the memory behind it.
            bytes.fill('x'); // the caller reuses its array
        }
        // Zeroing before the release matters: freed memory often keeps its old content, so a
        // document still reading from it could otherwise pass by luck.
        std::fill(storage->begin(), storage->end(), '\0');
        storage.reset();
        ASSERT_EQ(doc.pageCount(), 3);
        const PdfPage last = doc.page(2);
        ASSERT_FALSE(last.isNull());
        EXPECT_FALSE(last.mediaBox().isEmpty());
        // Rendering makes the document read page content after the caller's memory is gone, which
        // the page count alone might not do.
        const PdfResult<QImage> image = last.render(QRectF(), 0.5);
        ASSERT_TRUE(image.ok());
        EXPECT_FALSE(image.value().isNull());
    }
}

TEST(PdfDocument, RejectsWhatIsNotAReadablePdf)
{
    // The trailer has no /Root entry, so there is no way from it to a catalog.
    QByteArray noRoot = "%PDF-1.4\n1 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
                        "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2 >>\n"
                        "startxref\n60\n%%EOF\n";
    // Here the trailer does lead to a catalog, but the catalog has no /Pages entry.
    QByteArray noPageTree = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
                            "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2 /Root 1 0 R >>\n"
                            "startxref\n45\n%%EOF\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("hello, this is not a PDF at all\n")},
        {"png header", QByteArray("\x89PNG\r\n\x1a\n0000", 12)},
        {"no root", noRoot},
        {"no page tree", noPageTree},
        {"header only", QByteArray("%PDF-1.7\n")},
    };
    for (const auto& c : cases) {
        PdfResult<PdfDocument> doc = PdfDocument::openData(c.bytes);
        EXPECT_FALSE(doc.ok()) << c.name;
        // The expectation above does not stop the test, so this guard keeps error() from being
        // called on a result that unexpectedly succeeded.
        if (!doc.ok()) {
            EXPECT_FALSE(doc.error().message.isEmpty()) << c.name;
        }
    }
    EXPECT_FALSE(PdfDocument::openFile(QDir::temp().filePath("davu-no-such-file.pdf")).ok());
}

TEST(PdfPage, BoxesAreInPageSpaceWithTheirOwnOrigin)
{
    // Rectangles are given as x, y, width and height with y pointing up, so this media box runs
    // from 100 to 400 across and from 200 to 600 up.
    FixturePage offset;
    offset.mediaBox = QRectF(100, 200, 300, 400);
    offset.cropBox = QRectF(150, 250, 100, 50);
    FixturePage overhanging;
    overhanging.mediaBox = QRectF(0, 0, 200, 200);
    overhanging.cropBox = QRectF(-50, 100, 400, 400); // clipped to the media box
    FixturePage plain;
    plain.size = QSizeF(595.5, 842);
    PdfDocument doc = openBytes(PdfFixtureBuilder().addPage(offset).addPage(overhanging).addPage(plain).build());
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(doc.page(0).mediaBox(), QRectF(100, 200, 300, 400));
    EXPECT_EQ(doc.page(0).cropBox(), QRectF(150, 250, 100, 50));
    // The stored crop box spans -50 to 350 across and 100 to 500 up. Cut to the 200 by 200 media
    // box, that leaves 0 to 200 across and 100 to 200 up.
    EXPECT_EQ(doc.page(1).cropBox(), QRectF(0, 100, 200, 100));
    EXPECT_EQ(doc.page(2).mediaBox(), QRectF(0, 0, 595.5, 842));
    // Without a crop box of its own, a page reports its media box.
    EXPECT_EQ(doc.page(2).cropBox(), doc.page(2).mediaBox());

    PdfPage page = doc.page(0);
    ASSERT_TRUE(page.setCropBox(QRectF(120, 220, 0, 30)).ok()); // zero width stays representable
    EXPECT_EQ(page.cropBox(), QRectF(120, 220, 0, 30));
    EXPECT_EQ(page.mediaBox(), QRectF(100, 200, 300, 400));
}

TEST(PdfPage, RotationIsTheQuarterTurnTheRendererUses)
{
    const struct {
        int stored;
        // Stored angles are brought to the nearest quarter turn and wrapped into 0 to 270: 450
        // becomes 90, -90 becomes 270, 45 goes up to 90 and 30 goes down to 0.
        int reported;
    } cases[] = {{0, 0}, {90, 90}, {180, 180}, {270, 270}, {360, 0}, {-90, 270}, {450, 90}, {45, 90}, {30, 0}};
    // Each case becomes one page in table order, so the page index below is also the case index.
    PdfFixtureBuilder builder;
    for (const auto& c : cases) {
        FixturePage p;
        p.rotate = c.stored;
        builder.addPage(p);
    }
    PdfDocument doc = openBytes(builder.build());
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(doc.page(i).rotation(), cases[i].reported) << cases[i].stored;

    PdfPage page = doc.page(0);
    // The setter wraps whole quarter turns: -90 is read back as 270, and adding 90 gives 360,
    // which is read back as 0.
    EXPECT_TRUE(page.setRotation(-90).ok());
    EXPECT_EQ(page.rotation(), 270);
    EXPECT_TRUE(page.setRotation(page.rotation() + 90).ok());
    EXPECT_EQ(page.rotation(), 0);
    // Reading tolerates a stored 45, but setting one is refused.
    EXPECT_FALSE(page.setRotation(45).ok());
}

// A black square drawn at a known page-space spot must show up where the
// view transform says, for every rotation and a box that does not start at 0.
TEST(PdfPage, RenderAgreesWithTheViewTransform)
{
    const QRectF media(100, 200, 300, 400);
    const QRectF crop(120, 230, 250, 300);
    const QPointF squareCentre(150, 260); // near the crop's lower-left corner
    for (int rotate : {0, 90, 180, 270}) {
        FixturePage p;
        p.mediaBox = media;
        p.cropBox = crop;
        p.rotate = rotate;
        p.extraContent = "0 0 0 rg 140 250 20 20 re f\n";
        PdfDocument doc = openBytes(PdfFixtureBuilder().addPage(p).build());
        PdfPage page = doc.page(0);
        ASSERT_FALSE(page.isNull());
        const QSizeF shown = page.displaySize();
        // The shown size comes from the crop box, 250 by 300, and its sides swap for 90 and 270,
        // where the remainder by 180 is not zero.
        EXPECT_EQ(shown, (rotate % 180) ? QSizeF(300, 250) : QSizeF(250, 300)) << rotate;

        const double scale = 2;
        PdfResult<QImage> image = page.render(QRectF(), scale);
        ASSERT_TRUE(image.ok()) << rotate;
        EXPECT_EQ(image.value().size(), (shown * scale).toSize());
        // Without rotation the centre lies 30 right of and 30 above the crop's corner. In the
        // y-down view that is (30, 270), and at scale 2 it is pixel (60, 540).
        const QPointF inView = page.viewTransform().map(squareCentre) * scale;
        EXPECT_TRUE(isDark(image.value(), inView)) << rotate;
        // This spot is inside the crop box but far from the square, so an image that is dark
        // throughout cannot pass.
        const QPointF away = page.viewTransform().map(QPointF(300, 450)) * scale;
        EXPECT_FALSE(isDark(image.value(), away)) << rotate;

        // The y-up display transform puts the same spot at the mirrored height.
        const QPointF up = page.displayTransform().map(squareCentre);
        EXPECT_NEAR(up.y(), shown.height() - inView.y() / scale, 1e-6);

        // A region render is the matching crop of the full render.
        const QRectF region(inView.x() / scale - 5, inView.y() / scale - 5, 10, 10);
        // The region is in unscaled view units: 10 by 10 at scale 4 gives 40 by 40 pixels. It is
        // centred on the square, so pixel (20, 20) is the square's centre.
        PdfResult<QImage> tile = page.render(region, 4);
        ASSERT_TRUE(tile.ok());
        EXPECT_EQ(tile.value().size(), QSize(40, 40));
        EXPECT_TRUE(isDark(tile.value(), QPointF(20, 20))) << rotate;
    }
}

// Pages of megabytes are drawn into memory of their own (large pages where
// the system gives them): in each format they match a small tile of the same
// spot drawn into ordinary memory, outlive their document, and a copy that
// is painted on leaves the render as it was.
TEST(PdfPage, LargeRendersMatchTilesAndOutliveTheirDocument)
{
    struct Case {
        const char* name;
        PdfRenderOptions options;
    };
    PdfRenderOptions rgb32;
    rgb32.rgb32 = true;
    PdfRenderOptions transparent;
    transparent.transparent = true;
    const Case cases[] = {{"rgb888", PdfRenderOptions()}, {"rgb32", rgb32}, {"transparent", transparent}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image;
        QImage corner;
        {
            FixturePage p;
            p.mediaBox = QRectF(0, 0, 301, 401); // odd widths: rows padded in RGB888
            // The red square fills the page's lower-right corner and the blue one its upper-left
            // corner, which puts known colours in the last and first rows of the image.
            p.extraContent = "0.8 0.1 0.1 rg 281 0 20 20 re f 0 0 0.9 rg 0 381 20 20 re f\n";
            PdfDocument doc = openBytes(PdfFixtureBuilder().addPage(p).build());
            const double scale = 5; // 1505 x 2005 pixels: megabytes in every format
            PdfResult<QImage> full = doc.page(0).render(QRectF(), scale, c.options);
            ASSERT_TRUE(full.ok());
            image = full.value();
            // The lower-right corner, the last rows of the buffer.
            PdfResult<QImage> tile = doc.page(0).render(QRectF(271, 381, 30, 20), scale, c.options);
            ASSERT_TRUE(tile.ok());
            corner = tile.value();
        }
        ASSERT_EQ(image.size(), QSize(1505, 2005));
        // The tile's region times the scale of 5 gives this rectangle: 271 and 381 become 1355 and
        // 1905, and 30 by 20 becomes 150 by 100.
        EXPECT_EQ(image.copy(QRect(1355, 1905, 150, 100)), corner);
        // The blue of 0.9 is 229.5 of 255 and comes out as 229; below, 0.8 gives 204 and 0.1 gives
        // 25.
        EXPECT_EQ(QColor(image.pixel(50, 50)).rgb(), qRgb(0, 0, 229));      // the first row's square
        EXPECT_EQ(QColor(image.pixel(1504, 2004)).rgb(), qRgb(204, 25, 25)); // the last row's

        // QImage copies share their pixels until one is written to, so the fill has to detach to a
        // buffer of its own.
        QImage painted = image;
        painted.fill(Qt::green);
        EXPECT_EQ(image.copy(QRect(1355, 1905, 150, 100)), corner);
    }
}

TEST(PdfPage, RenderRejectsBadArgumentsAndHugeSizes)
{
    FixturePage huge;
    huge.size = QSizeF(14400, 14400);
    PdfDocument doc = openBytes(PdfFixtureBuilder().addPage(huge).build());
    PdfPage page = doc.page(0);
    const struct {
        const char* name;
        QRectF region;
        double scale;
        PdfErrorCode code;
    } cases[] = {
        {"zero scale", QRectF(), 0, PdfErrorCode::InvalidArgument},
        {"nan scale", QRectF(), std::nan(""), PdfErrorCode::InvalidArgument},
        {"infinite region", QRectF(0, 0, qInf(), 10), 1, PdfErrorCode::InvalidArgument},
        {"whole huge page at 4x", QRectF(), 4, PdfErrorCode::TooLarge},
        {"one side too long", QRectF(0, 0, 14400, 1), 3, PdfErrorCode::TooLarge},
    };
    // The last case would be only 43200 by 3 pixels, small in area, so it shows that the length of
    // a side is limited as well.
    for (const auto& c : cases) {
        PdfResult<QImage> image = page.render(c.region, c.scale);
        ASSERT_FALSE(image.ok()) << c.name;
        EXPECT_EQ(image.error().code, c.code) << c.name;
    }
    // The same huge page can still be drawn piece by piece, because the limit concerns the
    // requested output and not the page.
    PdfResult<QImage> tile = page.render(QRectF(7000, 7000, 100, 100), 2);
    ASSERT_TRUE(tile.ok());
    EXPECT_EQ(tile.value().size(), QSize(200, 200));
    // Tiny regions still give one pixel.
    EXPECT_EQ(page.render(QRectF(0, 0, 0.1, 0.1), 1).value().size(), QSize(1, 1));
}

TEST(PdfPage, ThumbnailFitsTheRotatedPageOnWhite)
{
    FixturePage p;
    p.size = QSizeF(200, 100);
    p.rotate = 90; // shown 100 wide, 200 tall
    p.extraContent = "0 0 0 rg 0 0 200 100 re f\n";
    PdfDocument doc = openBytes(PdfFixtureBuilder().addPage(p).build());
    // The page is shown 100 by 200, so it is scaled by a half to 50 by 100 and centred. It covers
    // columns 25 to 75, and the rest of the requested square stays white.
    PdfResult<QImage> thumb = doc.page(0).thumbnail(QSize(100, 100));
    ASSERT_TRUE(thumb.ok());
    EXPECT_EQ(thumb.value().size(), QSize(100, 100));
    EXPECT_TRUE(isDark(thumb.value(), QPointF(50, 50)));
    EXPECT_FALSE(isDark(thumb.value(), QPointF(5, 50)));  // margin left of the tall page
    EXPECT_TRUE(isDark(thumb.value(), QPointF(50, 2)));   // full height used
}

// Modern writers put the catalog into an (encrypted) object stream, so it
// cannot be read before the password is given: such files open locked.
TEST(PdfDocument, EncryptedObjectStreamsOpenLockedAndUnlock)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    ASSERT_TRUE(PdfFixtureBuilder().addPages(3).writeTo(plain));
    const struct {
        const char* name;
        QStringList encryption;
    } cases[] = {
        {"AES-128", {QStringLiteral("128"), QStringLiteral("--use-aes=y")}},
        {"AES-256", {QStringLiteral("256")}},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        QProcess qpdf;
        // qpdf takes the user password, the owner password and the key length in this order after
        // --encrypt. The bare -- ends the encryption options, and the input and output files
        // follow.
        qpdf.start(QStringLiteral("qpdf"), QStringList{QStringLiteral("--object-streams=generate"),
                                                       QStringLiteral("--encrypt"), QStringLiteral("user-pw"),
                                                       QStringLiteral("owner-pw")}
                                               + c.encryption + QStringList{QStringLiteral("--"), plain, path});
        ASSERT_TRUE(qpdf.waitForFinished(-1) && qpdf.exitCode() == 0) << c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Without this check the test could pass on a file whose catalog is readable in the clear,
        // which is not the situation it is meant to cover.
        ASSERT_TRUE(bytes.contains("/ObjStm")) << c.name; // the catalog is in an object stream

        for (const QString& password : {QStringLiteral("user-pw"), QStringLiteral("owner-pw")})
        for (bool fromFile : {false, true}) {
            // Unlocking changes the document, so each pairing of password and source opens a fresh
            // one.
            PdfResult<PdfDocument> opened = fromFile ? PdfDocument::openFile(path) : PdfDocument::openData(bytes);
            ASSERT_TRUE(opened.ok()) << c.name << ": " << opened.error().message.toStdString();
            PdfDocument doc = opened.value();
            EXPECT_TRUE(doc.isLocked()) << c.name;
            EXPECT_TRUE(doc.isEncrypted()) << c.name;
            EXPECT_EQ(doc.pageCount(), 0) << c.name;
            // A wrong password must leave the document locked but still able to accept the right
            // one on the next line.
            EXPECT_FALSE(doc.unlock(QStringLiteral("wrong"))) << c.name;
            EXPECT_TRUE(doc.unlock(password)) << c.name;
            EXPECT_FALSE(doc.isLocked()) << c.name;
            EXPECT_EQ(doc.pageCount(), 3) << c.name;
            EXPECT_TRUE(doc.page(2).render(QRectF(), 0.5).ok()) << c.name;
        }
    }
}

// A document still waiting for its password answers every call that reads
// or changes its content with the one "locked" error, whatever the call and
// whatever its arguments; what it shows before the password (that it is
// locked and encrypted, its version and permissions) stays readable.
TEST(PdfDocument, ALockedDocumentAnswersEveryCallWithLocked)
{
    const PdfDocument plain = openBytes(PdfFixtureBuilder().addPages(2).build());
    PdfWriteOptions protect;
    protect.encryption = PdfEncryption::Aes256;
    protect.userPassword = protect.ownerPassword = QStringLiteral("pw");
    // If the write fails, valueOr passes on empty bytes, and openBytes then reports the failed
    // open.
    PdfDocument locked = openBytes(plain.writeToData(protect).valueOr({}));
    ASSERT_TRUE(locked.isLocked());
    QTemporaryDir dir;
    // A real JPEG is encoded here so that the image gives insertImagePage no reason of its own to
    // fail.
    const QByteArray jpeg = [] {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }();
    // The calls return results of different types. This reduces each to its error, or to nothing
    // on success, so that one table can hold them.
    const auto status = [](const auto& result) -> std::optional<PdfError> {
        if (result.ok())
            return std::nullopt;
        return result.error();
    };
    // Several arguments would also be wrong for other reasons, such as page 0 while the page count
    // is still 0. The lock must be checked first, or another error code would come back.
    const std::pair<const char*, std::function<std::optional<PdfError>()>> calls[] = {
        {"removePage", [&] { return status(locked.removePage(0)); }},
        {"exchangePages", [&] { return status(locked.exchangePages(0, 0)); }},
        {"insertBlankPage", [&] { return status(locked.insertBlankPage(QRectF(0, 0, 100, 100), 0)); }},
        {"insertImagePage", [&] { return status(locked.insertImagePage(jpeg, QSizeF(10, 10), 0)); }},
        {"insertPageCopy", [&] { return status(locked.insertPageCopy(plain.page(0), 0)); }},
        {"insertPageCopies", [&] { return status(locked.insertPageCopies({plain.page(0)}, {0})); }},
        {"withPages", [&] { return status(locked.withPages({0})); }},
        {"setAttributes", [&] { return status(locked.setAttributes({})); }},
        {"setOutline", [&] { return status(locked.setOutline(std::nullopt)); }},
        {"replaceEmbeddedFiles", [&] { return status(locked.replaceEmbeddedFiles({})); }},
        {"restoreNameDictionary", [&] { return status(locked.restoreNameDictionary({})); }},
        {"dropFieldsWithoutWidgets", [&] { return status(locked.dropFieldsWithoutWidgets()); }},
        {"clone", [&] { return status(locked.clone()); }},
        {"writeToData", [&] { return status(locked.writeToData()); }},
        {"writeToFile", [&] { return status(locked.writeToFile(dir.filePath(QStringLiteral("a.pdf")))); }},
        {"writeToPrivateFile",
         [&] { return status(locked.writeToPrivateFile(dir.filePath(QStringLiteral("b.pdf")))); }},
        {"arrange",
         [&] {
             return status(PdfDocument::arrange({locked}, {PdfArrangedPage{0, 0}}));
         }},
    };
    for (const auto& [name, call] : calls) {
        const std::optional<PdfError> error = call();
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(error->code, PdfErrorCode::Locked) << name;
        EXPECT_EQ(error->message, QStringLiteral("document is locked")) << name;
    }
    // A refused write must not leave a file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.pdf"))));
    EXPECT_TRUE(locked.isLocked());
    EXPECT_TRUE(locked.isEncrypted());
    EXPECT_FALSE(locked.version().isEmpty());
    EXPECT_TRUE(locked.allowsPrinting());
    EXPECT_EQ(locked.pageCount(), 0);
    EXPECT_TRUE(locked.embeddedFiles().isEmpty());
    // Unlocking after the refused calls shows that they did no lasting harm: both pages are there
    // to be exchanged.
    ASSERT_TRUE(locked.unlock(QStringLiteral("pw")));
    EXPECT_TRUE(locked.exchangePages(0, 1).ok());
}
