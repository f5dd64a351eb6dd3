// Other programs' notes (kept upright: /F 28, as many programs write them),
// stamps, text boxes, text markups, files and voice notes with drawings of
// their own, on pages upright, turned by /Rotate 90, 180 and 270, and
// cropped, and on such pages turned further in the window (the page
// manager's Rotate), which must show as the file holding that turn does:
// changed and saved, each is drawn by Poppler where the editor shows it (a
// note from where Poppler drew it before, at its size); in the flattened
// copies and the print, each is drawn once, where Poppler draws the page;
// those Hidden or NoView nowhere. Drawn boxes are compared at 72 dpi within
// a tenth of their size and 4 pixels.
#include "editor/DrawnOutputFiles.h"
#include "editor/PageManagerDoneAndSave.h"
#include "editor/SavePieces.h"
#include "model/AnnotationStore.h"
#include "model/AnnotationTransforms.h"
#include "platform/pdf/PdfPage.h"
#include "render/AnnotationPainter.h"

#include "support/RawObjectsPdf.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

using namespace davu;
using namespace davu::test;

namespace {

// One annotation as another program wrote it, with its drawing (a form
// over `box`).
struct Foreign {
    const char* name;
    QRectF rect;
    QByteArray entries;
    QByteArray drawing;
    QByteArray box;
    bool hidden = false; // by its flags, on screen and on paper

