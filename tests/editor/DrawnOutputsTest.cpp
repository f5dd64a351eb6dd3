// Every output that draws a document's pages into new ones (Print to a
// file, the editor's and the library's flattened copies, the Flatten tool)
// shows each annotation of page 1 as Poppler draws the document: the other
// programs' annotations saved without an appearance stream too, and the
// text under a highlight stays as readable as Poppler shows it. The canvas
// shows a page turned in the window as Poppler draws the file holding that
// turn, and the thumbnails and page cards draw what the canvas draws.
#include "doctools/SecurityEngines.h"
#include "doctools/ToolRun.h"
#include "editor/EditorShareExportController.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "pages/EditorNavigatorViewController.h"
#include "pages/NavigatorPagesTab.h"
#include "pages/PageManagerViewController.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/geometry/PageViewGeometry.h"

#include "editor/DrawnOutputFiles.h"
#include "editor/PageManagerDoneAndSave.h"
#include "editor/OutputEditor.h"
#include "editor/SavePieces.h"
#include "support/ExternalTools.h"
#include "support/EventWait.h"
#include "support/RawObjectsPdf.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace davu;
using namespace davu::test;

namespace {

// What a page of `dpi` shows inside `rect` (page space, y up): pixels
// darker than text's edge (Poppler's grey below 200: strokes, letters),
// those marked at all (below 245: a highlight's or a fill's tint too), and
// the share of those as dark as a letter's core (below 96).
struct Inked {
    int dark = 0;
    int marked = 0;
    double letterShare = 0;
};

Inked inkedIn(const QImage& page, const QRectF& rect, int dpi)
{
    const double s = dpi / 72.0;
    const QRect pixels(QPoint(int(rect.left() * s), int(page.height() - rect.bottom() * s)),
                       QPoint(int(rect.right() * s), int(page.height() - rect.top() * s)));
    Inked inked;
    int all = 0, letters = 0;
    for (int y = std::max(0, pixels.top()); y <= std::min(page.height() - 1, pixels.bottom()); ++y) {
        const uchar* row = page.constScanLine(y);
        for (int x = std::max(0, pixels.left()); x <= std::min(page.width() - 1, pixels.right()); ++x) {
            ++all;
            inked.dark += row[x] < 200 ? 1 : 0;
            inked.marked += row[x] < 245 ? 1 : 0;
            letters += row[x] < 96 ? 1 : 0;
        }
    }
    inked.letterShare = all == 0 ? 0 : double(letters) / all;
    return inked;
}

// The editor's canvas over the page at `input` as the editor shows it: the
// canvas's drawing of the annotations it read, over Poppler's drawing of the
// page without them (the page view's part), at `dpi`. With `inWindow`, once
// that is done in the window, over Poppler's drawing of `shownAs`, a file
// holding the page as the window then shows it.
QImage canvasDrawing(const QString& input, int dpi, const InWindow& inWindow = {}, const QString& shownAs = {})
{
    QImage page = popplerGreyPage(shownAs.isEmpty() ? input : shownAs, dpi, false)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (page.isNull())
        return {};
    test::OutputEditor opened(input);
    test::SavePieces& editor = opened.editor;
    if (inWindow && !inWindow(editor))
        return {};
    const PdfPage shown = editor.session.pdfDocument.page(0);
    if (shown.isNull())
        return {};
    const double s = dpi / 72.0;
    // The canvas holds the view's geometry weakly: it lives as long as the canvas.
    const auto geometry = std::make_shared<PageViewGeometry>(&editor.pageView);
    AnnotationCanvasView canvas;
    canvas.setStore(editor.session.store);
    canvas.setImageService(editor.session.imageService);
    canvas.setBlendModes(editor.session.blendModes);
    canvas.setShowing(editor.session.showing);
    canvas.attach(geometry);
    canvas.offscreen = AnnotationCanvasView::Offscreen{
        shown.displayTransform(PdfBox::Crop) * QTransform(s, 0, 0, -s, 0, page.height()), s};
    canvas.resize(page.size());
    {
        QPainter painter(&page);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        canvas.drawContent(painter, QRectF(canvas.rect()));
    }
    // In grey as Poppler makes it (a weighted sum of the components): Qt's
    // own conversion weighs them in linear light, which pales yellow.
    QImage grey(page.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < page.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < page.width(); ++x)
            out[x] = uchar(qGray(row[x]));
    }
    return grey;
}

