// Other programs' annotations saved without an appearance of their own look
// as Poppler (and mutool) draws them, in the editor's drawing of them and so
// in every output that takes that drawing (Print to a file, the flattened
// copies, the Flatten tool): a highlight at full strength, a text box framed
// in its text's colour (one point wide where neither /BS nor /Border says,
// also with an empty /C), a note's icon at Poppler's size from its corner.
#include "editor/DrawnOutputFiles.h"
#include "interchange/AppearanceLessAnnotations.h"
#include "platform/pdf/PdfPage.h"
#include "render/AnnotationPainter.h"

#include "support/RawObjectsPdf.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <map>

using namespace davu;
using namespace davu::test;

namespace {

// Writes a one-page PDF whose annotations carry no /AP, has Poppler draw it with and without them,
// and holds the drawing from each output against Poppler's. The page without annotations is the
// baseline: fills and icons are judged by the pixels that differ from it, frames by how far they
// are from white. The table of annotations feeds both the page and the checks, so a new row is
// written and judged without further code. The scale is one pixel to a point throughout, which
// lets page rectangles serve as pixel boxes once turned and flipped.
enum class Look { fill, frame, icon };

struct Plain {
    const char* name;
    // In PDF page space, where y grows upwards, so QRectF's top() is the lower edge on paper:
    // QRectF(70, 495, 250, 20) covers y 495 to 515, as the highlight's /QuadPoints do.
    QRectF rect;
    QByteArray entries;
    Look judged; // by its commonest colour, its frame's colour, or its icon's box
};

const Plain plain[] = {
    {"highlight", QRectF(70, 495, 250, 20),
     "/Subtype /Highlight /C [1 1 0] /QuadPoints [70 515 320 515 70 495 320 495]", Look::fill},
    {"text box without a border entry", QRectF(100, 600, 200, 40),
     "/Subtype /FreeText /Contents (No border entries) /DA (/Helv 12 Tf 0 0 1 rg)", Look::frame},
    {"text box with an empty colour", QRectF(320, 600, 200, 40),
     "/Subtype /FreeText /Contents (Empty colour) /DA (/Helv 12 Tf 0 0 1 rg) /C [] /BS << /W 1 >>", Look::frame},
    {"text box framed two points wide", QRectF(100, 200, 200, 40),
     "/Subtype /FreeText /Contents (Red) /DA (/Helv 12 Tf 1 0 0 rg) /C [0.9 0.9 0.9] /Border [0 0 2]", Look::frame},
    {"note", QRectF(400, 400, 20, 20), "/Subtype /Text /C [1 0.8 0] /Contents (a note)", Look::icon},
};

QByteArray plainPage(int rotation)
{
    // The order is fixed by the references: the body at index i is object i + 1, so the font at
    // index 3 is "4 0 R". The page's own body stays empty here, as its /Annots list is known only
    // after the loop.
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             {},
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                             rawStream("BT /F1 14 Tf 72 500 Td (Some words under a highlight here) Tj ET")};
    QByteArray annots;
    for (const Plain& a : plain) {
        // The number is taken before the body is appended: with five bodies in the list the first
        // annotation is object 6, and the fifth is object 10.
        annots += QByteArray::number(bodies.size() + 1) + " 0 R ";
        // /F 4 is the Print flag, without which a printed output could rightly leave the
        // annotation out.
        bodies << "<< /Type /Annot " + a.entries + " /F 4 /Rect " + rawRect(a.rect) + " >>";
    }
    bodies[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " + QByteArray::number(rotation)
                + " /Resources << /Font << /F1 4 0 R /Helv 4 0 R >> >> /Contents 5 0 R /Annots [" + annots + "] >>";
    return rawObjectsPdf(bodies);
}

QImage grey(const QImage& page)
{
    return page.convertToFormat(QImage::Format_Grayscale8);
}

// The colour most of the pixels inside `box` that differ from `bare` take.
QColor commonestChanged(const QImage& page, const QImage& bare, const QRect& box)
{
    std::map<QRgb, int> counts;
    // bottom() and right() of a QRect are inclusive, hence <= and the size less one. The clamping
    // keeps pixelColor inside the image for boxes that reach over the page's edge.
    for (int y = std::max(0, box.top()); y <= std::min(page.height() - 1, box.bottom()); ++y)
        for (int x = std::max(0, box.left()); x <= std::min(page.width() - 1, box.right()); ++x) {
            const QColor p = page.pixelColor(x, y), q = bare.pixelColor(x, y);
            // A pixel counts once a single channel is off by more than 8, so slight rendering
            // differences stay out. Letters that look the same under a highlight are not counted
            // either, which leaves its colour on the blank paper as the commonest.
            if (std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())})
                > 8)
                ++counts[p.rgb()];
        }
    // White is the answer when nothing changed, so a highlight that was not drawn fails against
    // Poppler's yellow.
    QRgb best = qRgb(255, 255, 255);
    int most = 0;
    for (const auto& [rgb, count] : counts)
        if (count > most)
            best = rgb, most = count;
    return QColor(best);
}