    bool isNote() const { return entries.contains("/Subtype /Text"); }
    bool isMarkup() const { return entries.contains("/QuadPoints"); }
    // A voice note or an attached file: the editor draws its own icon.
    bool isMedia() const { return entries.contains("/Subtype /Sound") || entries.contains("/Subtype /FileAttachment"); }
    // Pinned upright by its corner however the page turns, as Poppler shows it.
    bool keptUpright() const
    {
        return isNote() || entries.contains("/Stamp /F 28") || (isMedia() && entries.contains("/F 28"));
    }
    // Whose drawing on the canvas is the drawing's box as Poppler draws it.
    bool shownAsDrawn() const
    {
        return isMarkup() || isMedia() || entries.contains("/Subtype /Stamp");
    }
};

const Foreign foreign[] = {
    {"note", QRectF(51, 73, 18, 18), "/Subtype /Text /F 28 /C [1 1 0] /Contents (A sticky note) /Name /Comment",
     "1 1 0 rg 0 0 0 RG 1 w 0.5 0.5 15 15 re B 0 g 5 5 6 6 re f", "0 0 16 16"},
    {"wide note", QRectF(400, 650, 30, 20), "/Subtype /Text /F 28 /C [0 0 1] /Contents (Wide)",
     "0 0 1 rg 0 0 30 20 re f 1 g 4 4 8 12 re f", "0 0 30 20"},
    // Its words' way, a block and a bar from it, tells a drawing turned
    // or squeezed wrongly, as its frame alone would not.
    {"stamp", QRectF(355, 92, 190, 50), "/Subtype /Stamp /F 4 /Name /Approved",
     "1 0 0 rg 0 0 20 50 re f 20 18 150 14 re f", "0 0 190 50"},
    {"text box", QRectF(100, 300, 200, 40),
     "/Subtype /FreeText /F 4 /DA (/Helv 12 Tf 0 g) /Contents (Free text box) /BS << /W 0 >>",
     "0 w 0 0 200 40 re W n BT 0 0 0 rg 0 44.8 Td 0 -14.4 Td /Helv 12 Tf (Free text box) Tj ET", "0 0 200 40"},
    // NoRotate on a picture keeps it upright as notes are; on a drawing of
    // page-space geometry, readers turn it about that corner.
    {"stamp kept upright", QRectF(120, 160, 80, 30), "/Subtype /Stamp /F 28 /Name /Draft",
     "0 0.5 0 rg 0 0 80 30 re f 1 g 5 5 20 20 re f", "0 0 80 30"},
    {"ink kept upright", QRectF(470, 420, 90, 50), "/Subtype /Ink /F 28 /C [0.6 0 0.6] /InkList [[475 425 555 465]]",
     "0.6 0 0.6 RG 5 w 5 5 m 85 45 l S", "0 0 90 50"},
    // Text markups as MuPDF draws them, their points in the order that puts
    // the text's foot at the top of each quad; the highlight (orange, which
    // grey tells from white) half outside the crop box.
    {"highlight", QRectF(67.3, 7.3, 237.4, 29.4),
     "/Subtype /Highlight /F 4 /C [1 0.5 0] /QuadPoints [72 12 300 12 72 32 300 32]",
     "1 0.5 0 rg 72 32 m 67.3 36.7 67.3 7.3 72 12 c 300 12 l 304.7 7.3 304.7 36.7 300 32 c f", "67.3 7.3 304.7 36.7"},
    {"underline", QRectF(70.75, 640.75, 230.5, 22.5),
     "/Subtype /Underline /F 4 /C [0 0.6 0] /QuadPoints [72 642 300 642 72 662 300 662]",
     "0 0.6 0 RG 1.25 w 72 659.14 m 300 659.14 l S", "70.75 640.75 301.25 663.25"},
    {"strike-out", QRectF(70.75, 670.75, 230.5, 22.5),
     "/Subtype /StrikeOut /F 4 /C [1 0 0] /QuadPoints [72 672 300 672 72 692 300 692]",
     "1 0 0 RG 1.25 w 72 683.43 m 300 683.43 l S", "70.75 670.75 301.25 693.25"},
    {"squiggly", QRectF(70.75, 700.75, 230.5, 22.5),
     "/Subtype /Squiggly /F 4 /C [0 0 1] /QuadPoints [72 702 300 702 72 722 300 722]",
     "0 0 1 RG 1.25 w 72 722 m 78 719.14 l 84 722 l 90 719.14 l 96 722 l 102 719.14 l 108 722 l 114 719.14 l "
     "120 722 l 126 719.14 l 132 722 l 138 719.14 l 144 722 l 150 719.14 l 156 722 l 162 719.14 l 168 722 l "
     "174 719.14 l 180 722 l 186 719.14 l 192 722 l 198 719.14 l 204 722 l 210 719.14 l 216 722 l 222 719.14 l "
     "228 722 l 234 719.14 l 240 722 l 246 719.14 l 252 722 l 258 719.14 l 264 722 l 270 719.14 l 276 722 l "
     "282 719.14 l 288 722 l 294 719.14 l 300 722 l S",
     "70.75 700.75 301.25 723.25"},
    // Text reading upward on the page: its foot on the right.
    {"upward underline", QRectF(538.75, 178.75, 18.5, 202.5),
     "/Subtype /Underline /F 4 /C [0 0 1] /QuadPoints [540 180 540 380 556 180 556 380]",
     "0 0 1 RG 1.25 w 553.71 180 m 553.71 380 l S", "538.75 178.75 557.25 381.25"},
    // A file and a voice note kept upright, with drawings of their own (the
    // file and the samples are objects 6 and 7 of the page's file).
    {"file kept upright", QRectF(250, 400, 20, 30),
     "/Subtype /FileAttachment /F 28 /C [0 0 1] /Name /PushPin /FS << /Type /Filespec /F (notes.txt) /UF (notes.txt) "
     "/EF << /F 6 0 R >> >>",
     "0 0 1 rg 0 0 20 30 re f", "0 0 20 30"},
    {"voice note kept upright", QRectF(330, 200, 24, 24), "/Subtype /Sound /F 28 /C [1 0 0] /Name /Speaker /Sound 7 0 R",
     "1 0 0 rg 0 0 24 24 re f", "0 0 24 24"},
    {"hidden ink", QRectF(300, 500, 100, 60), "/Subtype /Ink /F 6 /C [0 0 1] /InkList [[305 505 395 555]]",
     "0 0 1 RG 6 w 5 5 m 95 55 l S", "0 0 100 60", true},
    {"no-view square", QRectF(100, 500, 100, 60), "/Subtype /Square /F 32 /C [0 0.6 0]", "0 0.6 0 rg 0 0 100 60 re f",
     "0 0 100 60", true},
};
constexpr int foreignCount = int(std::size(foreign));

struct PageRow {
    const char* name;
    int rotation;
    QByteArray crop;         // none: the media box
    int turnedInWindow = 0; // by the page manager's Rotate, once the file is open