// Page 1 of what `output` makes of the PDF at `input` (in `folder`) as
// Poppler draws it at each of `dpis`, or the canvas as the editor shows it;
// none when it could not be made.
std::vector<QImage> drawnPagesOf(DrawnOutput output, const QString& input, const QString& folder,
                                 std::initializer_list<int> dpis)
{
    std::vector<QImage> pages;
    if (output == DrawnOutput::canvas) {
        for (int dpi : dpis)
            pages.push_back(canvasDrawing(input, dpi));
        return pages;
    }
    const QString drawn = drawnOutputOf(output, input, folder);
    if (drawn.isEmpty())
        return pages;
    for (int dpi : dpis)
        pages.push_back(popplerGreyPage(drawn, dpi));
    return pages;
}

struct ShownAnnotation {
    QString type;
    QRectF rect;
};

// The annotations page 1 of `pdf` shows, neither popups nor hidden ones,
// each with its rectangle as the page shows it (its crop box turned by its
// rotation, lower-left corner at the origin, y up).
QList<ShownAnnotation> shownAnnotationsOf(const QString& pdf)
{
    QList<ShownAnnotation> shown;
    PdfResult<PdfDocument> opened = PdfDocument::openFile(pdf);
    if (!opened.ok())
        return shown;
    const PdfPage page = opened.value().page(0);
    for (const PdfAnnotation& a : page.annotations()) {
        const qlonglong flags = a.value(QStringLiteral("/F")).toLongLong();
        if (a.type() != QLatin1String("Popup") && (flags & (2 | 32)) == 0)
            shown.append({a.type(), page.displayTransform(PdfBox::Crop).mapRect(a.bounds())});
    }
    return shown;
}

const QString withoutAppearances =
    QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/foreign-without-appearances.pdf");

// A copy of `fixture` at `path` whose page 1 is changed by `change`.
bool writeChanged(const QString& fixture, const QString& path, const std::function<bool(PdfPage&)>& change)
{
    PdfResult<PdfDocument> opened = PdfDocument::openFile(fixture);
    if (!opened.ok())
        return false;
    PdfPage page = opened.value().page(0);
    return change(page) && opened.value().writeToFile(path).ok();
}

} // namespace

// Other programs' annotations without appearances (a square, circle, ink,
// line, polygon, highlight and strike-out) and pdf.js's comments page with
// appearances, through each output. Each annotation's rectangle holds about
// as many dark and tinted pixels as Poppler shows there (20 dpi, as a
// thumbnail shows it: an annotation left out, or a highlight painted over
// its words, is far off), and under each highlight the letters keep their
// share of the pixels (72 dpi).
TEST(DrawnOutputsTest, ShowEveryAnnotationAsPopplerDrawsTheDocument)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    test::TempEnvironment env;
    const char* fixtures[] = {"foreign-without-appearances.pdf", "pdfjs-comments-p1.pdf"};
    for (const char* fixture : fixtures) {
        const QString input = QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/") + QLatin1String(fixture);
        const QList<ShownAnnotation> annotations = shownAnnotationsOf(input);
        ASSERT_GE(annotations.size(), 7) << fixture;
        const QImage thumbnail = popplerGreyPage(input, 20);
        const QImage page = popplerGreyPage(input, 72);
        ASSERT_FALSE(thumbnail.isNull());
        ASSERT_FALSE(page.isNull());
        for (const auto& [output, name] : drawnOutputs) {
            SCOPED_TRACE(std::string(fixture) + " through " + name);
            const QString folder = env.root() + QStringLiteral("/%1-%2").arg(QLatin1String(fixture)).arg(int(output));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString drawn = drawnOutputOf(output, input, folder);
            ASSERT_FALSE(drawn.isEmpty());
            const QImage drawnThumbnail = popplerGreyPage(drawn, 20);
            const QImage drawnPage = popplerGreyPage(drawn, 72);
            ASSERT_EQ(drawnThumbnail.size(), thumbnail.size());
            ASSERT_EQ(drawnPage.size(), page.size());
            for (const ShownAnnotation& a : annotations) {
                SCOPED_TRACE(a.type.toStdString());
                const Inked expected = inkedIn(thumbnail, a.rect, 20);
                const Inked found = inkedIn(drawnThumbnail, a.rect, 20);
                EXPECT_GE(found.dark, expected.dark * 6 / 10) << "Poppler " << expected.dark;
                EXPECT_LE(found.dark, expected.dark * 3 / 2 + 2) << "Poppler " << expected.dark;
                EXPECT_GE(found.marked, expected.marked * 7 / 10) << "Poppler " << expected.marked;
                if (a.type != QLatin1String("Highlight"))
                    continue;
                const double letters = inkedIn(page, a.rect, 72).letterShare;
                ASSERT_GT(letters, 0.05);
                EXPECT_GE(inkedIn(drawnPage, a.rect, 72).letterShare, letters * 0.7) << "Poppler " << letters;
            }
        }
    }
}

