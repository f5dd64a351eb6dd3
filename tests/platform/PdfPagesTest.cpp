#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "PdfTestTools.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

namespace {

// Pages of different widths tell each other apart.
PdfDocument numberedPages(int count)
{
    PdfFixtureBuilder builder;
    for (int i = 0; i < count; ++i) {
        FixturePage p;
        p.size = QSizeF(100 + i, 200);
        builder.addPage(p);
    }
    return openPdf(builder.build());
}

QList<int> widths(const PdfDocument& doc)
{
    QList<int> out;
    for (int i = 0; i < doc.pageCount(); ++i)
        out.append(int(doc.page(i).mediaBox().width()));
    return out;
}

} // namespace

TEST(PdfPages, RemoveAndExchangeKeepHandlesOnTheirPages)
{
    PdfDocument doc = numberedPages(4);
    PdfPage third = doc.page(2);
    ASSERT_TRUE(doc.exchangePages(0, 3).ok());
    EXPECT_EQ(widths(doc), (QList<int>{103, 101, 102, 100}));
    ASSERT_TRUE(doc.removePage(1).ok());
    EXPECT_EQ(widths(doc), (QList<int>{103, 102, 100}));
    EXPECT_EQ(third.index(), 1);
    EXPECT_EQ(doc.page(1), third);
    EXPECT_FALSE(doc.removePage(3).ok());
    EXPECT_FALSE(doc.exchangePages(0, 5).ok());
    EXPECT_EQ(widths(reopenPdf(doc)), (QList<int>{103, 102, 100}));
}

TEST(PdfPages, CopiedPagesBringAnnotationsAndLeaveTheSourceAlone)
{
    FixturePage p;
    p.mediaBox = QRectF(10, 20, 300, 400);
    p.rotate = 90;
    p.extraContent = "0 0 0 rg 50 50 40 40 re f\n";
    PdfDocument source = openPdf(PdfFixtureBuilder().addPage(p).addPages(1).build());
    PdfPage page = source.page(0);
    PdfAnnotation note = PdfAnnotation::create(QStringLiteral("Text"), QRectF(20, 30, 20, 20));
    PdfAnnotation popup = PdfAnnotation::create(QStringLiteral("Popup"), QRectF(50, 30, 100, 50));
    PdfAnnotation link = PdfAnnotation::create(QStringLiteral("Link"), QRectF(20, 100, 50, 20));
    note.setValue(QStringLiteral("/VexaId"), QStringLiteral("note-1"));
    ASSERT_TRUE(page.addAnnotation(note).ok());
    ASSERT_TRUE(page.addAnnotation(popup).ok());
    ASSERT_TRUE(note.setPopup(popup).ok());
    ASSERT_TRUE(page.addAnnotation(link).ok());
    ASSERT_TRUE(link.setDestination(source.page(1), QPointF(0, 792)).ok());
    const QByteArray before = source.writeToData().valueOr({});

    PdfDocument target = PdfDocument::create();
    PdfResult<PdfPage> first = target.insertPageCopy(page, 0);
    ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
    PdfResult<PdfPage> turned = target.insertPageCopy(page, 1, 90); // one page into several outputs
    ASSERT_TRUE(turned.ok());
    PdfResult<PdfPage> again = source.insertPageCopy(page, 2); // and into its own document
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(source.removePage(2).ok());
    EXPECT_EQ(source.writeToData().valueOr({}), before);

    PdfDocument written = reopenPdf(target);
    ASSERT_EQ(written.pageCount(), 2);
    EXPECT_EQ(written.page(0).mediaBox(), QRectF(10, 20, 300, 400));
    EXPECT_EQ(written.page(0).rotation(), 90);
    EXPECT_EQ(written.page(1).rotation(), 180);
    const QList<PdfAnnotation> annots = written.page(0).annotations();
    ASSERT_EQ(annots.size(), 3);
    EXPECT_EQ(annots[0].value(QStringLiteral("/VexaId")), QStringLiteral("note-1"));
    EXPECT_EQ(annots[0].popup(), annots[1]);
    EXPECT_EQ(annots[1].parent(), annots[0]);
    EXPECT_EQ(annots[0].page(), written.page(0));
    EXPECT_FALSE(annots[2].destination().has_value()); // its target page stayed behind
    // The drawing came along as vectors.
    PdfResult<QImage> image = written.page(0).render(QRectF(), 1);
    ASSERT_TRUE(image.ok());
    const QPointF spot = written.page(0).viewTransform().map(QPointF(70, 70));
    EXPECT_LT(qGray(image.value().pixel(spot.toPoint())), 60);
    // Only one page's worth of objects went across.
    EXPECT_LT(target.writeToData().valueOr({}).size(), before.size() + 2000);
}