    // The turn the page shows with.
    int shownRotation() const { return (rotation + turnedInWindow) % 360; }
};

const PageRow pageRows[] = {
    {"upright", 0, {}},
    {"turned by /Rotate 90", 90, {}},
    {"turned by /Rotate 180", 180, {}},
    {"turned by /Rotate 270", 270, {}},
    {"turned by /Rotate 270 and cropped", 270, "20 20 592 772"},
    {"turned by /Rotate 90, then a quarter in the window", 90, {}, 90},
    {"upright, then three quarters in the window", 0, {}, 270},
    {"turned by /Rotate 270 and cropped, then a half in the window", 270, "20 20 592 772", 180},
};

// A page of `row`, turned by `rotation`, with the annotations `listed`
// (indices into `foreign`).
QByteArray foreignPage(const PageRow& row, int rotation, const QList<int>& listed)
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             {},
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                             rawStream("0.9 g 0 0 612 6 re f"),
                             rawStream("Notes kept with the page.", "/Type /EmbeddedFile"),
                             rawStream(QByteArray(800, '\x80'), "/Type /Sound /R 8000 /C 1 /B 8 /E /Raw")};
    QByteArray annots;
    for (int i = 0; i < foreignCount; ++i) {
        const Foreign& a = foreign[i];
        const int number = int(bodies.size()) + 1;
        bodies << "<< /Type /Annot " + a.entries + " /Rect " + rawRect(a.rect) + " /AP << /N "
                      + QByteArray::number(number + 1) + " 0 R >> >>"
               << rawStream(a.drawing, "/Type /XObject /Subtype /Form /BBox [" + a.box
                                           + "] /Resources << /Font << /Helv 4 0 R >> >>");
        if (listed.contains(i))
            annots += QByteArray::number(number) + " 0 R ";
    }
    bodies[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate " + QByteArray::number(rotation)
                + (row.crop.isEmpty() ? QByteArray() : " /CropBox [" + row.crop + "]")
                + " /Resources << /Font << /Helv 4 0 R >> >> /Contents 5 0 R /Annots [" + annots + "] >>";
    return rawObjectsPdf(bodies);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Within a tenth of the expected box's size and 4 pixels, in size and place.
::testing::AssertionResult nearBox(const QRect& found, const QRect& expected)
{
    const double across = 0.1 * expected.width() + 4, down = 0.1 * expected.height() + 4;
    const bool near = !found.isEmpty() && std::abs(found.width() - expected.width()) <= across
                      && std::abs(found.height() - expected.height()) <= down
                      && std::abs(found.left() - expected.left()) <= across
                      && std::abs(found.top() - expected.top()) <= down;
    const auto box = [](const QRect& r) {
        return QString::asprintf("[%d,%d %dx%d]", r.left(), r.top(), r.width(), r.height()).toStdString();
    };
    return near ? ::testing::AssertionSuccess()
                : ::testing::AssertionFailure() << "drawn " << box(found) << ", expected " << box(expected);
}

// A changed note's icon (the editor's own) in its box: inside it, centred,
// as tall or wide as its shorter side.
::testing::AssertionResult iconIn(const QRect& found, const QRect& box)
{
    const QPoint off = found.center() - box.center();
    const int side = std::min(box.width(), box.height());
    const bool in = !found.isEmpty() && box.adjusted(-2, -2, 2, 2).contains(found) && std::abs(off.x()) <= 3
                    && std::abs(off.y()) <= 3 && std::max(found.width(), found.height()) >= side * 6 / 10;
    return in ? ::testing::AssertionSuccess()
              : ::testing::AssertionFailure()
                    << QString::asprintf("icon [%d,%d %dx%d], box [%d,%d %dx%d]", found.x(), found.y(), found.width(),
                                         found.height(), box.x(), box.y(), box.width(), box.height())
                           .toStdString();
}

// Page space onto the pixels of the shown page at 72 dpi.
QTransform toShownPixels(const PdfPage& page)
{
    return page.displayTransform(PdfBox::Crop) * QTransform(1, 0, 0, -1, 0, page.displaySize(PdfBox::Crop).height());
}

// The page of a row with every annotation; the same page as it shows,
// turned as the window turns it; and where Poppler draws each annotation of
// that on its own (an empty box for those it does not draw).
struct RowPage {
    QString path;
    QString shown;
    std::vector<QRect> poppler;
};

RowPage writeRowPage(const PageRow& row, const QString& folder)
{
    RowPage page{folder + QStringLiteral("/in.pdf"), folder + QStringLiteral("/shown.pdf"), {}};
    const QString barePath = folder + QStringLiteral("/bare.pdf");
    QList<int> all;
    for (int i = 0; i < foreignCount; ++i)
        all << i;
    const int shown = row.shownRotation();
    if (!writeFile(page.path, foreignPage(row, row.rotation, all)) || !writeFile(page.shown, foreignPage(row, shown, all))
        || !writeFile(barePath, foreignPage(row, shown, {})))
        return {};
    const QImage bare = popplerGreyPage(barePath, 72);
    for (int i = 0; i < foreignCount; ++i) {
        const QString path = folder + QStringLiteral("/alone-%1.pdf").arg(i);
        if (!writeFile(path, foreignPage(row, shown, {i})))
            return {};
        page.poppler.push_back(changedPixelsIn(popplerGreyPage(path, 72), bare, bare.rect()));
    }
    return page;
}

// The editor's drawing of `model` on its shown page, on its own.
QRect editorsBox(const AnyAnnotation& model, const PdfPage& page, ImageStorageService* images)
{
    QImage drawn(page.displaySize(PdfBox::Crop).toSize(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        AnnotationPainter(toShownPixels(page), 1, page.rotation(), images).drawAnnotation(model, painter);
    }
    QImage white(drawn.size(), QImage::Format_Grayscale8);
    white.fill(255);
    return changedPixelsIn(drawn.convertToFormat(QImage::Format_Grayscale8), white, white.rect());
}

// The model read from `a`: the one whose bounds lie nearest its rectangle.
std::optional<AnyAnnotation> modelOf(const Foreign& a, const std::vector<AnyAnnotation>& models)
{
    std::optional<AnyAnnotation> nearest;
    double best = INFINITY;
    for (const AnyAnnotation& model : models) {
        const QPointF d = model.bounds().center() - a.rect.center();
        if (const double distance = std::hypot(d.x(), d.y()); distance < best) {
            best = distance;
            nearest = model;
        }
    }
    return nearest;
}

// The row's file opened in the editor and turned in the window as the row
// says.
::testing::AssertionResult openAsShown(SavePieces& editor, const PageRow& row, const QString& path)
{
    editor.open(path);
    if (row.turnedInWindow != 0 && !turnInPageManager(editor, 0, row.turnedInWindow / 90))
        return ::testing::AssertionFailure() << "the page manager made nothing";
    return ::testing::AssertionSuccess();
}

InWindow turnedAsRow(const PageRow& row)
{
    if (row.turnedInWindow == 0)
        return {};
    const int quarters = row.turnedInWindow / 90;
    return [quarters](SavePieces& editor) { return turnInPageManager(editor, 0, quarters); };
}

class TurnedForeignAnnotations : public ::testing::Test {
protected:
    TempEnvironment env;

    QString folderFor(const QString& name)
    {
        const QString folder = env.root() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        return folder;
    }
};

} // namespace

// The text markups, stamps, files and voice notes as read, drawn by the
// editor where Poppler draws them: lines at the text's foot, as their
// points' order gives it, whichever way the page turns; a highlight the crop
// box cuts, as far as it shows; a picture turned with its page, or upright
// from its corner. A page turned in the window shows them as Poppler draws
// the page holding that turn.
TEST_F(TurnedForeignAnnotations, ShownWherePopplerDrawsThem)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    int made = 0;
    for (const PageRow& row : pageRows) {
        SCOPED_TRACE(row.name);
        const RowPage written = writeRowPage(row, folderFor(QStringLiteral("shown-%1").arg(made++)));
        ASSERT_EQ(int(written.poppler.size()), foreignCount);
        SavePieces editor;
        ASSERT_TRUE(openAsShown(editor, row, written.path));
        const PdfPage page = editor.session.pdfDocument.page(0);
        ASSERT_EQ(page.rotation(), row.shownRotation());
        const std::vector<AnyAnnotation> models = editor.store().annotations();
        ASSERT_EQ(int(models.size()), foreignCount);
        for (int i = 0; i < foreignCount; ++i) {
            if (!foreign[i].shownAsDrawn())
                continue;
            SCOPED_TRACE(foreign[i].name);
            const std::optional<AnyAnnotation> model = modelOf(foreign[i], models);
            ASSERT_TRUE(model);
            ASSERT_FALSE(written.poppler[i].isEmpty()) << "Poppler draws it";
            EXPECT_TRUE(nearBox(editorsBox(*model, page, editor.session.imageService.get()), written.poppler[i]));
        }
    }
}

