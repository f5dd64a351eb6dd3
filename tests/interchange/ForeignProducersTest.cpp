/*
 * Runs MuPDF and Ghostscript on short scripts that create annotations, then checks the models the
 * importer builds from the resulting PDFs. Each test writes its script into the fixture's
 * temporary directory, lets produce() run the tool there and return the output bytes, opens those
 * with openPdf and hands the document to Convert::extract. Models are checked by index, so the
 * assertions follow the order in which the script makes its annotations. Adding or moving an
 * annotation in a script therefore shifts the indexes below it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ImportFixtures.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "model/ImageStorageService.h"
#include "support/ExternalTools.h"
#include "support/TempEnvironment.h"

using namespace davu;
using namespace davu::test;
namespace Convert = davu::NativePDFAnnotationConverter;

// Annotations written by other programs, with the appearances those programs
// make, come back through their standard entries.

namespace {

// Runs a program in `dir`; the file it writes there, or empty.
QByteArray produce(const QTemporaryDir& dir, const QString& program, const QStringList& args, const QString& output)
{
    QProcess p;
    // Scripts and output files are named relative to this directory, both in the arguments and
    // inside the MuPDF script.
    p.setWorkingDirectory(dir.path());
    // With stderr merged into stdout, the failure message below also carries what the tool printed
    // as errors.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // -1 means no time limit, so the program has to end by itself. A program that cannot be
    // started makes waitForFinished return false and lands here too.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        // ADD_FAILURE is used because the fatal ASSERT macros only compile in functions returning
        // void. The test goes on after it, so callers must check the document before using it.
        ADD_FAILURE() << program.toStdString() << ": " << p.readAll().toStdString();
        return {};
    }
    QFile f(dir.filePath(output));
    // An output file that cannot be opened gives empty bytes without recording a failure here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    // write returns the number of bytes taken or -1, so a short write counts as failure. The file
    // closes when f leaves scope, before the caller starts the tool that reads it.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

class ForeignProducers : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the tests share no images or files.
    // Members are constructed in this order and destroyed in reverse, which keeps env alive longer
    // than the other two.
    TempEnvironment env;
    ImageStorageService images;
    QTemporaryDir work;
};

} // namespace

// MuPDF writes its own appearance streams (coordinates in its scripts run
// from the top of the page: y = 792 - page y).
TEST_F(ForeignProducers, MuPdfAnnotations)
{
    DAVU_REQUIRE_TOOLS("mutool");
    const QByteArray script = R"(
var doc = new PDFDocument();
doc.insertPage(-1, doc.addPage([0,0,612,792], 0, null, ""));
var page = doc.loadPage(0);
var sq = page.createAnnotation("Square"); sq.setRect([100,600,200,650]); sq.setColor([1,0,0]);
  sq.setInteriorColor([0,1,0]); sq.setBorder(3); sq.setOpacity(0.5); sq.setAuthor("Mu Author"); sq.update();
var ink = page.createAnnotation("Ink"); ink.setInkList([[[100,100],[150,120],[200,100]]]); ink.setColor([0,0,1]);
  ink.setBorder(4); ink.update();
var ln = page.createAnnotation("Line"); ln.setLine([300,300],[400,350]); ln.setLineEndingStyles("None","ClosedArrow");
  ln.setColor([0,0,0]); ln.update();
var hl = page.createAnnotation("Highlight"); hl.setQuadPoints([[100,72,300,72,100,92,300,92]]); hl.setColor([1,1,0]); hl.update();
var tx = page.createAnnotation("Text"); tx.setRect([400,72,420,92]); tx.setContents("note"); tx.update();
var ft = page.createAnnotation("FreeText"); ft.setRect([300,232,500,292]); ft.setContents("Free text");
  ft.setDefaultAppearance("Helv", 14, [0,0,1]); ft.update();
var pg = page.createAnnotation("Polygon"); pg.setVertices([[100,392],[200,392],[150,312]]); pg.setColor([0,0,0]);
  pg.setInteriorColor([1,0,0]); pg.update();
var ci = page.createAnnotation("Circle"); ci.setRect([400,592,500,692]); ci.setColor([0,0,1]); ci.update();
doc.save("mu.pdf", "");
)";
    ASSERT_TRUE(writeText(work.filePath(QStringLiteral("make.js")), script));
    // The name given here must match the one in the script's doc.save call, since that is the file
    // read back.
    PdfDocument doc = openPdf(produce(work, QStringLiteral("mutool"), {QStringLiteral("run"), QStringLiteral("make.js")},
                                      QStringLiteral("mu.pdf")));
    ASSERT_FALSE(doc.isNull());
    const std::vector<AnyAnnotation> models = Convert::extract(doc, &images);
    // This must be fatal: the code below indexes up to models[7].
    ASSERT_EQ(models.size(), 8u);

    const auto* square = models[0].as<ShapeAnnotation>();
    ASSERT_TRUE(square);
    EXPECT_EQ(square->shapeType, ShapeType::rectangle);
    EXPECT_EQ(square->color, QStringLiteral("#FF0000"));
    EXPECT_EQ(square->fillColor, QStringLiteral("#00FF00"));
    EXPECT_EQ(square->lineWidth, 3);
    // The tolerance leaves room for rounding to 8 bits, where 0.5 becomes 128/255, about 0.502.
    EXPECT_NEAR(square->opacity, 0.5, 0.02);
    EXPECT_EQ(square->author, QStringLiteral("Mu Author"));
    EXPECT_EQ(square->rotation, 0);
    EXPECT_EQ(square->hatchPattern, HatchPattern::none);
    // The script's rect runs from 600 to 650 below the page top, so its lower edge is 792 - 650 =
    // 142. The QRectF holds that lower edge as y, and the 3-point border does not widen it.
    EXPECT_EQ(square->bounds, QRectF(100, 142, 100, 50));

    const auto* ink = models[1].as<InkAnnotation>();
    ASSERT_TRUE(ink);
    // One inner vector per path. The y values are flipped: 792 - 100 = 692 and 792 - 120 = 672.
    EXPECT_EQ(ink->strokes, (std::vector<std::vector<QPointF>>{{{100, 692}, {150, 672}, {200, 692}}}));
    EXPECT_EQ(ink->color, QStringLiteral("#0000FF"));
    EXPECT_EQ(ink->lineWidth, 4);
    EXPECT_NEAR(ink->opacity, 1, 0.02);

    const auto* line = models[2].as<ShapeAnnotation>();
    ASSERT_TRUE(line);
    // A /Line with an arrowhead on its second end only becomes an arrow shape. The start and end
    // must keep their order, or the head would move to the other end.
    EXPECT_EQ(line->shapeType, ShapeType::arrow);
    EXPECT_EQ(line->arrowEndStyle, ArrowEndStyle::singleEnd);
    EXPECT_EQ(line->startPoint, QPointF(300, 492));
    EXPECT_EQ(line->endPoint, QPointF(400, 442));

    const auto* highlight = models[3].as<TextMarkupAnnotation>();
    ASSERT_TRUE(highlight);
    EXPECT_EQ(highlight->markupType, TextMarkupType::highlight);
    // The quad's edges at 72 and 92 from the top become 720 and 700, giving a lower edge of 700
    // and a height of 20.
    EXPECT_EQ(highlight->quads, (std::vector<QRectF>{QRectF(100, 700, 200, 20)}));
    EXPECT_EQ(highlight->color, QStringLiteral("#FFFF00"));

    const auto* note = models[4].as<StickyNoteAnnotation>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, QStringLiteral("note"));
    // MuPDF sizes the icon itself (18 points at 401, 701) and draws it: the
    // note shows at that size, where readers show it.
    EXPECT_EQ(note->bounds, QRectF(401, 701, 18, 18));
    EXPECT_EQ(note->color, QStringLiteral("#FFFF00"));

    const auto* text = models[5].as<FreeTextAnnotation>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, QStringLiteral("Free text"));
    // The script asks for "Helv"; the model carries the full family name.
    EXPECT_EQ(text->fontName, QStringLiteral("Helvetica"));
    EXPECT_EQ(text->fontSize, 14);
    // The script never calls setColor on this annotation, so the blue comes from its default
    // appearance.
    EXPECT_EQ(text->color, QStringLiteral("#0000FF"));
    EXPECT_EQ(text->rotation, 0);

    const auto* polygon = models[6].as<PolyShapeAnnotation>();
    ASSERT_TRUE(polygon);
    EXPECT_TRUE(polygon->isClosed);
    // Three vertices stay three: closing is expressed by isClosed, not by repeating the first
    // point. 792 - 392 = 400 and 792 - 312 = 480.
    EXPECT_EQ(polygon->vertices, (std::vector<QPointF>{{100, 400}, {200, 400}, {150, 480}}));
    EXPECT_EQ(polygon->fillColor, QStringLiteral("#FF0000"));

    const auto* circle = models[7].as<ShapeAnnotation>();
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->shapeType, ShapeType::circle);
    EXPECT_EQ(circle->rotation, 0); // an upright ellipse is not turned
    EXPECT_EQ(circle->color, QStringLiteral("#0000FF"));
}

// Ghostscript's pdfmark: annotations as a PostScript program declares them.
TEST_F(ForeignProducers, GhostscriptPdfmark)
{
    DAVU_REQUIRE_TOOLS("gs");
    // These coordinates already count from the bottom of the page, so the expected values below
    // need no flip.
    const QByteArray marks = R"(
[ /Rect [100 100 200 150] /Subtype /Square /Color [1 0 0] /Title (GS Author) /Contents (box) /F 132 /ANN pdfmark
[ /Rect [100 300 200 320] /Subtype /Highlight /QuadPoints [100 320 200 320 100 300 200 300] /Color [1 1 0] /CA 0.5 /ANN pdfmark
[ /Rect [300 300 320 320] /Subtype /Text /Contents (gs note) /Open true /ANN pdfmark
[ /Rect [50 50 150 80] /Subtype /Link /Border [0 0 0] /Action << /Subtype /URI /URI (https://example.org) >> /ANN pdfmark
[ /Rect [300 500 400 560] /Subtype /Ink /InkList [[300 500 350 550 400 510]] /Color [0 0 1] /ANN pdfmark
[ /Rect [100 600 250 650] /Subtype /FreeText /Contents (typed) /DA (/Helv 10 Tf 0 g) /ANN pdfmark
showpage
)";
    ASSERT_TRUE(writeText(work.filePath(QStringLiteral("marks.ps")), marks));
    // produce() waits without a limit, so gs must leave by itself: -dNOPAUSE drops the prompt at
    // showpage and -dBATCH ends the interpreter after the file.
    PdfDocument doc = openPdf(produce(work, QStringLiteral("gs"),
                                      {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                       QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pdfwrite"),
                                       QStringLiteral("-o"), QStringLiteral("gs.pdf"), QStringLiteral("marks.ps")},
                                      QStringLiteral("gs.pdf")));
    ASSERT_FALSE(doc.isNull());
    const std::vector<AnyAnnotation> models = Convert::extract(doc, &images);
    ASSERT_EQ(models.size(), 5u); // the link is not ours

    const auto* square = models[0].as<ShapeAnnotation>();
    ASSERT_TRUE(square);
    EXPECT_EQ(square->color, QStringLiteral("#FF0000"));
    EXPECT_EQ(square->author, QStringLiteral("GS Author"));
    // /F 132 is 128 + 4, the Locked and Print flags.
    EXPECT_TRUE(square->isLocked);
    EXPECT_EQ(square->bounds, QRectF(100, 100, 100, 50));

    const auto* highlight = models[1].as<TextMarkupAnnotation>();
    ASSERT_TRUE(highlight);
    EXPECT_EQ(highlight->quads, (std::vector<QRectF>{QRectF(100, 300, 100, 20)}));
    EXPECT_NEAR(highlight->opacity, 0.5, 1e-6);

    // The /Rect is 20 points square with its top at 320. A 40-point icon hung from that corner
    // reaches down to 320 - 40 = 280.
    const auto* note = models[2].as<StickyNoteAnnotation>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, QStringLiteral("gs note"));
    // No drawing of its own: the 40-point icon from its top-left corner.
    EXPECT_EQ(note->bounds, QRectF(300, 280, 40, 40));

    // The link stood fourth in the script; since it yields no model, the ink and the free text
    // move up to indexes 3 and 4.
    const auto* ink = models[3].as<InkAnnotation>();
    ASSERT_TRUE(ink);
    EXPECT_EQ(ink->strokes, (std::vector<std::vector<QPointF>>{{{300, 500}, {350, 550}, {400, 510}}}));
    EXPECT_EQ(ink->color, QStringLiteral("#0000FF"));

    const auto* text = models[4].as<FreeTextAnnotation>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, QStringLiteral("typed"));
    // The size comes from the Tf operator in /DA.
    EXPECT_EQ(text->fontSize, 10);
}
