// Every output that draws a document's pages into new ones (Print to a
// file, the editor's and the library's flattened copies, the Flatten tool)
// shows each annotation of page 1 as Poppler draws the document: the other
// programs' annotations saved without an appearance stream too, and the
// text under a highlight stays as readable as Poppler shows it.
#include "doctools/SecurityEngines.h"
#include "doctools/ToolRun.h"
#include "editor/EditorShareExportController.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/geometry/PageViewGeometry.h"

#include "editor/DrawnOutputFiles.h"
#include "editor/OutputEditor.h"
#include "editor/SavePieces.h"
#include "support/ExternalTools.h"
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
// page without them (the page view's part), at `dpi`.
QImage canvasDrawing(const QString& input, int dpi)
{
    QImage page = popplerGreyPage(input, dpi, false).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (page.isNull())
        return {};
    test::OutputEditor opened(input);
    test::SavePieces& editor = opened.editor;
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
    const std::pair<DrawnOutput, const char*> outputs[] = {
        {DrawnOutput::canvas, "the editor's canvas"},
        {DrawnOutput::print, "Print to a file"},
        {DrawnOutput::editorExport, "the editor's Export Flattened"},
        {DrawnOutput::libraryExport, "the library's Export Flattened"},
        {DrawnOutput::flattenTool, "the Flatten tool"},
    };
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
    const std::pair<DrawnOutput, const char*> outputs[] = {
        {DrawnOutput::print, "Print to a file"},
        {DrawnOutput::editorExport, "the editor's Export Flattened"},
        {DrawnOutput::libraryExport, "the library's Export Flattened"},
        {DrawnOutput::flattenTool, "the Flatten tool"},
    };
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