// Every annotation moved 12 points right and 8 up on its page, saved, and
// drawn by Poppler: where the editor draws the moved model; a note's icon,
// or a picture kept upright, in the box Poppler drew it in before, moved as
// much on the shown page, at its size (Poppler pins them upright by their
// rectangle's top-left corner in the page's space: one written at the
// editor's box as it stands on a turned page shows off that box, or off the
// page).
TEST_F(TurnedForeignAnnotations, ChangedAndSavedWhereTheEditorShowsThem)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    int made = 0;
    for (const PageRow& row : pageRows) {
        SCOPED_TRACE(row.name);
        const QString folder = folderFor(QStringLiteral("saved-%1").arg(made++));
        const RowPage written = writeRowPage(row, folder);
        ASSERT_EQ(int(written.poppler.size()), foreignCount);
        const std::vector<QRect>& before = written.poppler;
        const QString& path = written.path;

        std::vector<QRect> expected(foreignCount);
        QPoint shift;
        {
            SavePieces editor;
            ASSERT_TRUE(openAsShown(editor, row, path));
            const PdfPage page = editor.session.pdfDocument.page(0);
            const std::vector<AnyAnnotation> models = editor.store().annotations();
            ASSERT_EQ(int(models.size()), foreignCount);
            const QTransform toPixels = toShownPixels(page);
            shift = (toPixels.map(QPointF(12, 8)) - toPixels.map(QPointF(0, 0))).toPoint();
            for (int i = 0; i < foreignCount; ++i) {
                const std::optional<AnyAnnotation> model = modelOf(foreign[i], models);
                ASSERT_TRUE(model) << foreign[i].name;
                const AnyAnnotation moved = translatedAnnotation(*model, 12, 8);
                editor.store().updateAnnotation(model->id(), moved);
                expected[i] = foreign[i].keptUpright() ? before[i].translated(shift)
                              : foreign[i].hidden      ? toPixels.mapRect(moved.bounds()).toAlignedRect()
                                                       : editorsBox(moved, page, editor.session.imageService.get());
            }
            ASSERT_TRUE(editor.save.saveInPlaceAfterLoad());
        }
        const QImage saved = popplerGreyPage(path, 72);
        const QImage bare = popplerGreyPage(path, 72, false);
        ASSERT_FALSE(saved.isNull());
        ASSERT_EQ(saved.size(), bare.size());
        for (int i = 0; i < foreignCount; ++i) {
            SCOPED_TRACE(foreign[i].name);
            if (!foreign[i].hidden)
                ASSERT_FALSE(before[i].isEmpty()) << "Poppler draws it";
            const QRect found = changedPixelsIn(saved, bare, expected[i].adjusted(-14, -14, 14, 14));
            if (foreign[i].hidden)
                EXPECT_TRUE(found.isEmpty()) << "drawn at " << found.x() << "," << found.y();
            else if (foreign[i].isNote())
                EXPECT_TRUE(iconIn(found, expected[i]));
            else
                EXPECT_TRUE(nearBox(found, expected[i]));
        }
    }
}