// A frame's colour: the pixel furthest from white on the middle third of the
// box's left edge as shown (two pixels either side of it).
QColor frameColour(const QImage& page, const QRect& box)
{
    QColor darkest(Qt::white);
    int far = 0;
    // For a box 40 pixels high a third is 13, so 14 rows are looked at, well away from the corners
    // and the top and bottom edges.
    for (int y = box.top() + box.height() / 3; y <= box.bottom() - box.height() / 3; ++y)
        for (int x = box.left() - 2; x <= box.left() + 2; ++x) {
            const QColor c = page.pixelColor(std::clamp(x, 0, page.width() - 1), std::clamp(y, 0, page.height() - 1));
            // 765 is three times 255, so white scores 0 and a pure blue or red 510. The 0.9 grey
            // behind the red text scores under 80, so the frame wins over the fill next to it.
            const int distance = 765 - c.red() - c.green() - c.blue();
            if (distance > far)
                far = distance, darkest = c;
        }
    return darkest;
}

::testing::AssertionResult sameColour(const QColor& found, const QColor& expected, int tolerance)
{
    const bool same = std::abs(found.red() - expected.red()) <= tolerance
                      && std::abs(found.green() - expected.green()) <= tolerance
                      && std::abs(found.blue() - expected.blue()) <= tolerance;
    return same ? ::testing::AssertionSuccess()
                : ::testing::AssertionFailure()
                      << "drawn " << found.name().toStdString() << ", Poppler " << expected.name().toStdString();
}