// Pages turned by /Rotate and cropped off their media box's corner, with
// other programs' annotations saved without an appearance (a square, circle,
// ink, line, polygon, highlight, strike-out, underline, squiggly line, text
// box and note): each is
// drawn in the page's own space, on the canvas and in every drawn output,
// where Poppler draws it (72 dpi). A strike-out drawn across its quad as a
// short thick bar, a text box's words set upright in its narrow side, or an
// annotation left where the uncropped or unturned page would show it, are
// far off. A note's icon is the editor's own, larger than Poppler's: it
// starts where Poppler's does and, as Poppler's, stays upright.
TEST(DrawnOutputsTest, AnnotationsWithoutAppearanceFollowTurnedAndCroppedPages)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    test::TempEnvironment env;
    const QRectF offCorner(40, 60, 540, 700);
    const struct {
        const char* name;
        int rotation;
        QRectF crop; // none: the media box
    } pages[] = {
        {"upright", 0, {}},
        {"turned by /Rotate 90", 90, {}},
        {"turned by /Rotate 270", 270, {}},
        {"cropped off the media box's corner", 0, offCorner},
        {"cropped and turned by /Rotate 90", 90, offCorner},
    };
    const auto& outputs = canvasAndDrawnOutputs;
    int made = 0;
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        const QString folder = env.root() + QStringLiteral("/page-%1").arg(made++);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString input = folder + QStringLiteral("/in.pdf");
        ASSERT_TRUE(writeChanged(withoutAppearances, input, [&page](PdfPage& p) {
            // A text box, a note, an underline and a squiggly line without
            // appearances too, clear of the rest.
            const auto markup = [&p](const QString& subtype, const QRectF& quad) {
                PdfAnnotation line = PdfAnnotation::create(subtype, quad);
                return line.setValue(QStringLiteral("/QuadPoints"),
                                     QVariantList{quad.left(), quad.bottom(), quad.right(), quad.bottom(), quad.left(),
                                                  quad.top(), quad.right(), quad.top()})
                           .ok()
                       && line.setValue(QStringLiteral("/C"), QVariantList{0, 0, 1}).ok()
                       && line.setValue(QStringLiteral("/F"), 4).ok() && p.addAnnotation(line).ok();
            };
            PdfAnnotation box = PdfAnnotation::create(QStringLiteral("FreeText"), QRectF(300, 190, 230, 40));
            box.setContents(QStringLiteral("Set along the page"));
            PdfAnnotation note = PdfAnnotation::create(QStringLiteral("Text"), QRectF(530, 600, 20, 20));
            note.setContents(QStringLiteral("a note"));
            return box.setValue(QStringLiteral("/DA"), QStringLiteral("0 g /Helv 14 Tf")).ok()
                   && box.setValue(QStringLiteral("/BS"), QVariantMap{{QStringLiteral("W"), 0}}).ok()
                   && note.setValue(QStringLiteral("/C"), QVariantList{1, 0.8, 0}).ok()
                   && note.setValue(QStringLiteral("/F"), 4).ok() && box.setValue(QStringLiteral("/F"), 4).ok()
                   && p.addAnnotation(box).ok() && p.addAnnotation(note).ok()
                   && markup(QStringLiteral("Underline"), QRectF(300, 245, 240, 30))
                   && markup(QStringLiteral("Squiggly"), QRectF(72, 66, 178, 28)) && p.setRotation(page.rotation).ok()
                   && (page.crop.isEmpty() || p.setCropBox(page.crop).ok());
        }));
        const QList<ShownAnnotation> annotations = shownAnnotationsOf(input);
        ASSERT_EQ(annotations.size(), 11);
        const QImage bare = popplerGreyPage(input, 72, false);
        const QImage poppler = popplerGreyPage(input, 72);
        ASSERT_FALSE(bare.isNull());
        ASSERT_EQ(poppler.size(), bare.size());
        for (const auto& [output, name] : outputs) {
            SCOPED_TRACE(name);
            const QString outputFolder = folder + QStringLiteral("/%1").arg(int(output));
            ASSERT_TRUE(QDir().mkpath(outputFolder));
            const std::vector<QImage> drawn = drawnPagesOf(output, input, outputFolder, {72});
            ASSERT_EQ(drawn.size(), 1u);
            ASSERT_EQ(drawn[0].size(), bare.size());
            for (const ShownAnnotation& a : annotations) {
                SCOPED_TRACE(a.type.toStdString());
                const bool note = a.type == QLatin1String("Text");
                // Poppler's icon reaches 4 points past a note's corner, the editor's 40.
                const double reach = note ? 44 : 4;
                const QRectF around = a.rect.adjusted(-reach, -reach, reach, reach);
                const QRect expected = changedExtentIn(poppler, bare, around, 72);
                const QRect found = changedExtentIn(drawn[0], bare, around, 72);
                ASSERT_FALSE(expected.isEmpty());
                ASSERT_FALSE(found.isEmpty());
                const auto box = [](const QRect& r) {
                    return QString::asprintf("%d,%d %d x %d", r.left(), r.top(), r.width(), r.height()).toStdString();
                };
                SCOPED_TRACE("Poppler " + box(expected) + ", drawn " + box(found));
                const double across = 0.1 * expected.width() + 4;
                const double along = 0.1 * expected.height() + 4;
                if (note) {
                    // Upright from Poppler's corner, whichever way the page turns.
                    EXPECT_NEAR(found.left(), expected.left(), 6);
                    EXPECT_NEAR(found.top(), expected.top(), 6);
                    continue;
                }
                EXPECT_NEAR(found.width(), expected.width(), across);
                EXPECT_NEAR(found.height(), expected.height(), along);
                // The editor sets a text box's words a little lower in it
                // than Poppler does: only its size is Poppler's.
                if (a.type == QLatin1String("FreeText"))
                    continue;
                EXPECT_NEAR(found.left(), expected.left(), across);
                EXPECT_NEAR(found.top(), expected.top(), along);
            }
        }
    }
}