// The flattened copies and the print, made of the unchanged page: each
// annotation where Poppler draws it, a note upright from its corner
// whichever way the page turns.
TEST_F(TurnedForeignAnnotations, FlattenedAndPrintedWherePopplerDrawsThem)
{
    DAVU_REQUIRE_TOOLS("pdftoppm");
    int made = 0;
    for (const PageRow& row : pageRows) {
        SCOPED_TRACE(row.name);
        const QString folder = folderFor(QStringLiteral("drawn-%1").arg(made++));
        const RowPage written = writeRowPage(row, folder);
        ASSERT_EQ(int(written.poppler.size()), foreignCount);
        const std::vector<QRect>& poppler = written.poppler;
        const QString& input = written.path;
        const QImage bare = popplerGreyPage(written.shown, 72, false);
        PdfResult<PdfDocument> opened = PdfDocument::openFile(written.shown);
        ASSERT_TRUE(opened.ok());
        const QTransform toPixels = toShownPixels(opened.value().page(0));
        for (const auto& [output, name] : drawnOutputs) {
            SCOPED_TRACE(name);
            const QString outputFolder = folder + QStringLiteral("/%1").arg(int(output));
            ASSERT_TRUE(QDir().mkpath(outputFolder));
            const QString drawnPath = drawnOutputOf(output, input, outputFolder, turnedAsRow(row));
            ASSERT_FALSE(drawnPath.isEmpty());
            const QImage drawn = popplerGreyPage(drawnPath, 72);
            ASSERT_EQ(drawn.size(), bare.size());
            for (int i = 0; i < foreignCount; ++i) {
                SCOPED_TRACE(foreign[i].name);
                if (foreign[i].hidden) {
                    const QRect around = toPixels.mapRect(foreign[i].rect).toAlignedRect().adjusted(-4, -4, 4, 4);
                    EXPECT_TRUE(changedPixelsIn(drawn, bare, around).isEmpty());
                    continue;
                }
                ASSERT_FALSE(poppler[i].isEmpty()) << "Poppler draws it";
                // A file or voice note drawn twice, the second an icon's
                // size away, widens what is found around it.
                const int reach = foreign[i].isMedia() ? 32 : 12;
                EXPECT_TRUE(
                    nearBox(changedPixelsIn(drawn, bare, poppler[i].adjusted(-reach, -reach, reach, reach)), poppler[i]));
            }
        }
    }
}
