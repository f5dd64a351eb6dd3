#include <gtest/gtest.h>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PagePdfSource.h"
#include "platform/ui/PageView.h"
#include "support/PdfFixtureBuilder.h"
#include "support/SlowPdf.h"
#include "support/EventWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <random>

using davu::PageView;
using davu::PdfDocument;
using davu::test::FixturePage;
using davu::test::PdfFixtureBuilder;

namespace {

QImage redImage()
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
}

// Real pages from a PDF: rotated, with offset media and crop boxes, each with
// a red band over the upper half of its box (page space, y up). Where the
// view says a page point is must be where the renderer drew it.
TEST(PagePdfSource, RenderedPagesMatchTheConversions)
{
    struct Spec {
        QRectF media;
        std::optional<QRectF> crop;
        int rotate;
    };
    const Spec specs[] = {
        {{0, 0, 400, 300}, std::nullopt, 0},
        {{0, 0, 400, 300}, std::nullopt, 90},
        {{-50, 100, 400, 300}, std::nullopt, 180},
        {{-50, 100, 400, 300}, QRectF(0, 150, 300, 200), 270},
    };
    PdfFixtureBuilder builder;
    std::vector<QRectF> boxes;
    for (const Spec& s : specs) {
        FixturePage page;
        page.size = s.media.size();
        page.mediaBox = s.media;
        page.cropBox = s.crop;
        page.rotate = s.rotate;
        const QRectF box = s.crop.value_or(s.media);
        page.image = redImage();
        page.imageRect = QRectF(box.left(), box.center().y(), box.width(), box.height() / 2);
        builder.addPage(page);
        boxes.push_back(box);
    }
    auto opened = PdfDocument::openData(builder.build());
    ASSERT_TRUE(opened.ok());

    PageView view;
    view.resize(900, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setScaleFactor(0.5);
    view.setDocument(opened.value());
    ASSERT_EQ(view.pageCount(), 4);
    EXPECT_EQ(view.document(), opened.value());
    davu::test::waitFor([&] { return view.renderingIdle(); });
    for (int page = 0; page < 4; ++page)
        ASSERT_FALSE(view.renderCache().tiles(page).empty()) << page;

    const QImage shot = view.grab().toImage();
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        const QRectF box = boxes[page];
        EXPECT_EQ(view.pageGeometry(page).box, box);
        EXPECT_EQ(view.pageGeometry(page).rotation, specs[page].rotate);
        const QPointF redPoint(box.center().x(), box.top() + box.height() * 0.75);
        const QPointF whitePoint(box.center().x(), box.top() + box.height() * 0.25);
        const QColor red = shot.pixelColor(view.convertPointFromPage(page, redPoint).toPoint());
        const QColor white = shot.pixelColor(view.convertPointFromPage(page, whitePoint).toPoint());
        EXPECT_GT(red.red(), 200);
        EXPECT_LT(red.green(), 60);
        EXPECT_GT(white.green(), 200);
        EXPECT_GT(white.red(), 200);
    }
}

TEST(PagePdfSource, LockedDocumentShowsNoPages)
{
    PdfFixtureBuilder builder;
    builder.addPages(3);
    auto opened = PdfDocument::openData(builder.build());
    ASSERT_TRUE(opened.ok());
    davu::PdfWriteOptions options;
    options.encryption = davu::PdfEncryption::Aes256;
    options.userPassword = QStringLiteral("u");
    options.ownerPassword = QStringLiteral("o");
    auto bytes = opened.value().writeToData(options);
    ASSERT_TRUE(bytes.ok());
    auto locked = PdfDocument::openData(bytes.value());
    ASSERT_TRUE(locked.ok());
    ASSERT_TRUE(locked.value().isLocked());

    PageView view;
    view.resize(400, 400);
    view.setDocument(locked.value());
    EXPECT_EQ(view.pageCount(), 0);
    EXPECT_EQ(view.currentPage(), std::nullopt);
    ASSERT_TRUE(locked.value().unlock(QStringLiteral("u")));
    view.setDocument(locked.value());
    EXPECT_EQ(view.pageCount(), 3);
    EXPECT_EQ(view.currentPage(), 0);
}