// An annotation's flags choose where it shows, as readers choose: on paper
// what has Print and is not Hidden (as Ghostscript prints), in a flattened
// copy what is neither Hidden nor NoView (as Poppler, mutool and pdf.js show
// the page), with an appearance of its own or without one.
TEST(DrawnOutputsTest, FlagsChooseWhatPrintAndTheFlattenedCopiesShow)
{
    DAVU_REQUIRE_TOOLS("pdftoppm", "gs");
    test::TempEnvironment env;
    // Each of the fixture's first four annotations (a square, a circle, an
    // ink and a line) takes one row's flags.
    const struct {
        qlonglong flags;
        bool printed;
        bool flattened;
    } rows[] = {
        {0, false, true},  // no flag: on screen only
        {4, true, true},   // Print
        {6, false, false}, // Print and Hidden
        {36, true, false}, // Print and NoView
    };
    const auto& outputs = drawnOutputs;
    for (const bool appearance : {false, true}) {
        SCOPED_TRACE(appearance ? "with an appearance" : "without an appearance");
        const QString folder = env.root() + (appearance ? QStringLiteral("/with") : QStringLiteral("/without"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString input = folder + QStringLiteral("/in.pdf");
        QList<QRectF> rects;
        ASSERT_TRUE(writeChanged(withoutAppearances, input, [&](PdfPage& page) {
            const QList<PdfAnnotation> annotations = page.annotations();
            for (int i = 0; i < 4; ++i) {
                PdfAnnotation a = annotations.value(i);
                if (a.isNull() || !a.setValue(QStringLiteral("/F"), rows[i].flags).ok())
                    return false;
                const QSizeF size = a.bounds().size();
                // A dark block over the whole rectangle.
                if (appearance
                    && !a.setAppearanceForm(QByteArray("0 g 0 0 ") + QByteArray::number(size.width()) + " "
                                                + QByteArray::number(size.height()) + " re f",
                                            QRectF(QPointF(0, 0), size))
                            .ok())
                    return false;
                rects.append(a.bounds());
            }
            return true;
        }));
        ASSERT_EQ(rects.size(), 4);

        // The table is what the readers do: Poppler's page, Ghostscript's print.
        const QImage poppler = popplerGreyPage(input, 20);
        const QString printedPrefix = folder + QStringLiteral("/gs.png");
        ASSERT_EQ(test::runTool(QStringLiteral("gs"),
                                {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                 QStringLiteral("-dSAFER"), QStringLiteral("-dPrinted"),
                                 QStringLiteral("-sDEVICE=pnggray"), QStringLiteral("-r20"),
                                 QStringLiteral("-dFirstPage=1"), QStringLiteral("-dLastPage=1"),
                                 QStringLiteral("-o"), printedPrefix, input})
                      .exitCode,
                  0);
        const QImage ghostscript = QImage(printedPrefix).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(poppler.isNull());
        ASSERT_FALSE(ghostscript.isNull());
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(rows[i].flags);
            EXPECT_EQ(inkedIn(poppler, rects[i], 20).dark > 20, rows[i].flattened) << "Poppler";
            EXPECT_EQ(inkedIn(ghostscript, rects[i], 20).dark > 20, rows[i].printed) << "Ghostscript";
        }

        for (const auto& [output, name] : outputs) {
            SCOPED_TRACE(name);
            const QString outputFolder = folder + QStringLiteral("/%1").arg(int(output));
            ASSERT_TRUE(QDir().mkpath(outputFolder));
            const std::vector<QImage> drawn = drawnPagesOf(output, input, outputFolder, {20});
            ASSERT_EQ(drawn.size(), 1u);
            ASSERT_EQ(drawn[0].size(), poppler.size());
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(rows[i].flags);
                const bool shown = output == DrawnOutput::print ? rows[i].printed : rows[i].flattened;
                const int dark = inkedIn(drawn[0], rects[i], 20).dark;
                if (shown)
                    EXPECT_GT(dark, 20);
                else
                    EXPECT_LE(dark, 2);
            }
        }
    }
}