TEST(PdfPages, ImagePagesUseTheGivenSizeAndKeepJpegData)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG", 90));

    PdfDocument doc = PdfDocument::create();
    PdfResult<PdfPage> fromJpeg = doc.insertImagePage(jpeg, QSizeF(80, 40), 0);
    ASSERT_TRUE(fromJpeg.ok()) << fromJpeg.error().message.toStdString();
    PdfResult<PdfPage> fromImage = doc.insertImagePage(picture, QSizeF(), 0);
    ASSERT_TRUE(fromImage.ok());
    EXPECT_EQ(doc.page(0).mediaBox(), QRectF(0, 0, 40, 20)); // pixels when no size is given
    EXPECT_EQ(doc.page(1).mediaBox(), QRectF(0, 0, 80, 40));
    PdfResult<QImage> shown = doc.page(1).render(QRectF(), 1);
    ASSERT_TRUE(shown.ok());
    const QColor c = shown.value().pixelColor(40, 20);
    EXPECT_LT(c.red(), 40);
    EXPECT_GT(c.blue(), 160);
    const QByteArray bytes = doc.writeToData().valueOr({});
    EXPECT_TRUE(bytes.contains("/DCTDecode"));
    EXPECT_FALSE(doc.insertImagePage(QByteArray("not an image"), QSizeF(), 0).ok());
}

