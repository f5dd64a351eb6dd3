#include <gtest/gtest.h>

#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageView.h"
#include "support/PdfFixtureBuilder.h"

#include <QTest>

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.renderingIdle(); }, 10000));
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

} // namespace