namespace {

// The share of the pixels `expected` darkens past a stroke's edge (below
// 128) inside `pixels` that `found` darkens too, within 2 pixels of where
// they lie moved by `shift`: letters set another way, or squeezed, leave
// most of them white.
double darkKeptIn(const QImage& found, const QImage& expected, const QRect& pixels, const QPoint& shift)
{
    int dark = 0, kept = 0;
    for (int y = std::max(0, pixels.top()); y <= std::min(expected.height() - 1, pixels.bottom()); ++y)
        for (int x = std::max(0, pixels.left()); x <= std::min(expected.width() - 1, pixels.right()); ++x) {
            if (expected.constScanLine(y)[x] >= 128)
                continue;
            ++dark;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    const int fx = x + shift.x() + dx, fy = y + shift.y() + dy;
                    near = fx >= 0 && fy >= 0 && fx < found.width() && fy < found.height()
                           && found.constScanLine(fy)[fx] < 160;
                }
            kept += near ? 1 : 0;
        }
    return dark == 0 ? 1 : double(kept) / dark;
}

// Other programs' annotations with drawings of their own on page 1 of
// `drawn` (72 dpi, grey) as Poppler draws them on page 1 of `pdf`: the
// kinds the canvas shows from their own drawing, and the markups (shapes
// and lines are drawn from what they are and judged elsewhere, notes stay
// upright from their corner), each with its box within a tenth of its size
// and 4 pixels, and inside it the strokes and letters where Poppler has
// them: a stamp's words squeezed into the box it had before a turn, or a
// text box's lines still set along the page as it stood, are far off.
void expectDrawnAsPoppler(const QImage& drawn, const QString& pdf)
{
    const QStringList judged{QStringLiteral("FreeText"), QStringLiteral("Stamp"), QStringLiteral("Highlight"),
                             QStringLiteral("Squiggly")};
    const QList<ShownAnnotation> annotations = shownAnnotationsOf(pdf);
    ASSERT_GE(annotations.size(), 10);
    const QImage bare = popplerGreyPage(pdf, 72, false);
    const QImage poppler = popplerGreyPage(pdf, 72);
    ASSERT_FALSE(poppler.isNull());
    ASSERT_EQ(drawn.size(), poppler.size());
    int compared = 0;
    for (const ShownAnnotation& a : annotations) {
        if (!judged.contains(a.type))
            continue;
        ++compared;
        SCOPED_TRACE(a.type.toStdString());
        const QRectF around = a.rect.adjusted(-4, -4, 4, 4);
        const QRect expected = changedExtentIn(poppler, bare, around, 72);
        const QRect found = changedExtentIn(drawn, bare, around, 72);
        ASSERT_FALSE(expected.isEmpty());
        const auto box = [](const QRect& r) {
            return QString::asprintf("%d,%d %d x %d", r.left(), r.top(), r.width(), r.height()).toStdString();
        };
        SCOPED_TRACE("Poppler " + box(expected) + ", drawn " + box(found));
        const double across = 0.1 * expected.width() + 4;
        const double down = 0.1 * expected.height() + 4;
        EXPECT_NEAR(found.width(), expected.width(), across);
        EXPECT_NEAR(found.height(), expected.height(), down);
        // The editor sets a text box's words inside its own margins, a
        // little further in than the drawing read from the file does.
        const double margin = a.type == QLatin1String("FreeText") ? 4 : 0;
        EXPECT_NEAR(found.left(), expected.left(), across + margin);
        EXPECT_NEAR(found.top(), expected.top(), down + margin);
        // The same strokes and letters, the same way up, where each drawing has them.
        EXPECT_GE(darkKeptIn(drawn, poppler, expected, found.topLeft() - expected.topLeft()), 0.7);
    }
    EXPECT_EQ(compared, 4);
}
} // namespace