// The editor's drawing of what the page shows without an appearance, over
// Poppler's drawing of the page without its annotations.
QImage editorsDrawing(const QString& input, const QImage& bare)
{
    PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
    // The null image has no size, so the size check in the test stops there.
    if (!opened.ok())
        return {};
    const PdfPage page = opened.value().page(0);
    // Qt applies the left factor first: the page is turned as shown, then flipped, since image
    // rows count downwards. On the upright page, 792 high, y 515 lands on row 277.
    const QTransform toPixels =
        page.displayTransform(PdfBox::Crop) * QTransform(1, 0, 0, -1, 0, page.displaySize(PdfBox::Crop).height());
    QImage drawn = bare.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&drawn);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const AnnotationPainter annotations(toPixels, 1, page.rotation());
    for (const AnyAnnotation& model : AppearanceLessAnnotations::read(opened.value()).models) {
        // Keeps pen, brush or transform changes made for one annotation from reaching the next.
        painter.save();
        annotations.drawAnnotation(model, painter);
        painter.restore();
    }
    painter.end();
    return drawn.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(AppearanceLessLook, DrawnAsPopplerDrawsThem)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    TempEnvironment env;
    std::vector<std::pair<DrawnOutput, const char*>> outputs{{DrawnOutput::canvas, "the editor's drawing"}};
    outputs.insert(outputs.end(), std::begin(drawnOutputs), std::end(drawnOutputs));
    for (const int rotation : {0, 90}) {
        SCOPED_TRACE(rotation == 0 ? "upright" : "turned by /Rotate 90");
        const QString folder = env.root() + QStringLiteral("/turned-%1").arg(rotation);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString input = folder + QStringLiteral("/in.pdf");
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(plainPage(rotation)), 0);
        // Closing flushes the buffered bytes; Poppler and openFile read the file by its path right
        // after.
        file.close();
        const QImage poppler = popplerShownPage(input, 72, true, false);
        const QImage bare = popplerShownPage(input, 72, false, false);
        ASSERT_FALSE(poppler.isNull());
        ASSERT_EQ(poppler.size(), bare.size());
        PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
        ASSERT_TRUE(opened.ok());
        const PdfPage page = opened.value().page(0);
        const QTransform toPixels =
            page.displayTransform(PdfBox::Crop) * QTransform(1, 0, 0, -1, 0, page.displaySize(PdfBox::Crop).height());
        for (const auto& [output, name] : outputs) {
            SCOPED_TRACE(name);
            const QString outputFolder = folder + QStringLiteral("/%1").arg(int(output));
            ASSERT_TRUE(QDir().mkpath(outputFolder));
            QImage drawn;
            // The canvas is painted in this process over the bare page; the other outputs are
            // files that Poppler draws with the same settings as the reference.
            if (output == DrawnOutput::canvas) {
                drawn = editorsDrawing(input, bare);
            } else {
                const QString path = drawnOutputOf(output, input, outputFolder);
                ASSERT_FALSE(path.isEmpty());
                drawn = popplerShownPage(path, 72, true, false);
            }
            ASSERT_EQ(drawn.size(), bare.size());
            for (const Plain& a : plain) {
                SCOPED_TRACE(a.name);
                // mapRect gives an upright rectangle again after the flip, and toAlignedRect
                // rounds outwards so that partly covered pixels belong to the box. The box at
                // (100, 600), 200 by 40, becomes rows 152 to 191 on the upright page.
                const QRect shown = toPixels.mapRect(a.rect).toAlignedRect();
                switch (a.judged) {
                case Look::fill:
                    EXPECT_TRUE(
                        sameColour(commonestChanged(drawn, bare, shown), commonestChanged(poppler, bare, shown), 16));
                    break;
                case Look::frame:
                    // With no frame in either drawing both colours would be white and agree, so
                    // Poppler's must be there first.
                    ASSERT_NE(frameColour(poppler, shown), QColor(Qt::white)) << "Poppler frames it";
                    // Wider than the 16 for fills: antialiasing can spread a line one or two
                    // pixels wide over its neighbours and pale it.
                    EXPECT_TRUE(sameColour(frameColour(drawn, shown), frameColour(poppler, shown), 60));
                    break;
                case Look::icon: {
                    // Poppler's icon hangs from the rectangle's top-left corner.
                    const QRect around = shown.adjusted(-8, -8, 40, 40);
                    // Only the box of the changed pixels is compared, not the icon's colour. The
                    // search area reaches further right and down because the icon may be larger
                    // than its rectangle: 20 by 20 grows to 68 by 68.
                    const QRect expected = changedPixelsIn(grey(poppler), grey(bare), around);
                    const QRect found = changedPixelsIn(grey(drawn), grey(bare), around);
                    ASSERT_FALSE(expected.isEmpty());
                    // A tenth of the width plus 4 pixels: an icon 20 wide may be off by 6.
                    const double tolerance = 0.1 * expected.width() + 4;
                    EXPECT_NEAR(found.left(), expected.left(), tolerance);
                    EXPECT_NEAR(found.top(), expected.top(), tolerance);
                    EXPECT_NEAR(found.width(), expected.width(), tolerance);
                    EXPECT_NEAR(found.height(), expected.height(), tolerance);
                    break;
                }
                }
            }
        }
    }
}
