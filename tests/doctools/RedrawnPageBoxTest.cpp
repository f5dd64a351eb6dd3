// Pages that a tool draws anew show what a viewer shows: the crop box, turned
// by /Rotate, measured against mutool draw of the input.
#include "DoctoolsTestSupport.h"

#include "doctools/ImageConversions.h"
#include "doctools/PageImposition.h"
#include "doctools/SecurityEngines.h"
#include "support/CarriedContentPdf.h"
#include "support/RawObjectsPdf.h"

#include <QImage>

#include <functional>
#include <vector>

namespace davu::test {
namespace {

// The box of pixels darker than mid grey; empty for a blank image.
QRect inkBounds(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // A default QRect is null, and uniting it with another rectangle gives that rectangle, so the
    // first dark pixel sets the box without a special case.
    QRect bounds;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar* row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (row[x] < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Page `page` (1-based) of `pdf` as mutool draws it at 72 dpi.
QImage mutoolPage(const QString& pdf, int page, const QString& password = {})
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("page.png"));
    QStringList args{QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("72"),
                     QStringLiteral("-o"), out};
    if (!password.isEmpty())
        args << QStringLiteral("-p") << password;
    args << pdf << QString::number(page);
    // If mutool fails, no image file appears and the QImage below is null, which expectSameShape
    // then reports.
    EXPECT_EQ(runProgram(QStringLiteral("mutool"), args), 0);
    // The image is read into memory before the temporary directory is removed at the end of the
    // function.
    return QImage(out);
}

// Compares page size and ink position, not pixels, because two renderers smooth edges differently.
// One pixel of difference in size and two in each ink edge are allowed for rounding. The ASSERT
// macros leave only this helper, so the caller's loop goes on to the next page.
void expectSameShape(const QImage& made, const QImage& reference)
{
    ASSERT_FALSE(made.isNull());
    ASSERT_FALSE(reference.isNull());
    EXPECT_LE(std::abs(made.width() - reference.width()), 1) << made.width() << " vs " << reference.width();
    EXPECT_LE(std::abs(made.height() - reference.height()), 1) << made.height() << " vs " << reference.height();
    const QRect a = inkBounds(made);
    const QRect b = inkBounds(reference);
    // Without ink in the reference, two blank pages would have equal boxes and the edge checks
    // would pass without proving anything.
    ASSERT_FALSE(b.isEmpty());
    for (const auto& [mine, theirs] : {std::pair{a.left(), b.left()}, std::pair{a.top(), b.top()},
                                       std::pair{a.right(), b.right()}, std::pair{a.bottom(), b.bottom()}})
        EXPECT_LE(std::abs(mine - theirs), 2) << "ink " << a.x() << "," << a.y() << " " << a.width() << "×"
                                               << a.height() << " vs " << b.x() << "," << b.y() << " " << b.width()
                                               << "×" << b.height();
}

struct RedrawCase {
    const char* name;
    // Stages the tool's output in the run; the test publishes it afterwards.
    std::function<ToolStatus(ToolRun&, const PdfDocument&)> run;
    bool images; // the output is a folder of page images, not a PDF
};

const RedrawCase redrawCases[] = {
    {"flatten", [](ToolRun& run, const PdfDocument& doc) { return flattenPDF(run, doc, "out"); }, false},
    {"greyscale",
     [](ToolRun& run, const PdfDocument& doc) {
         return recolorPDF(run, doc, "out", RecolorMode::grayscale, QStringLiteral("grey"));
     },
     false},
    {"rasterize", [](ToolRun& run, const PdfDocument& doc) { return rasterizePDF(run, doc, "out", 2); }, false},
    {"page images",
     [](ToolRun& run, const PdfDocument& doc) {
         // Page indexes are 0-based here, while the exported file names count from 1. The scale of
         // 1 gives one pixel per point, which matches the 72 dpi reference images.
         return exportPageImages(run, doc, "out", {0, 1, 2}, PageImageFormat::png, 0.9, 1);
     },
     true},
};

class RedrawnPageBoxTest : public ::testing::TestWithParam<int> {
protected:
    // GoogleTest builds a new fixture for each parameter, so every tool publishes into its own
    // environment.
    TempEnvironment env;
};

TEST_P(RedrawnPageBoxTest, CroppedAndTurnedPagesMatchMutoolDraw)
{
    if (!hasTool(QStringLiteral("mutool")))
        GTEST_SKIP() << "mutool is not installed";
    const RedrawCase& tool = redrawCases[GetParam()];
    SCOPED_TRACE(tool.name);
    const QString input = QDir(env.root()).filePath(QStringLiteral("in.pdf"));
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(carriedContentPdf());
    file.close();

    ToolRun run;
    ASSERT_TRUE(tool.run(run, openPdfFile(input)).ok());
    auto published = run.publish();
    ASSERT_TRUE(published.ok());
    // This holds for page images too, because their folder counts as one published path.
    ASSERT_EQ(published.value().paths.size(), 1);
    const QString output = published.value().paths.front();
    // Page 2 is turned 90°, page 3 cropped to 555×380 of its 595×420.
    for (int page : {2, 3}) {
        SCOPED_TRACE(page);
        // The page number is padded to three digits, so page 2 is read from Page 002.png.
        const QImage made = tool.images
            ? QImage(QDir(output).filePath(QStringLiteral("Page %1.png").arg(page, 3, 10, QLatin1Char('0'))))
            : mutoolPage(output, page);
        expectSameShape(made, mutoolPage(input, page));
    }
}

// The parameters are indexes into the table, so a case added there is run without a change here.
INSTANTIATE_TEST_SUITE_P(RedrawingTools, RedrawnPageBoxTest, ::testing::Range(0, int(std::size(redrawCases))));

// Tools that place the pages of a source into a new document: what the
// pages share (a font, an image) arrives there once, not once per page.
const RedrawCase placingCases[] = {
    {"n-up", [](ToolRun& run, const PdfDocument& doc) { return nUpPDF(run, doc, "out", 0, false); }, false},
    {"combine", [](ToolRun& run, const PdfDocument& doc) { return combineToSinglePage(run, doc, "out"); }, false},
    {"resize", [](ToolRun& run, const PdfDocument& doc) { return resizePagesToTarget(run, doc, "out", 0); }, false},
    {"flatten", [](ToolRun& run, const PdfDocument& doc) { return flattenPDF(run, doc, "out"); }, false},
};

// Three pages drawing one dark image and one font's text.
QByteArray sharedResourcesPdf()
{
    // Objects are numbered by their place in this list, starting at 1, so inserting one shifts
    // every reference after it. Pages 3 to 5 share resources 6 and content 9, and through the
    // resources font 7 and image 8. The image is drawn 100 pt square from (50, 50) and the text
    // sits at y = 300, so the two do not touch.
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources 6 0 R /Contents 9 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources 6 0 R /Contents 9 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources 6 0 R /Contents 9 0 R >>",
        "<< /Font << /F1 7 0 R >> /XObject << /Im1 8 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        rawStream(QByteArray(64 * 64 * 3, '\x20'), "/Type /XObject /Subtype /Image /Width 64 /Height 64 "
                                                   "/ColorSpace /DeviceRGB /BitsPerComponent 8"),
        rawStream("q 100 0 0 100 50 50 cm /Im1 Do Q BT /F1 24 Tf 50 300 Td (Shared) Tj ET"),
    });
}