// Pages of other programs' annotations with drawings of their own (a stamp,
// a text box, shapes, lines, markups; turned by /Rotate 90, or by 270 and
// cropped), turned further in the window by the page manager's Rotate and
// Done, also again after a save: the canvas, the print and every flattened
// copy show each as Poppler draws the file holding that turn (qpdf
// --rotate).
TEST(DrawnOutputsTest, APageTurnedInTheWindowIsDrawnByEveryOutputAsTheTurnedFile)
{
    DAVU_REQUIRE_TOOLS("pdftoppm", "qpdf");
    test::TempEnvironment env;
    const QString notes = QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign/foreign-notes-turned-90.pdf");
    const QRectF cropped(20, 20, 572, 752);
    const InWindow quarter = [](SavePieces& editor) { return turnInPageManager(editor, 0, 1); };
    const struct {
        const char* name;
        int rotation;
        QRectF crop; // none: the media box
        int quarters;
        InWindow inWindow;
    } rows[] = {
        {"turned by /Rotate 90, then a quarter", 90, {}, 1, quarter},
        {"turned by /Rotate 90, then a quarter, saved, and a quarter again",
         90,
         {},
         2,
         [](SavePieces& editor) {
             return turnInPageManager(editor, 0, 1) && editor.save.saveInPlaceAfterLoad()
                    && turnInPageManager(editor, 0, 1);
         }},
        {"turned by /Rotate 270 and cropped, then a quarter", 270, cropped, 1, quarter},
        {"turned by /Rotate 270 and cropped, then a half", 270, cropped, 2,
         [](SavePieces& editor) { return turnInPageManager(editor, 0, 2); }},
    };
    const auto& outputs = canvasAndDrawnOutputs;
    int made = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString page = env.root() + QStringLiteral("/page-%1.pdf").arg(made);
        const QString turned = env.root() + QStringLiteral("/turned-%1.pdf").arg(made);
        ASSERT_TRUE(writeChanged(notes, page, [&row](PdfPage& p) {
            return p.setRotation(row.rotation).ok() && (row.crop.isEmpty() || p.setCropBox(row.crop).ok());
        }));
        ASSERT_EQ(test::runTool(QStringLiteral("qpdf"),
                                {QStringLiteral("--rotate=+%1:1").arg(row.quarters * 90), page, turned})
                      .exitCode,
                  0);
        for (const auto& [output, name] : outputs) {
            SCOPED_TRACE(name);
            // The window saves into its file: each output starts from a copy.
            const QString folder = env.root() + QStringLiteral("/%1-%2").arg(made).arg(int(output));
            const QString input = folder + QStringLiteral("/in.pdf");
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QFile::copy(page, input));
            if (output == DrawnOutput::canvas) {
                expectDrawnAsPoppler(canvasDrawing(input, 72, row.inWindow, turned), turned);
                continue;
            }
            const QString drawn = drawnOutputOf(output, input, folder, row.inWindow);
            ASSERT_FALSE(drawn.isEmpty());
            expectDrawnAsPoppler(popplerGreyPage(drawn, 72), turned);
        }
        ++made;
    }
}

