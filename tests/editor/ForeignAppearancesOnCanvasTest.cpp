// Other programs' annotations on the editor's canvas, drawn as readers show
// them: their own drawings turned with the page (or kept upright where they
// ask to be), those their flags hide left out, and nothing of what the file
// holds drawn past the page's crop box.
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/geometry/PageViewGeometry.h"

#include "editor/DrawnOutputFiles.h"
#include "editor/OutputEditor.h"
#include "support/ExternalTools.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

const QString foreignFolder = QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/");

constexpr qlonglong hiddenFlags = 2 | 32; // Hidden, NoView
constexpr qlonglong noRotateFlag = 16;

const QStringList drawnFromTheirOwnDrawing{QStringLiteral("Text"), QStringLiteral("FreeText"), QStringLiteral("Stamp")};
// Text markups, drawn from their quadrilaterals: a squiggle on the side of
// each that its points' order makes the text's foot, whichever way the page
// turns. (The underline and strike-out lie on the page's dark box, where
// grey hides them: they are judged on white pages elsewhere.)
const QStringList markups{QStringLiteral("Highlight"), QStringLiteral("Squiggly")};

// The grey the canvas's margin is filled with, round the page.
constexpr uchar marginGrey = 160;

// The editor's canvas as the editor draws it over `input`, at 72 dpi: over
// `bare` (Poppler's page without its annotations, the page view's part),
// with `margin` pixels of canvas round the page, in grey as Poppler makes it.
QImage canvasRoundPage(const QString& input, const QImage& bare, int margin)
{
    QImage drawn(bare.size() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(QColor(marginGrey, marginGrey, marginGrey));
    OutputEditor opened(input);
    SavePieces& editor = opened.editor;
    const PdfPage shown = editor.session.pdfDocument.page(0);
    if (shown.isNull())
        return {};
    // The canvas holds the view's geometry weakly: it lives as long as the canvas.
    const auto geometry = std::make_shared<PageViewGeometry>(&editor.pageView);
    AnnotationCanvasView canvas;
    canvas.setStore(editor.session.store);
    canvas.setImageService(editor.session.imageService);
    canvas.setBlendModes(editor.session.blendModes);
    canvas.setShowing(editor.session.showing);
    canvas.attach(geometry);
    canvas.offscreen = AnnotationCanvasView::Offscreen{
        shown.displayTransform(PdfBox::Crop) * QTransform(1, 0, 0, -1, margin, bare.height() + margin), 1};
    canvas.resize(drawn.size());
    {
        QPainter painter(&drawn);
        painter.drawImage(margin, margin, bare);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        canvas.drawContent(painter, QRectF(canvas.rect()));
    }
    QImage grey(drawn.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x)
            grey.scanLine(y)[x] = uchar(qGray(row[x]));
    }
    return grey;
}

// A row's page as every reader draws it at 72 dpi: Poppler with and without
// the annotations, and the canvas over the bare page with a margin round it.
struct DrawnRow {
    QImage poppler;
    QImage bare;
    QImage canvas; // with `margin` pixels of canvas round the page
    int margin = 0;

    // The canvas's part over the page.
    QImage canvasPage() const { return canvas.copy(margin, margin, bare.width(), bare.height()); }
};

// Pixels of the margin round the page that the canvas drew on.
int drawnPastThePage(const DrawnRow& row)
{
    int drawn = 0;
    const QRect page(row.margin, row.margin, row.bare.width(), row.bare.height());
    for (int y = 0; y < row.canvas.height(); ++y) {
        const uchar* line = row.canvas.constScanLine(y);
        for (int x = 0; x < row.canvas.width(); ++x)
            if (!page.contains(x, y) && std::abs(int(line[x]) - int(marginGrey)) > 8)
                ++drawn;
    }
    return drawn;
}

// Of the pixels `a` changed from `bare` inside `box`, the share `b` changed
// within a pixel of them: how much of one drawing lies where the other's does.
double sharedShare(const QImage& a, const QImage& b, const QImage& bare, const QRect& box)
{
    const auto changed = [&bare](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height()
               && std::abs(int(image.constScanLine(y)[x]) - int(bare.constScanLine(y)[x])) > 8;
    };
    int all = 0, shared = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!changed(a, x, y))
                continue;
            ++all;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = changed(b, x + dx, y + dy);
            shared += near ? 1 : 0;
        }
    return all == 0 ? 1.0 : double(shared) / all;
}