// Each thread renders with its own context; a document serialises callers.
TEST(PdfPages, RendersFromManyThreads)
{
    PdfDocument shared = numberedPages(6);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            PdfResult<PdfDocument> own = shared.clone();
            if (!own.ok()) {
                ++failures;
                return;
            }
            for (int round = 0; round < 5; ++round) {
                for (int i = 0; i < 6; ++i) {
                    PdfDocument doc = (t % 2) ? own.value() : shared;
                    PdfResult<QImage> image = doc.page(i).render(QRectF(), 0.5);
                    if (!image.ok() || image.value().width() != int(std::round((100 + i) * 0.5)))
                        ++failures;
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// The one-pass read agrees with the pages read one by one: inherited and
// own boxes, crop boxes clipped to the media box, every rotation, and after
// pages were added, moved and removed.
TEST(PdfPages, PageFramesMatchThePagesOneByOne)
{
    PdfFixtureBuilder builder;
    for (int i = 0; i < 9; ++i) {
        FixturePage page;
        page.size = QSizeF(200 + 10 * i, 300);
        page.rotate = 90 * (i % 4);
        if (i % 3 == 1)
            page.mediaBox = QRectF(-20, 40, 300, 400);
        if (i % 3 == 2)
            page.cropBox = QRectF(10, 10, 5000, 100);
        builder.addPage(page);
    }
    PdfDocument doc = openPdf(builder.build());
    auto expectAgree = [&](const char* when) {
        const QList<PdfPageFrame> frames = doc.pageFrames();
        ASSERT_EQ(frames.size(), doc.pageCount()) << when;
        for (int i = 0; i < doc.pageCount(); ++i) {
            const PdfPage page = doc.page(i);
            EXPECT_EQ(frames[i], (PdfPageFrame{page.cropBox(), page.rotation()})) << when << " page " << i;
        }
    };
    expectAgree("as opened");
    ASSERT_TRUE(doc.insertBlankPage(QRectF(0, 0, 50, 60), 4).ok());
    ASSERT_TRUE(doc.exchangePages(0, 8).ok());
    ASSERT_TRUE(doc.removePage(2).ok());
    ASSERT_TRUE(doc.page(1).setRotation(270).ok());
    expectAgree("after edits");
    EXPECT_EQ(doc.pageFrames().size(), 9);
}

// The 32-bit form a screen paints from holds the same pixels as the packed one.
TEST(PdfPages, Rgb32RendersMatchPackedRgb)
{
    FixturePage page;
    page.size = QSizeF(120, 90);
    page.rotate = 90;
    page.lines = {QStringLiteral("Colour check")};
    page.extraContent = "0.2 0.6 0.9 rg 10 10 40 30 re f 1 0 0 rg 60 40 30 30 re f\n";
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPage(page).build());
    PdfRenderOptions packed;
    PdfRenderOptions wide;
    wide.rgb32 = true;
    for (const QRectF& region : {QRectF(), QRectF(5, 7, 40, 50)}) {
        PdfResult<QImage> a = doc.page(0).render(region, 1.7, packed);
        PdfResult<QImage> b = doc.page(0).render(region, 1.7, wide);
        ASSERT_TRUE(a.ok() && b.ok());
        EXPECT_EQ(b.value().format(), QImage::Format_RGB32);
        EXPECT_EQ(a.value().convertToFormat(QImage::Format_RGB32), b.value());
    }
}

// A page burnt into a picture keeps its object, boxes, rotation and links;
// a photograph is stored as JPEG, a page of text or flat colour deflated,
// and either is far smaller than its pixels.
TEST(PdfPages, PagesReplacedByPicturesAreCompressedAndKeepTheirLinks)
{
    QImage photo(400, 300, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            photo.setPixel(x, y, qRgb(int(x * 255 / 400) ^ int(seed >> 29), int(y * 255 / 300), int(seed >> 24)));
        }
    QImage drawing(400, 300, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    QPainter painter(&drawing);
    painter.setFont(QFont(QStringLiteral("Sans"), 14));
    for (int line = 0; line < 12; ++line)
        painter.drawText(20, 24 + line * 22, QStringLiteral("Line %1 of plain black text on white").arg(line));
    painter.end();
    const struct {
        const char* name;
        QImage picture;
        const char* filter;
    } cases[] = {{"photograph", photo, "/DCTDecode"}, {"text", drawing, "/FlateDecode"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixturePage source;
        source.size = {200, 150};
        source.rotate = 90;
        source.lines = {QStringLiteral("under the picture")};
        PdfDocument doc = openPdf(PdfFixtureBuilder().addPage(source).build());
        PdfAnnotation link = PdfAnnotation::create(QStringLiteral("Link"), QRectF(10, 10, 50, 20));
        link.setUrl(QUrl(QStringLiteral("https://example.org/")));
        ASSERT_TRUE(doc.page(0).addAnnotation(link).ok());
        ASSERT_TRUE(doc.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(80, 80, 20, 20))).ok());
        ASSERT_TRUE(doc.page(0).replaceWithImage(c.picture).ok());
        PdfResult<QByteArray> written = doc.writeToData();
        ASSERT_TRUE(written.ok());
        EXPECT_TRUE(written.value().contains(c.filter));
        EXPECT_LT(written.value().size(), 400 * 300 * 3 / 4);
        PdfDocument back = openPdf(written.value());
        EXPECT_EQ(back.page(0).rotation(), 90);
        EXPECT_EQ(back.page(0).mediaBox(), QRectF(0, 0, 200, 150));
        EXPECT_TRUE(back.page(0).string().trimmed().isEmpty());
        const QList<PdfAnnotation> left = back.page(0).annotations();
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left[0].url(), QUrl(QStringLiteral("https://example.org/")));
    }
}

// Lookups by index and by page go through a map of the page tree kept
// between calls; every change to the tree must be seen by the next lookup,
// including those made after the map was built by reading every page.
TEST(PdfPages, LookupsFollowEveryChangeToThePageTree)
{
    struct Case {
        const char* name;
        std::function<bool(PdfDocument&)> change;
        QList<int> widths;
    };
    const PdfDocument other = numberedPages(1); // width 100
    const QList<Case> cases = {
        {"exchange", [](PdfDocument& d) { return d.exchangePages(0, 2).ok(); }, {102, 101, 100, 103}},
        {"remove", [](PdfDocument& d) { return d.removePage(1).ok(); }, {100, 102, 103}},
        {"blank", [](PdfDocument& d) { return d.insertBlankPage(QRectF(0, 0, 50, 60), 1).ok(); },
         {100, 50, 101, 102, 103}},
        {"copy", [&other](PdfDocument& d) { return d.insertPageCopy(other.page(0), 0).ok(); },
         {100, 100, 101, 102, 103}},
        {"image",
         [](PdfDocument& d) {
             QImage image(8, 8, QImage::Format_RGB32);
             image.fill(Qt::red);
             return d.insertImagePage(image, QSizeF(70, 70), 4).ok();
         },
         {100, 101, 102, 103, 70}},
    };
    // Changed right after opening (lookups walk the tree, no map yet), after
    // every page was read once by index, by handle and drawn (the map is
    // built by then), or after every page's frame was read (which builds it
    // at once).
    enum class Before { nothing, everyPage, frames };
    for (const Before before : {Before::nothing, Before::everyPage, Before::frames}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(int(before));
            PdfDocument doc = numberedPages(4);
            for (int i = 0; before == Before::everyPage && i < doc.pageCount(); ++i) {
                EXPECT_EQ(doc.page(i).index(), i);
                EXPECT_TRUE(doc.page(i).thumbnail(QSize(8, 8)).ok());
            }
            if (before == Before::frames) {
                EXPECT_EQ(doc.pageFrames().size(), 4);
            }
            ASSERT_TRUE(c.change(doc));
            EXPECT_EQ(widths(doc), c.widths);
            for (int i = 0; i < doc.pageCount(); ++i) {
                const PdfPage page = doc.page(i);
                EXPECT_EQ(page.index(), i);
                EXPECT_EQ(doc.indexOf(page), i);
                // Drawing loads the page by its place in the tree: the width shows
                // which page was drawn.
                const PdfResult<QImage> drawn = page.render(QRectF(), 1.0);
                ASSERT_TRUE(drawn.ok());
                EXPECT_EQ(drawn.value().width(), c.widths[i]);
            }
        }
    }
}