namespace {

// `image` in grey as Poppler makes it, at `size`.
QImage greyAt(const QImage& image, const QSize& size)
{
    const QImage scaled =
        image.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage grey(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            grey.scanLine(y)[x] = uchar(qGray(row[x]));
    }
    return grey;
}

// `rect` (page space, y up) in the pixels of a drawing `pixels` large of an
// upright page `page` points large.
QRect inPixels(const QRectF& rect, const QSize& pixels, const QSizeF& page)
{
    const double sx = pixels.width() / page.width(), sy = pixels.height() / page.height();
    return QRect(QPoint(int(rect.left() * sx), int(pixels.height() - rect.bottom() * sy)),
                 QPoint(int(rect.right() * sx), int(pixels.height() - rect.top() * sy)));
}

// The mean grey of `image` inside `pixels`.
double meanGreyIn(const QImage& image, const QRect& pixels)
{
    double sum = 0;
    int count = 0;
    for (int y = std::max(0, pixels.top()); y <= std::min(image.height() - 1, pixels.bottom()); ++y)
        for (int x = std::max(0, pixels.left()); x <= std::min(image.width() - 1, pixels.right()); ++x) {
            sum += image.constScanLine(y)[x];
            ++count;
        }
    return count == 0 ? 255 : sum / count;
}

// A blank page (612 x 792) holding `annotations`, each an annotation's
// dictionary without a drawing of its own.
QByteArray blankPageWith(const QList<QByteArray>& annotations)
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", {}};
    QByteArray annots;
    for (const QByteArray& a : annotations) {
        annots += QByteArray::number(bodies.size() + 1) + " 0 R ";
        bodies << "<< /Type /Annot " + a + " >>";
    }
    bodies[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>";
    return rawObjectsPdf(bodies);
}

} // namespace