QByteArray damagedFixture(const char* name)
{
    QFile file(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform_ui/damaged/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pages with their number written on them, the first one an annotation
// where the page should be, so that it cannot be read: long enough that the
// view lays it out before it knows every page's size.
QByteArray longDocumentFirstPageNoPage(int pages)
{
    PdfFixtureBuilder builder;
    for (int i = 0; i < pages; ++i) {
        FixturePage page;
        page.lines = {QStringLiteral("Page %1").arg(i + 1)};
        page.fontSize = 48;
        builder.addPage(page);
    }
    QByteArray bytes = builder.build();
    const qsizetype first = bytes.indexOf("/Type /Page ");
    if (first >= 0)
        bytes.replace(first, 12, "/Type /Annot"); // as long: the offsets stay
    return bytes;
}

// Whether the page shows some dark ink (its text) anywhere in view.
bool showsInk(const QImage& shot, const QRectF& area)
{
    const QRect r = area.toAlignedRect() & shot.rect();
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            if (qGray(shot.pixel(x, y)) < 60)
                return true;
    return false;
}

// A document whose first page cannot be read shows every page: the first as
// a notice the size of its neighbour, the others drawn; it zooms, and the
// reading keys move through it to its last page.
TEST(PagePdfSource, ADocumentWhoseFirstPageCannotBeReadShowsTheOthers)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool inked; // the fixture's font is gone with its damage: its pages draw blank
    };
    const Case cases[] = {
        {"fixture of three pages", damagedFixture("damaged-3-pages-first-unreadable.pdf"), false},
        {"long document", longDocumentFirstPageNoPage(PageView::eagerGeometryPages + 6), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto opened = PdfDocument::openData(c.bytes);
        ASSERT_TRUE(opened.ok());
        const PdfDocument doc = opened.value();
        const int count = doc.pageCount();
        ASSERT_GE(count, 3);
        ASSERT_FALSE(doc.isReadablePage(0));

        PageView view;
        view.resize(700, 500);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setPageNotices({QStringLiteral("This page cannot be read"), QStringLiteral("Stopped")});
        view.setDocument(doc);
        davu::test::waitFor([&] { return view.geometryComplete() && view.renderingIdle(); });
        ASSERT_EQ(view.pageCount(), count);
        for (int page = 0; page < count; ++page) {
            EXPECT_EQ(view.pageGeometry(page).box, QRectF(0, 0, 612, 792)) << page;
            EXPECT_EQ(view.drawStates().unreadable(page), !doc.isReadablePage(page)) << page;
        }
        ASSERT_TRUE(view.fitWidthScale().has_value());
        view.setScaleFactor(0.5);
        EXPECT_EQ(view.scaleFactor(), 0.5);
        davu::test::waitFor([&] { return view.renderingIdle(); });
        QImage shot = view.viewport()->grab().toImage();
        auto pageInView = [&](int page) { return view.convertRectFromPage(page, view.pageGeometry(page).box); };
        auto drawn = [&](int page) {
            const auto tiles = view.renderCache().tiles(page);
            return std::any_of(tiles.begin(), tiles.end(), [&](const auto* t) {
                return t->scale == view.scaleFactor() * view.devicePixelRatioF();
            });
        };
        EXPECT_FALSE(drawn(0));
        EXPECT_FALSE(showsInk(shot, pageInView(0))) << "nothing of the page is drawn; its notice is grey";
        EXPECT_TRUE(drawn(1));
        EXPECT_EQ(showsInk(shot, pageInView(1)), c.inked);

        view.setScaleFactor(1.0);
        EXPECT_EQ(view.currentPage(), 0);
        QTest::keyClick(&view, Qt::Key_PageDown);
        QTest::keyClick(&view, Qt::Key_PageDown);
        EXPECT_GT(view.scrollOrigin().y(), 0);
        EXPECT_EQ(view.currentPage(), 1);
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(view.currentPage(), count - 1);
        davu::test::waitFor([&] { return view.renderingIdle(); });
        EXPECT_TRUE(drawn(count - 1));
    }
}

// A page that draws past the source's limit is stopped rather than taken
// for one that cannot be read, and each time it is asked for again it may
// take twice as long, up to a cap; without a limit it draws.
TEST(PagePdfSource, APageStoppedByItsTimeLimitMayTakeLongerWhenAskedAgain)
{
    auto slow = PdfDocument::openData(davu::test::slowRenderingPdf(14));
    ASSERT_TRUE(slow.ok());
    davu::PagePdfSource limited(slow.value(), 100);
    davu::PdfRenderCookie cookie;
    EXPECT_EQ(limited.render(0, 1, QRect(0, 0, 100, 100), cookie, 0).status, davu::PageRenderStatus::Stopped);
    const int expected[] = {100, 200, 400, 800, 800, 800};
    for (int retry = 0; retry < 6; ++retry)
        EXPECT_EQ(limited.timeLimitMs(retry), expected[retry]) << retry;
    EXPECT_EQ(davu::PagePdfSource(slow.value(), 0).timeLimitMs(3), 0);

    auto modest = PdfDocument::openData(davu::test::slowRenderingPdf(4));
    ASSERT_TRUE(modest.ok());
    const davu::PageRenderResult drawn =
        davu::PagePdfSource(modest.value(), 0).render(0, 1, QRect(0, 0, 100, 100), cookie, 0);
    EXPECT_EQ(drawn.status, davu::PageRenderStatus::Drawn);
    EXPECT_EQ(drawn.image.size(), QSize(100, 100));

    auto damaged = PdfDocument::openData(damagedFixture("damaged-3-pages-first-unreadable.pdf"));
    ASSERT_TRUE(damaged.ok());
    EXPECT_EQ(davu::PagePdfSource(damaged.value()).render(0, 1, QRect(0, 0, 100, 100), cookie, 0).status,
              davu::PageRenderStatus::Unreadable);
}

// Another program cuts the open file short and later puts it back byte for
// byte. A page first asked for meanwhile says it cannot be read; once the
// bytes are back, the next move of the view draws it.
TEST(PagePdfSource, APageAskedForWhileItsFileWasCutShortIsDrawnOnceItIsBack)
{
    // The last page's picture is larger than any buffer of the file's bytes,
    // so drawing it reads the file again.
    PdfFixtureBuilder builder;
    builder.addPages(4);
    QImage noise(300, 300, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random() & 0xffffff);
    builder.addPage(FixturePage{.image = noise, .imageRect = QRectF(100, 100, 300, 300)});
    const QByteArray original = builder.build();
    ASSERT_GT(original.size(), 4 * 64 * 1024);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    const auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(original));
    auto opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    const PdfDocument doc = opened.value();
    const int last = 4;

    PageView view;
    view.resize(500, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setPageNotices({QStringLiteral("This page cannot be read"), QStringLiteral("Stopped")});
    view.setDocument(doc);
    view.setScaleFactor(1.0);
    davu::test::waitFor([&] { return view.geometryComplete() && view.renderingIdle(); });
    ASSERT_TRUE(view.renderCache().tiles(last).empty()) << "the last page is out of reach until asked for";

    ASSERT_TRUE(QFile::resize(path, 200));
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    davu::test::waitFor([&] { return view.renderingIdle(); });
    ASSERT_TRUE(view.drawStates().unreadable(last));
    EXPECT_TRUE(view.renderCache().tiles(last).empty());

    ASSERT_TRUE(write(original));
    QTest::keyClick(&view, Qt::Key_Up);
    davu::test::waitFor([&] { return view.renderingIdle(); });
    EXPECT_FALSE(view.drawStates().unreadable(last));
    EXPECT_FALSE(view.renderCache().tiles(last).empty());
}

} // namespace