// A copy of a document opened from a file is the document as it stands:
// the file when nothing changed, every change otherwise.
TEST(PdfPages, CopiesOfAFileBackedDocumentShowItsChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("numbered.pdf"));
    ASSERT_TRUE(numberedPages(4).writeToFile(path).ok());
    struct Case {
        const char* name;
        std::function<void(PdfDocument&)> change;
        QList<int> widths;
        int annotations; // on the copy's first page
    };
    const Case cases[] = {
        {"unchanged", [](PdfDocument&) {}, {100, 101, 102, 103}, 0},
        {"page removed", [](PdfDocument& d) { ASSERT_TRUE(d.removePage(1).ok()); }, {100, 102, 103}, 0},
        {"pages exchanged", [](PdfDocument& d) { ASSERT_TRUE(d.exchangePages(0, 3).ok()); }, {103, 101, 102, 100}, 0},
        {"annotation added",
         [](PdfDocument& d) {
             ASSERT_TRUE(d.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 20, 20))).ok());
         },
         {100, 101, 102, 103}, 1},
    };
    for (const Case& c : cases) {
        PdfDocument doc = PdfDocument::openFile(path).value();
        c.change(doc);
        PdfResult<PdfDocument> copy = doc.clone();
        ASSERT_TRUE(copy.ok()) << c.name;
        EXPECT_EQ(widths(copy.value()), c.widths) << c.name;
        EXPECT_EQ(copy.value().page(0).annotations().size(), c.annotations) << c.name;
        // The copy is its own: changing it leaves the document alone.
        ASSERT_TRUE(copy.value().removePage(0).ok());
        EXPECT_EQ(widths(doc), c.widths) << c.name;
        EXPECT_EQ(widths(PdfDocument::openFile(path).value()), (QList<int>{100, 101, 102, 103})) << c.name;
    }
}