// Other programs' annotations that readers draw otherwise than their
// entries say show in the navigator's thumbnail and on the page manager's
// card as the canvas draws them, at the same size: a note without a drawing
// as readers' small icon from its corner (not one filling its large
// rectangle), a text box without a frame's width framed in its text's
// colour (the frame reaching round the box, not only its words), a
// highlight without /CA at full strength (its tint within 8 greys). A copy
// of the page made in the page manager shows them as the page does.
TEST(DrawnOutputsTest, ThumbnailsAndPageCardsDrawWhatTheCanvasDraws)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    test::TempEnvironment env;
    const QString input = env.root() + QStringLiteral("/in.pdf");
    const QRectF noteRect(330, 560, 200, 150), boxRect(80, 400, 300, 60), highlightRect(80, 200, 400, 60);
    const QByteArray bytes = blankPageWith(
        {"/Subtype /Text /F 4 /C [1 0.8 0] /Contents (a note) /Rect " + rawRect(noteRect),
         "/Subtype /FreeText /F 4 /DA (0 0 1 rg /Helv 14 Tf) /Contents (Framed) /Rect " + rawRect(boxRect),
         "/Subtype /Highlight /F 4 /C [1 1 0] /QuadPoints [80 260 480 260 80 200 480 200] /Rect "
             + rawRect(highlightRect)});
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    SavePieces editor;
    editor.open(input);
    ASSERT_EQ(editor.session.showing->drawnByReaders.size(), 3);
    const QSizeF pageSize = editor.session.pdfDocument.page(0).displaySize(PdfBox::Crop);

    QWidget host;
    EditorSidePanels panels(new QWidget);
    panels.resize(900, 700);
    EditorPagesController pages(editor.session, &editor.pageView, &panels, &host);
    pages.buildNavigator();
    panels.show();
    NavigatorPagesTab* thumbnails = pages.navigator()->pages();
    waitFor([&] { return thumbnails->hasThumbnail(0) && !thumbnails->isRendering(); });

    PageManagerViewController sheet(editor.session.pdfDocument, editor.store().annotations(), editor.session.originals,
                                    editor.session.imageService);
    sheet.quiet = true;
    sheet.show();
    sheet.toggleSelection(sheet.model().items()[0].id);
    sheet.duplicateSelected();
    ASSERT_EQ(sheet.model().items().size(), 2);
    const PageItem page = sheet.model().items()[0];
    const PageItem copy = sheet.model().items()[1];
    waitFor([&] { return sheet.hasThumbnail(page) && sheet.hasThumbnail(copy); });

    const std::pair<const char*, QImage> drawings[] = {
        {"the navigator's thumbnail", thumbnails->thumbnail(0)},
        {"the page manager's card", sheet.thumbnail(page)},
        {"the page manager's card of a copy of the page", sheet.thumbnail(copy)},
    };
    for (const auto& [name, drawing] : drawings) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(drawing.isNull());
        const QSize size = drawing.size();
        // The canvas at the drawing's zoom, where a line is as thick.
        const QImage canvas = greyAt(canvasDrawing(input, qRound(72 * size.height() / pageSize.height())), size);
        const QImage small = greyAt(drawing, size);
        QImage white(size, QImage::Format_Grayscale8);
        white.fill(255);
        const std::pair<const char*, QRectF> outlined[] = {{"note", noteRect}, {"text box", boxRect}};
        for (const auto& [what, rect] : outlined) {
            SCOPED_TRACE(what);
            const QRect around = inPixels(rect, size, pageSize).adjusted(-3, -3, 3, 3);
            const QRect expected = changedPixelsIn(canvas, white, around);
            const QRect found = changedPixelsIn(small, white, around);
            ASSERT_FALSE(expected.isEmpty());
            const int across = expected.width() / 10 + 2, down = expected.height() / 10 + 2;
            EXPECT_NEAR(found.left(), expected.left(), across);
            EXPECT_NEAR(found.top(), expected.top(), down);
            EXPECT_NEAR(found.width(), expected.width(), across);
            EXPECT_NEAR(found.height(), expected.height(), down);
        }
        const QRect tint = inPixels(highlightRect, size, pageSize).adjusted(2, 2, -2, -2);
        EXPECT_NEAR(meanGreyIn(small, tint), meanGreyIn(canvas, tint), 8);
    }
}