// How many patches of the fixture's image colour (grey 0x20) `image` shows:
// areas of at least 50 pixels, so that text edges do not count.
int imageSquares(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const int w = gray.width();
    const int h = gray.height();
    std::vector<char> seen(size_t(w) * size_t(h), 0);
    // Accepts greys from 20 to 44 around 0x20, which is 32. That leaves out solid black text and
    // white paper, while smoothed text edges can still fall inside and are removed by the area
    // limit.
    const auto isImage = [&](int x, int y) { return std::abs(gray.constScanLine(y)[x] - 0x20) <= 12; };
    int patches = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (seen[size_t(y) * w + x] || !isImage(x, y))
                continue;
            int area = 0;
            // A flood fill with its own stack, since a patch of thousands of pixels would recurse
            // too deeply.
            std::vector<QPoint> stack{{x, y}};
            // Pixels are marked when they are pushed, not when they are popped, so none enters the
            // stack twice and the area counts each one once.
            seen[size_t(y) * w + x] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++area;
                for (const QPoint& n : {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)}) {
                    // The bounds tests come first because the lookups after them would otherwise
                    // read outside the image.
                    if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h || seen[size_t(n.y()) * w + n.x()]
                        || !isImage(n.x(), n.y()))
                        continue;
                    seen[size_t(n.y()) * w + n.x()] = 1;
                    stack.push_back(n);
                }
            }
            if (area >= 50)
                ++patches;
        }
    }
    return patches;
}

class PlacingToolTest : public ::testing::TestWithParam<int> {
protected:
    TempEnvironment env;
};

TEST_P(PlacingToolTest, WhatPagesShareArrivesOnceAndStillDraws)
{
    if (!hasTool(QStringLiteral("qpdf")) || !hasTool(QStringLiteral("mutool")))
        GTEST_SKIP() << "qpdf or mutool is not installed";
    const RedrawCase& tool = placingCases[GetParam()];
    SCOPED_TRACE(tool.name);
    ToolRun run;
    ASSERT_TRUE(tool.run(run, openPdf(sharedResourcesPdf())).ok());
    auto published = run.publish();
    ASSERT_TRUE(published.ok());
    ASSERT_EQ(published.value().paths.size(), 1);
    const QString output = published.value().paths.front();

    QByteArray json;
    ASSERT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--json"), output}, &json), 0);
    // The closing quote in the pattern keeps longer names such as /FontDescriptor from being
    // counted.
    EXPECT_EQ(json.count("\"/Type\": \"/Font\""), 1);
    EXPECT_EQ(json.count("\"/Subtype\": \"/Image\""), 1);

    // Every placement still draws the image and the text.
    const PdfDocument made = openPdfFile(output);
    // The total is taken over all output pages because the tools spread the three sources
    // differently: combining puts them on one page, while resizing keeps three. A single stored
    // copy would also be found if a placement had lost its content, so the count of three has to
    // hold as well.
    int texts = 0;
    for (int i = 0; i < made.pageCount(); ++i)
        texts += int(made.page(i).string().count(QStringLiteral("Shared")));
    EXPECT_EQ(texts, 3);
    int images = 0;
    // mutool counts pages from 1, unlike page() in the loop above.
    for (int page = 1; page <= made.pageCount(); ++page)
        images += imageSquares(mutoolPage(output, page));
    EXPECT_EQ(images, 3);
}

INSTANTIATE_TEST_SUITE_P(PlacingTools, PlacingToolTest, ::testing::Range(0, int(std::size(placingCases))));

} // namespace
} // namespace davu::test
