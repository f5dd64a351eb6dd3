// Pages that a tool draws anew show what a viewer shows: the crop box, turned
// by /Rotate, measured against mutool draw of the input.
#include "DoctoolsTestSupport.h"

#include "doctools/ImageConversions.h"
#include "doctools/SecurityEngines.h"
#include "support/CarriedContentPdf.h"

#include <QImage>

#include <functional>

namespace davu::test {
namespace {

// The box of pixels darker than mid grey; empty for a blank image.
QRect inkBounds(const QImage& image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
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
    EXPECT_EQ(runProgram(QStringLiteral("mutool"), args), 0);
    return QImage(out);
}

void expectSameShape(const QImage& made, const QImage& reference)
{
    ASSERT_FALSE(made.isNull());
    ASSERT_FALSE(reference.isNull());
    EXPECT_LE(std::abs(made.width() - reference.width()), 1) << made.width() << " vs " << reference.width();
    EXPECT_LE(std::abs(made.height() - reference.height()), 1) << made.height() << " vs " << reference.height();
    const QRect a = inkBounds(made);
    const QRect b = inkBounds(reference);
    ASSERT_FALSE(b.isEmpty());
    for (const auto& [mine, theirs] : {std::pair{a.left(), b.left()}, std::pair{a.top(), b.top()},
                                       std::pair{a.right(), b.right()}, std::pair{a.bottom(), b.bottom()}})
        EXPECT_LE(std::abs(mine - theirs), 2) << "ink " << a.x() << "," << a.y() << " " << a.width() << "×"
                                               << a.height() << " vs " << b.x() << "," << b.y() << " " << b.width()
                                               << "×" << b.height();
}

struct RedrawCase {
    const char* name;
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
         return exportPageImages(run, doc, "out", {0, 1, 2}, PageImageFormat::png, 0.9, 1);
     },
     true},
};

class RedrawnPageBoxTest : public ::testing::TestWithParam<int> {
protected:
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
    ASSERT_EQ(published.value().paths.size(), 1);
    const QString output = published.value().paths.front();
    // Page 2 is turned 90°, page 3 cropped to 555×380 of its 595×420.
    for (int page : {2, 3}) {
        SCOPED_TRACE(page);
        const QImage made = tool.images
            ? QImage(QDir(output).filePath(QStringLiteral("Page %1.png").arg(page, 3, 10, QLatin1Char('0'))))
            : mutoolPage(output, page);
        expectSameShape(made, mutoolPage(input, page));
    }
}

INSTANTIATE_TEST_SUITE_P(RedrawingTools, RedrawnPageBoxTest, ::testing::Range(0, int(std::size(redrawCases))));

} // namespace
} // namespace davu::test