QString boxText(const QRect& r)
{
    return QString::asprintf("%d,%d %d x %d", r.left(), r.top(), r.width(), r.height());
}

} // namespace

// Pages upright, turned by /Rotate 90, 180 and 270, and cropped (also into
// the annotations), holding another program's annotations with drawings of
// their own (MuPDF's: a note with /F 28, a text box, an "APPROVED" stamp,
// shapes, lines and markup, the markup's points in the order that puts the
// text's foot at the top of each quad), some hidden by their flags (an ink
// with /F 6, a circle with /F 36), the same hidden without drawings, and a
// stamp larger than its page. The canvas draws each annotation where
// Poppler draws it (72 dpi: its box within 10 % + 4 pixels), the stamp as
// Poppler draws it (not squeezed into the turned box), a highlight the crop
// box cuts as far as it shows, the hidden ones nowhere, and nothing past the
// page.
TEST(ForeignAppearancesOnCanvas, DrawnAsPopplerDrawsThemOnTurnedAndCroppedPages)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    test::TempEnvironment env;
    const QString notes = foreignFolder + QStringLiteral("foreign-notes-turned-90.pdf");
    const QString withoutDrawings = foreignFolder + QStringLiteral("foreign-without-appearances.pdf");
    const QString pastThePage = foreignFolder + QStringLiteral("stamp-past-its-page.pdf");
    const struct {
        const char* name;
        const QString& fixture;
        int rotation;
        QRectF crop;          // none: as the fixture has it
        bool hides;           // its ink is made Hidden and its circle NoView
        int compared;         // notes, text boxes and stamps shown
        int markedUp;         // text markups shown
        bool upright = false; // its stamp is made NoRotate
    } rows[] = {
        {"upright", notes, 0, {}, true, 3, 2},
        {"turned by /Rotate 90", notes, 90, {}, true, 3, 2},
        {"turned by /Rotate 180", notes, 180, {}, true, 3, 2},
        {"turned by /Rotate 270", notes, 270, {}, true, 3, 2},
        // The highlight half outside the crop box.
        {"turned by /Rotate 270 and cropped", notes, 270, QRectF(20, 20, 572, 752), true, 3, 2},
        {"turned by /Rotate 90 and cropped into the annotations", notes, 90, QRectF(40, 60, 500, 700), true, 3, 1},
        {"turned by /Rotate 270, the stamp staying upright", notes, 270, {}, false, 3, 2, true},
        {"without drawings of their own", withoutDrawings, 0, {}, true, 0, 1},
        {"a stamp past its page", pastThePage, 0, {}, false, 1, 0},
        {"a stamp past its turned and cropped page", pastThePage, 90, QRectF(30, 40, 240, 250), false, 1, 0},
    };
    int made = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = env.root() + QStringLiteral("/row-%1").arg(made++);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString input = folder + QStringLiteral("/in.pdf");
        const auto change = [&row](PdfPage page) {
            for (PdfAnnotation& a : page.annotations()) {
                if (row.hides && a.type() == QLatin1String("Ink") && !a.setValue(QStringLiteral("/F"), 6).ok())
                    return false;
                if (row.hides && a.type() == QLatin1String("Circle") && !a.setValue(QStringLiteral("/F"), 36).ok())
                    return false;
                if (row.upright && a.type() == QLatin1String("Stamp")
                    && !a.setValue(QStringLiteral("/F"), 4 | noRotateFlag).ok())
                    return false;
            }
            return page.setRotation(row.rotation).ok() && (row.crop.isEmpty() || page.setCropBox(row.crop).ok());
        };
        PdfResult<PdfDocument> fixture = PdfDocument::openFile(row.fixture);
        ASSERT_TRUE(fixture.ok());
        ASSERT_TRUE(change(fixture.value().page(0)));
        ASSERT_TRUE(fixture.value().writeToFile(input).ok());

        DrawnRow drawn;
        drawn.margin = 80;
        drawn.poppler = popplerGreyPage(input, 72);
        drawn.bare = popplerGreyPage(input, 72, false);
        drawn.canvas = canvasRoundPage(input, drawn.bare, drawn.margin);
        ASSERT_FALSE(drawn.poppler.isNull());
        ASSERT_EQ(drawn.bare.size(), drawn.poppler.size());
        ASSERT_EQ(drawn.canvas.size(), drawn.bare.size() + QSize(2 * drawn.margin, 2 * drawn.margin));
        EXPECT_EQ(drawnPastThePage(drawn), 0);
        const QImage canvas = drawn.canvasPage();

        PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
        ASSERT_TRUE(opened.ok());
        const PdfPage page = opened.value().page(0);
        const QTransform shown = page.displayTransform(PdfBox::Crop);
        int compared = 0, markedUp = 0, hidden = 0;
        for (const PdfAnnotation& a : page.annotations()) {
            if (a.type() == QLatin1String("Popup"))
                continue;
            const qlonglong flags = a.value(QStringLiteral("/F")).toLongLong();
            SCOPED_TRACE(a.type().toStdString() + " /F " + std::to_string(flags));
            QRectF around = shown.mapRect(a.bounds()).adjusted(-4, -4, 4, 4);
            // One that stays upright hangs from its top-left corner in the
            // page's own space: look there too, at least as far as the
            // editor's own 40-point icon reaches.
            if (flags & noRotateFlag) {
                const QPointF corner = shown.map(QPointF(a.bounds().left(), a.bounds().bottom()));
                const QSizeF upright = a.bounds().size().expandedTo(QSizeF(40, 40));
                around |= QRectF(corner.x() - 4, corner.y() - upright.height() - 4, upright.width() + 8,
                                 upright.height() + 8);
            }
            const QRect expected = changedExtentIn(drawn.poppler, drawn.bare, around, 72);
            const QRect found = changedExtentIn(canvas, drawn.bare, around, 72);
            SCOPED_TRACE("Poppler " + boxText(expected).toStdString() + ", canvas " + boxText(found).toStdString());
            if (flags & hiddenFlags) {
                ++hidden;
                EXPECT_TRUE(expected.isEmpty());
                EXPECT_TRUE(found.isEmpty());
                continue;
            }
            // The kinds whose own drawing the canvas shows as it stands or
            // placed as readers place it, and the markups; the others are
            // drawn from what they are (shapes, lines) and judged elsewhere.
            const bool markup = markups.contains(a.type());
            if (!drawnFromTheirOwnDrawing.contains(a.type()) && !markup)
                continue;
            // Outside the crop box Poppler shows nothing, and neither does the canvas.
            if (expected.isEmpty()) {
                EXPECT_TRUE(found.isEmpty());
                continue;
            }
            ++(markup ? markedUp : compared);
            ASSERT_FALSE(found.isEmpty());
            const double across = 0.1 * expected.width() + 4;
            const double along = 0.1 * expected.height() + 4;
            // The editor sets a text box's words inside its own margins (4
            // points along the lines, 2 and the line's leading across them),
            // a little further in than the drawing read from the file does.
            const double margin = a.type() == QLatin1String("FreeText") ? 4 : 0;
            EXPECT_NEAR(found.left(), expected.left(), across + margin);
            EXPECT_NEAR(found.top(), expected.top(), along + margin);
            EXPECT_NEAR(found.width(), expected.width(), across);
            EXPECT_NEAR(found.height(), expected.height(), along);
            // A stamp is its own drawing: the canvas's pixels lie where Poppler's do.
            if (a.type() == QLatin1String("Stamp")) {
                const QRect box = expected.united(found);
                EXPECT_GE(sharedShare(drawn.poppler, canvas, drawn.bare, box), 0.8);
                EXPECT_GE(sharedShare(canvas, drawn.poppler, drawn.bare, box), 0.8);
            }
        }
        EXPECT_EQ(compared, row.compared);
        EXPECT_EQ(markedUp, row.markedUp);
        EXPECT_EQ(hidden, row.hides ? 2 : 0);
    }
}
