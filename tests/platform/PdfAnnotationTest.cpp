/*
 * Exercises PDF annotations through whole documents: the tests build or load one, add, edit or
 * remove annotations through page handles, and in many cases write the document and open it again,
 * so that what counts is what reached the file. Ordinary pages come from a fixture builder. Odd or
 * malformed entries come from hand-written objects, where the position of a string in the list,
 * counted from one, is its object number, so inserting one shifts the references after it. Some
 * tests bring in outside programs, either to make the file that is read or to check and render the
 * one that was written.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include "PdfTestTools.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfListedSubtypes.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/PdfFixtureBuilder.h"
#include "support/RawObjectsPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

// The media box starts at (100, 200) and not at the origin, so mixing up page coordinates with
// positions relative to the box would show as wrong numbers.
PdfDocument offsetPage()
{
    FixturePage p;
    p.mediaBox = QRectF(100, 200, 400, 500);
    return openPdf(PdfFixtureBuilder().addPage(p).build());
}

} // namespace

// Generic values keep their PDF type through a write and a re-read.
TEST(PdfAnnotation, GenericValuesKeepTheirTypes)
{
    PdfDocument doc = offsetPage();
    // The subtype may be given with its slash or, as in later tests, without; type() gives it back
    // without one.
    PdfAnnotation a = PdfAnnotation::create(QStringLiteral("/Square"), QRectF(150, 250, 100, 50));
    ASSERT_FALSE(a.isNull());
    QVariantMap nested{{QStringLiteral("/Kind"), QStringLiteral("/Arrow")}, {QStringLiteral("/Size"), 2.5}};
    // A string that starts with a slash becomes a PDF name and any other string stays text, so "1"
    // does not turn into a number. Keys may leave out the slash. The two values differ where the
    // file cannot carry the distinction: whole numbers come back as qlonglong, even if they went
    // in as int or as 3.0. The last row needs escapes, as a PDF name cannot hold a bare space.
    const struct {
        const char* key;
        QVariant written;
        QVariant readBack;
    } cases[] = {
        {"/VexaNumber", 1, qlonglong(1)},
        {"/VexaString", QStringLiteral("1"), QStringLiteral("1")},
        {"/VexaName", QStringLiteral("/Cloud"), QStringLiteral("/Cloud")},
        {"VexaReal", 0.25, 0.25},
        {"/VexaWholeReal", 3.0, qlonglong(3)}, // writers print 3.0 as 3
        {"/VexaTrue", true, true},
        {"/VexaFalse", false, false},
        {"/VexaJson", QStringLiteral("{\"a\":\"Ωmega é\",\"b\":[1,2]}"), QStringLiteral("{\"a\":\"Ωmega é\",\"b\":[1,2]}")},
        {"/VexaParens", QStringLiteral("a (b) \\ c"), QStringLiteral("a (b) \\ c")},
        {"/VexaArray", QVariantList{1, 2.5, QStringLiteral("/N"), QStringLiteral("t")},
         QVariantList{qlonglong(1), 2.5, QStringLiteral("/N"), QStringLiteral("t")}},
        {"/VexaDict", nested, nested},
        {"/Vexa Odd#Name", QStringLiteral("/With Space"), QStringLiteral("/With Space")},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(a.setValue(QString::fromUtf8(c.key), c.written).ok()) << c.key;
    // PDF has no notation for infinity, so the value is refused; the check after reopening shows
    // that no entry was left behind.
    EXPECT_FALSE(a.setValue(QStringLiteral("/VexaBad"), qInf()).ok());
    ASSERT_TRUE(doc.page(0).addAnnotation(a).ok());

    PdfDocument again = reopenPdf(doc);
    QList<PdfAnnotation> annots = again.page(0).annotations();
    ASSERT_EQ(annots.size(), 1);
    for (const auto& c : cases) {
        const QVariant v = annots[0].value(QString::fromUtf8(c.key));
        // QVariant compares numbers by value across types, so 3.0 would equal qlonglong 3. The
        // type is compared on its own to catch such a change.
        EXPECT_EQ(v.typeId(), c.readBack.typeId()) << c.key;
        EXPECT_EQ(v, c.readBack) << c.key;
    }
    EXPECT_EQ(annots[0].type(), QStringLiteral("Square"));
    EXPECT_TRUE(annots[0].keys().contains(QStringLiteral("/VexaNumber")));
    EXPECT_FALSE(annots[0].value(QStringLiteral("/VexaBad")).isValid());

    // Setting an invalid QVariant removes the entry.
    ASSERT_TRUE(annots[0].setValue(QStringLiteral("/VexaNumber"), QVariant()).ok());
    EXPECT_FALSE(annots[0].value(QStringLiteral("/VexaNumber")).isValid());
}

TEST(PdfAnnotation, StandardPropertiesRoundTripWithRelativePoints)
{
    PdfDocument doc = offsetPage();
    PdfPage page = doc.page(0);
    const QRectF bounds(150, 250, 120, 80);
    PdfAnnotation line = PdfAnnotation::create(QStringLiteral("Line"), bounds);
    // Points are given relative to the origin of bounds, so (10, 20) is stored as (160, 270). The
    // 160 checked below is 150 + 10; counting from the left edge of the media box would give 60
    // instead.
    line.setLinePoints(QPointF(10, 20), QPointF(110, 70));
    line.setColor(QColor(255, 0, 0, 128)); // alpha is not written as /CA
    line.setInteriorColor(QColor(0, 0, 0, 0));
    line.setBorderWidth(2.5);
    line.setDashPattern({4, 2});
    // Through setValue a leading slash would make this a name. Contents are text whatever they
    // begin with, so the string has to come back whole.
    line.setContents(QStringLiteral("/not a name"));
    line.setValue(QStringLiteral("LE"), QVariantList{QStringLiteral("/None"), QStringLiteral("/OpenArrow")});
    PdfAnnotation ink = PdfAnnotation::create(QStringLiteral("Ink"), bounds);
    ink.setInkPaths({{QPointF(0, 0), QPointF(5, 5)}, {QPointF(1, 2), QPointF(3, 4), QPointF(5, 6)}});
    // The opacity is set before the colour on purpose of the check below: setColor with an opaque
    // blue leaves /CA alone, and the colour reads back with alpha 0.5.
    ink.setValue(QStringLiteral("CA"), 0.5);
    ink.setColor(QColor(0, 0, 255));
    PdfAnnotation markup = PdfAnnotation::create(QStringLiteral("Highlight"), bounds);
    // The corners run top left, top right, bottom left, bottom right, with y going up, and the
    // order has to survive the round trip.
    const QList<QPointF> quad{QPointF(0, 80), QPointF(120, 80), QPointF(0, 0), QPointF(120, 0)};
    markup.setQuadrilateralPoints(quad);
    PdfAnnotation text = PdfAnnotation::create(QStringLiteral("FreeText"), bounds);
    text.setFont(QStringLiteral("Helvetica-Bold"), 14, QColor(0, 128, 0));
    text.setValue(QStringLiteral("Q"), 1);
    PdfAnnotation link = PdfAnnotation::create(QStringLiteral("Link"), bounds);
    link.setUrl(QUrl(QStringLiteral("https://example.com/a b")));
    for (PdfAnnotation* a : {&line, &ink, &markup, &text, &link})
        ASSERT_TRUE(page.addAnnotation(*a).ok());
    PdfAnnotation goTo = PdfAnnotation::create(QStringLiteral("Link"), bounds);
    ASSERT_TRUE(page.addAnnotation(goTo).ok());
    // Unlike the others, this link is changed after it was added. The handle passed to
    // addAnnotation stays tied to the page, so the destination still reaches the file.
    ASSERT_TRUE(goTo.setDestination(page, QPointF(0, 700)).ok());

    // The absolute /L is stored in page space, offset by the bounds' origin.
    EXPECT_EQ(line.value(QStringLiteral("L")).toList().value(0).toDouble(), 160.0);

    PdfDocument again = reopenPdf(doc);
    const QList<PdfAnnotation> annots = again.page(0).annotations();
    ASSERT_EQ(annots.size(), 6);
    const PdfAnnotation& l = annots[0];
    EXPECT_EQ(l.bounds(), bounds);
    EXPECT_EQ(l.startPoint(), QPointF(10, 20));
    EXPECT_EQ(l.endPoint(), QPointF(110, 70));
    EXPECT_EQ(l.color(), QColor(255, 0, 0)); // alpha 1: no /CA
    EXPECT_EQ(l.interiorColor()->alpha(), 0); // written as []
    EXPECT_EQ(l.value(QStringLiteral("IC")).toList().size(), 0);
    EXPECT_EQ(l.borderWidth(), 2.5);
    EXPECT_EQ(l.dashPattern(), (QList<double>{4, 2}));
    EXPECT_EQ(l.contents(), QStringLiteral("/not a name"));
    EXPECT_EQ(l.value(QStringLiteral("LE")).toList().value(1), QStringLiteral("/OpenArrow"));
    EXPECT_EQ(annots[1].inkPaths().size(), 2);
    EXPECT_EQ(annots[1].inkPaths()[1][2], QPointF(5, 6));
    EXPECT_NEAR(annots[1].color()->alphaF(), 0.5, 0.01);
    EXPECT_EQ(annots[2].quadrilateralPoints(), quad);
    EXPECT_EQ(annots[3].fontName(), QStringLiteral("Helvetica-Bold"));
    EXPECT_EQ(annots[3].fontSize(), 14);
    EXPECT_EQ(annots[3].fontColor().green(), 128);
    EXPECT_EQ(annots[3].value(QStringLiteral("Q")), QVariant(qlonglong(1)));
    EXPECT_EQ(annots[4].url(), QUrl(QStringLiteral("https://example.com/a b")));
    ASSERT_TRUE(annots[5].destination().has_value());
    EXPECT_EQ(annots[5].destination()->pageIndex, 0);
    EXPECT_EQ(annots[5].destination()->point, QPointF(0, 700));
}

// /DA names a font by a PDF name: spaces and other delimiters travel as
// "#xx" escapes and come back as the text they stand for.
TEST(PdfAnnotation, FontNamesComeBackThroughTheirEscapes)
{
    PdfDocument doc = offsetPage();
    PdfPage page = doc.page(0);
    // The names cover a plain one that needs no escape, spaces, a literal # next to parentheses
    // and a slash, and a letter outside ASCII. An unescaped # would be taken for the start of an
    // escape on reading.
    const QString names[] = {QStringLiteral("Helvetica-Bold"), QStringLiteral("Times New Roman"),
                             QStringLiteral("Odd#Name (2)/x"), QStringLiteral("Crème")};
    for (const QString& name : names) {
        PdfAnnotation text = PdfAnnotation::create(QStringLiteral("FreeText"), QRectF(150, 250, 100, 50));
        text.setFont(name, 12, Qt::black);
        ASSERT_TRUE(page.addAnnotation(text).ok());
    }
    const QList<PdfAnnotation> annots = reopenPdf(doc).page(0).annotations();
    ASSERT_EQ(annots.size(), 4);
    // Annotations are listed in the order they were added, which is why one index serves both
    // lists.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(annots[i].fontName(), names[i]);
        EXPECT_EQ(annots[i].fontSize(), 12);
    }
}

TEST(PdfAnnotation, IdentityOrderPopupsAndRemoval)
{
    PdfDocument doc = offsetPage();
    PdfPage page = doc.page(0);
    PdfAnnotation note = PdfAnnotation::create(QStringLiteral("Text"), QRectF(110, 210, 20, 20));
    PdfAnnotation popup = PdfAnnotation::create(QStringLiteral("Popup"), QRectF(140, 210, 100, 60));
    PdfAnnotation square = PdfAnnotation::create(QStringLiteral("Square"), QRectF(300, 300, 50, 50));
    square.setValue(QStringLiteral("/VexaMarker"), QStringLiteral("square-marker"));
    ASSERT_TRUE(page.addAnnotation(note).ok());
    ASSERT_TRUE(page.addAnnotation(popup).ok());
    // One call ties both ends: the note gets its popup and the popup its parent, as the checks on
    // popup() and parent() show.
    ASSERT_TRUE(note.setPopup(popup).ok());
    ASSERT_TRUE(page.addAnnotation(square).ok());
    EXPECT_FALSE(page.addAnnotation(square).ok()); // already on a page

    QList<PdfAnnotation> annots = page.annotations();
    ASSERT_EQ(annots.size(), 3);
    EXPECT_EQ(annots[0], note); // the created handle is the listed one
    EXPECT_EQ(annots[1], popup);
    EXPECT_EQ(annots[2], square);
    EXPECT_EQ(page.annotations()[2], annots[2]);
    EXPECT_EQ(note.popup(), popup);
    EXPECT_EQ(popup.parent(), note);
    EXPECT_EQ(square.page(), page);

    ASSERT_TRUE(page.removeAnnotation(square).ok());
    // Removal detaches the handle, so its page is null, and a second removal reports failure
    // instead of passing silently.
    EXPECT_TRUE(square.page().isNull());
    EXPECT_FALSE(page.removeAnnotation(square).ok());
    ASSERT_TRUE(page.removeAnnotation(note).ok()); // its popup goes with it
    EXPECT_TRUE(page.annotations().isEmpty());

    // Dropping an entry from /Annots alone could leave its object in the file, so the written
    // bytes are searched for what the removed annotations held.
    PdfResult<QByteArray> bytes = doc.writeToData();
    ASSERT_TRUE(bytes.ok());
    EXPECT_FALSE(bytes.value().contains("square-marker")); // no orphan left behind
    EXPECT_FALSE(bytes.value().contains("/Popup"));
}

// Annotations written by another program come back with their standard entries.
TEST(PdfAnnotation, ReadsAnnotationsMadeByMuTool)
{
    DAVU_REQUIRE_TOOLS("mutool");
    QTemporaryDir dir;
    const QString script = dir.filePath("make.js");
    const QString out = dir.filePath("other.pdf");
    // The raw string ends just after the opening quote of doc.save, so the output path can be put
    // between the quotes before the call is closed.
    ASSERT_TRUE(writeFile(script, QByteArray(R"(
var doc = new PDFDocument();
doc.insertPage(-1, doc.addPage([0,0,300,300], 0, {}, ""));
var p = doc.loadPage(0);
var a = p.createAnnotation("Square");
a.setRect([10,10,100,50]);
a.setColor([1,0,0]);
a.setInteriorColor([0,0,1]);
a.setContents("made elsewhere");
a.setBorder(3);
a.update();
p.createLink([120,120,200,140], "https://example.com/x");
var h = p.createAnnotation("Highlight");
h.setQuadPoints([[20,100,80,100,20,120,80,120]]);
h.setColor([1,1,0]);
h.update();
doc.save(")") + out.toUtf8() + "\", \"\");\n"));
    ToolRun run = runTool(QStringLiteral("mutool"), {QStringLiteral("run"), script});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();

    PdfResult<PdfDocument> doc = PdfDocument::openFile(out);
    ASSERT_TRUE(doc.ok());
    const QList<PdfAnnotation> annots = doc.value().page(0).annotations();
    // mutool's script interface makes links with a call of their own, yet they stand in /Annots
    // like the rest, so the link is listed between the two others in the order of creation.
    ASSERT_EQ(annots.size(), 3);
    EXPECT_EQ(annots[0].type(), QStringLiteral("Square"));
    // On a page 300 points high, 10 to 50 from the top is 250 to 290 from the bottom, which gives
    // y 250 and height 40.
    EXPECT_EQ(annots[0].bounds(), QRectF(10, 250, 90, 40)); // mutool's rects are y-down
    EXPECT_EQ(annots[0].color(), QColor(255, 0, 0));
    EXPECT_EQ(annots[0].interiorColor(), QColor(0, 0, 255));
    EXPECT_EQ(annots[0].contents(), QStringLiteral("made elsewhere"));
    EXPECT_EQ(annots[0].borderWidth(), 3);
    EXPECT_EQ(annots[1].type(), QStringLiteral("Link"));
    EXPECT_EQ(annots[1].url(), QUrl(QStringLiteral("https://example.com/x")));
    EXPECT_EQ(annots[2].type(), QStringLiteral("Highlight"));
    EXPECT_EQ(annots[2].quadrilateralPoints().size(), 4);
}

namespace {

// Paints in a space as large as the annotation, with the origin at the top left and y going down
// as usual for QPainter. The band therefore covers the first quarter of the height and must land
// on the upper edge in page space, where y goes up.
void drawRedBox(QPainter& painter, const QSizeF& size)
{
    painter.fillRect(QRectF(QPointF(0, 0), size), QColor(255, 0, 0));
    // A blue band across the top shows which way up the drawing landed.
    painter.fillRect(QRectF(0, 0, size.width(), size.height() / 4), QColor(0, 0, 255));
}

// The tolerance of 40 per channel absorbs small rendering differences, while red, blue and white
// stay apart because any two of them differ by 255 in some channel.
bool near(const QColor& c, int r, int g, int b)
{
    return std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 && std::abs(c.blue() - b) < 40;
}

} // namespace

// Our drawing becomes the appearance stream other readers show; private keys
// survive; the file passes qpdf's checks.
TEST(PdfAnnotation, OwnAppearanceIsWhatOtherReadersShow)
{
    DAVU_REQUIRE_TOOLS("qpdf", "mutool", "pdftoppm");
    FixturePage p;
    // A shifted media box together with a quarter turn makes the position of every sample below
    // depend on both.
    p.mediaBox = QRectF(100, 200, 300, 300);
    p.rotate = 90;
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPage(p).build());
    PdfPage page = doc.page(0);
    const QRectF bounds(150.5, 250.25, 100, 80); // fractional: the recorder rounds up internally
    PdfAnnotation a = PdfAnnotation::create(QStringLiteral("Square"), bounds);
    a.setValue(QStringLiteral("/VexaKind"), QStringLiteral("/Custom"));
    a.setValue(QStringLiteral("/VexaPayload"), QStringLiteral("{\"shape\":1}"));
    a.setAppearanceDrawer(drawRedBox);
    ASSERT_TRUE(page.addAnnotation(a).ok());

    // Our render shows it too, and rendering does not replace it.
    PdfResult<QImage> ours = a.renderAppearance(1);
    ASSERT_TRUE(ours.ok()) << ours.error().message.toStdString();
    // At scale 1 there is about one pixel per point, so the band takes the top 20 of 80 rows: row
    // 60 is red and row 5 blue. The turn of the page does not show in this image.
    EXPECT_TRUE(near(ours.value().pixelColor(50, 60), 255, 0, 0));
    EXPECT_TRUE(near(ours.value().pixelColor(50, 5), 0, 0, 255));
    ASSERT_TRUE(page.render(QRectF(), 1).ok());

    QTemporaryDir dir;
    const QString path = dir.filePath("drawn.pdf");
    ASSERT_TRUE(doc.writeToFile(path).ok());

    ToolRun check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    ToolRun show = runTool(QStringLiteral("mutool"), {QStringLiteral("show"), path, QStringLiteral("grep")});
    // mutool prints each object on one line without spaces between key and name, hence the joined
    // search text.
    EXPECT_TRUE(show.out.contains("/VexaKind/Custom")) << show.out.toStdString();
    EXPECT_TRUE(show.out.contains("/VexaPayload")) << show.out.toStdString();

    // pdftoppm at 72 dpi: one pixel per point. The page is turned 90°
    // clockwise, so page space (x, y) lands at (y - 200, x - 100) in the image.
    const QString prefix = dir.filePath("shot");
    ToolRun ppm = runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                       QStringLiteral("-singlefile"), path, prefix});
    ASSERT_EQ(ppm.exitCode, 0) << ppm.out.toStdString();
    const QImage shot(prefix + ".png");
    ASSERT_FALSE(shot.isNull());
    // The centre (200.5, 290.25) maps to (90.25, 100.5), and toPoint rounds that to pixel (90,
    // 101).
    const QPointF centre = page.viewTransform().map(bounds.center());
    EXPECT_TRUE(near(shot.pixelColor(centre.toPoint()), 255, 0, 0));
    // The blue band sits along the top edge of the drawing (page y max),
    // which the turn puts on the right.
    const QPointF topEdge = page.viewTransform().map(QPointF(bounds.center().x(), bounds.bottom() - 5));
    // QRectF's bottom() is the larger y, which is the upper edge in page space. Five points in
    // from 330.25 is inside the band, which reaches down to 310.25.
    EXPECT_TRUE(near(shot.pixelColor(topEdge.toPoint()), 0, 0, 255));
    // Twenty points past the right edge the paper must still be white, which shows that the
    // drawing kept to its bounds.
    const QPointF outside = page.viewTransform().map(QPointF(bounds.right() + 20, bounds.center().y()));
    EXPECT_TRUE(near(shot.pixelColor(outside.toPoint()), 255, 255, 255));
}

// The pages listing an annotation of a kind are found wherever the entry
// stands in /Annots: by reference or inline, after entries that are no
// annotation, in an array /Annots names by reference. A parent naming a
// popup its page does not list, and a kind asked for that no page lists,
// give no page.
TEST(PdfAnnotation, PagesListingAKindAreFoundWhereverTheEntryStands)
{
    // Objects 3 to 9 are pages 0 to 6. Page 1 lists one link twice and must be reported once. Page
    // 4 begins with a reference to an object that does not exist, a number and a bare /Popup name;
    // none of them may end the search or pass for a popup, and the real one behind them must be
    // found. Page 5 reaches popup 13 through the array in object 12.
    const QByteArray pdf = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] /Count 7 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R 10 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R 11 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
        "/Annots [<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] >>] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [99 0 R 5 /Popup 11 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 12 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [14 0 R] >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>",
        "<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] >>",
        "[13 0 R]",
        "<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] >>",
        "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Popup 11 0 R >>",
    });
    const PdfDocument doc = openPdf(pdf);
    // Subtypes are asked for without a slash, and the expected page indexes are in ascending
    // order.
    const struct {
        const char* subtype;
        QList<int> pages;
    } cases[] = {
        {"Popup", {2, 3, 4, 5}},
        {"Link", {1, 2}},
        {"Text", {6}},
        {"Ink", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pagesListingSubtype(doc, c.subtype), c.pages) << c.subtype;
}

// Annotations written inline in /Annots, as some producers do, are listed,
// read and removed like any other, and what stays survives a write with
// every entry it had.
TEST(PdfAnnotation, InlineAnnotationsAreListedReadAndRemoved)
{
    const QByteArray pdf = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [ << /Type /Annot /Subtype /Square "
        "/Rect [100 100 200 200] /C [1 0 0] /Contents (inline square) /NM (in-1) >> 4 0 R << /Type /Annot "
        "/Subtype /Text /Rect [300 300 320 320] /Contents (inline note) /NM (in-2) /Open true >> 7 ] >>",
        "<< /Type /Annot /Subtype /Circle /Rect [400 400 450 450] /Contents (indirect circle) >>",
    });
    PdfDocument doc = openPdf(pdf);
    PdfPage page = doc.page(0);
    // Inline and referenced annotations come in the order they have in /Annots, so the circle,
    // object 4, stands between the two inline ones.
    QList<PdfAnnotation> listed = page.annotations();
    ASSERT_EQ(listed.size(), 3); // the number is no annotation
    EXPECT_EQ(listed[0].type(), QStringLiteral("Square"));
    EXPECT_EQ(listed[0].contents(), QStringLiteral("inline square"));
    EXPECT_EQ(listed[1].type(), QStringLiteral("Circle"));
    EXPECT_EQ(listed[2].type(), QStringLiteral("Text"));
    // /Rect holds two opposite corners, whereas QRectF takes a corner and a size: 300 to 320
    // becomes a width and height of 20.
    EXPECT_EQ(listed[2].bounds(), QRectF(300, 300, 20, 20));
    // Listed again, they are the same annotations.
    EXPECT_EQ(page.annotations()[0], listed[0]);
    // An annotation written inline has no object number in the file to be known by, yet two
    // listings have to give equal handles for it.
    EXPECT_EQ(page.annotations()[2], listed[2]);
    EXPECT_EQ(doc.pagesWithAnnotations(), QList<int>{0});

    ASSERT_TRUE(page.removeAnnotation(listed[0]).ok());
    ASSERT_EQ(page.annotations().size(), 2);
    const PdfDocument reread = reopenPdf(doc);
    const QList<PdfAnnotation> kept = reread.page(0).annotations();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].contents(), QStringLiteral("indirect circle"));
    EXPECT_EQ(kept[1].contents(), QStringLiteral("inline note"));
    EXPECT_EQ(kept[1].value(QStringLiteral("/NM")).toString(), QStringLiteral("in-2"));
    EXPECT_EQ(kept[1].value(QStringLiteral("/Open")).toBool(), true);
    // The document is const, but removing through its page still changes it, and the write that
    // follows sees the change: only the circle is left.
    ASSERT_TRUE(reread.page(0).removeAnnotation(kept[1]).ok());
    EXPECT_EQ(reopenPdf(reread).page(0).annotations().size(), 1);
}

// The kind and the bounds read as the generic reading gives them, however a
// producer wrote the entries: references followed, streams and entries that
// are no numbers left out, a text that reads like a name taken as one.
TEST(PdfAnnotation, KindAndBoundsOfOddlyWrittenEntries)
{
    // Corners may come in any order: [31 42 1 2] gives (1, 2, 30, 40). What is no number is
    // dropped before the four are taken, so the array in the fourth row comes down to 10 20 110.5
    // 220. With only three numbers, or with no array at all, the rectangle is empty. (/Ink) counts
    // as a name because of its slash, and (Ink) does not.
    const struct {
        QByteArray entries;
        QString type;
        QRectF bounds;
    } cases[] = {
        {"/Subtype /Square /Rect [10 20 110 220]", QStringLiteral("Square"), QRectF(10, 20, 100, 200)},
        {"/Subtype 4 0 R /Rect 5 0 R", QStringLiteral("Circle"), QRectF(1, 2, 30, 40)},
        {"/Subtype (/Ink) /Rect [110 6 0 R 10 20]", QStringLiteral("Ink"), QRectF(10, 20, 100, 22)},
        {"/Subtype (Ink) /Rect [10 (t) /N true null [1 2] 7 0 R 20 110.5 220]", QString(), QRectF(10, 20, 100.5, 200)},
        {"/Subtype 5 /Rect 8 0 R", QString(), QRectF(1, 2, 2, 2)},
        {"/Subtype /Text /Rect 7 0 R", QStringLiteral("Text"), QRectF()},
        {"/Subtype /Text /Rect << /A 1 >>", QStringLiteral("Text"), QRectF()},
        {"/Rect [1 2 3]", QString(), QRectF()},
    };
    // These are objects 1 to 8, to which the cases refer by number: 4 is the name, 5 the swapped
    // corners, 6 the number and 7 a stream. Object 8 is an array holding a reference to itself,
    // which has to be skipped like any other element that is no number.
    QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "", // the page, below
        "/Circle",
        "[31 42 1 2]",
        "42",
        rawStream("0 0 m"),
        "[1 2 8 0 R 3 4]",
    };
    QByteArray annots;
    for (const auto& c : cases) {
        bodies.append("<< /Type /Annot " + c.entries + " >>");
        // After the append the size of the list is the number of the object just added, so the
        // first case becomes object 9.
        annots += QByteArray::number(bodies.size()) + " 0 R ";
    }
    // The page can be written only now that the annotation numbers are known. Its slot was held by
    // an empty string so that the numbers after it would not shift.
    bodies[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>";
    PdfDocument doc = openPdf(rawObjectsPdf(bodies));
    const QList<PdfAnnotation> listed = doc.page(0).annotations();
    // An entry without a usable subtype or rectangle is listed all the same, which the pairing by
    // index below relies on.
    ASSERT_EQ(listed.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].type(), cases[i].type) << cases[i].entries.constData();
        EXPECT_EQ(listed[i].bounds(), cases[i].bounds) << cases[i].entries.constData();
    }
}

// Taking many annotations off a page at once leaves what taking them off one
// by one leaves: the list, what each handle says of its page, the count.
// Popups go with their parents (one shared by two parents, one listed before
// its parent), an annotation listed twice loses its first listing first, and
// one that is not on the page stays where it is.
TEST(PdfAnnotation, RemovingManyAtOnceLeavesWhatRemovingOneByOneLeaves)
{
    // Annotations 4 and 9 share popup 5, popup 11 stands before its parent 12, 8 is listed twice,
    // and 10 is on the second page. The 42 and /Foo are no annotations and serve to show whether
    // direct entries in the array are left alone.
    const QByteArray pdf = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 13 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
        "/Annots [4 0 R 5 0 R 8 0 R 6 0 R 7 0 R 8 0 R 42 /Foo 11 0 R 12 0 R 9 0 R] >>",
        "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] /Popup 5 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] /Parent 4 0 R >>",
        "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Popup 7 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] /Parent 6 0 R >>",
        "<< /Type /Annot /Subtype /Circle /Rect [0 0 10 10] >>",
        "<< /Type /Annot /Subtype /Ink /Rect [0 0 10 10] /Popup 5 0 R >>",
        "<< /Type /Annot /Subtype /Line /Rect [0 0 10 10] >>",
        "<< /Type /Annot /Subtype /Popup /Rect [0 0 10 10] /Parent 12 0 R >>",
        "<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] /Popup 11 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R] >>",
    });
    // Each list holds object numbers in the order of removal. In the first, 7 goes before its
    // parent 6, 8 is asked for twice, and 11 comes up after 12 has already taken it along. The
    // empty list must change nothing, and the last one names every annotation in the file.
    const QList<QList<int>> cases{
        {4, 8, 7, 6, 8, 12, 10, 11}, {11, 12, 5, 4}, {9, 4}, {}, {4, 5, 8, 6, 7, 8, 11, 12, 9, 10},
    };
    // The entries of the first page's /Annots, and for each listed handle
    // (object numbers) whether it still names a page.
    const auto outcome = [](const PdfDocument& doc, const QHash<int, PdfAnnotation>& handles) {
        QStringList entries;
        const PdfObject annots = PdfObject::pageDictionary(doc.page(0)).get(u"Annots");
        for (int i = 0; i < annots.size(); ++i) {
            const PdfObject item = annots.at(i);
            // References are noted by object number and direct entries by their name or integer,
            // so a lost 42 or /Foo would show up; -1 stands for anything else.
            entries << (item.objectNumber() > 0 ? QString::number(item.objectNumber())
                                                : item.toName().value_or(QString::number(item.toInteger().value_or(-1))));
        }
        for (auto it = handles.cbegin(); it != handles.cend(); ++it)
            entries << QStringLiteral("%1:%2").arg(it.key()).arg(it.value().page().isNull() ? "off" : "on");
        // QHash has no fixed order, so the strings are sorted to make two outcomes comparable. The
        // order within /Annots therefore plays no part in the comparison.
        entries.sort();
        return entries;
    };
    for (const QList<int>& numbers : cases) {
        // Both documents come from the same bytes, one for each way of removing. Handles belong to
        // the document they were listed from, so each has its own table.
        PdfDocument one = openPdf(pdf), all = openPdf(pdf);
        QHash<int, PdfAnnotation> oneHandles, allHandles;
        // The second page is gathered too, to have a handle for 10. Object 8 is listed twice, and
        // its second handle replaces the first under the same key.
        for (int p = 0; p < 2; ++p) {
            for (const PdfAnnotation& a : one.page(p).annotations())
                oneHandles.insert(PdfObject::annotationDictionary(a).objectNumber(), a);
            for (const PdfAnnotation& a : all.page(p).annotations())
                allHandles.insert(PdfObject::annotationDictionary(a).objectNumber(), a);
        }
        QStringList order;
        for (const int n : numbers)
            order << QString::number(n);
        const QByteArray label = order.join(u' ').toUtf8();
        int removedOneByOne = 0;
        QList<PdfAnnotation> batch;
        for (const int n : numbers) {
            // A removal that fails adds nothing, for instance for 10, which is on the other page.
            // The batch must report the same count, so it has to treat foreign annotations and
            // popups already gone the way single calls do.
            removedOneByOne += one.page(0).removeAnnotation(oneHandles.value(n)).ok() ? 1 : 0;
            batch << allHandles.value(n);
        }
        EXPECT_EQ(all.page(0).removeAnnotations(batch), removedOneByOne) << label.constData();
        EXPECT_EQ(outcome(all, allHandles), outcome(one, oneHandles)) << label.constData();
        // The count is compared again after a write, so the two ways have to agree in the file as
        // well as in memory.
        EXPECT_EQ(reopenPdf(all).page(0).annotations().size(), reopenPdf(one).page(0).annotations().size())
            << label.constData();
    }
}
