// What each exporter writes into the native annotation's dictionary.
#include "InterchangeTestSupport.h"

#include "interchange/NativeAnnotationFamily.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/PrivateKeys.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
namespace NPC = davu::NativePDFAnnotationConverter;

namespace {

// Checks the four parts separately with non-fatal expectations, so one run reports each part that
// is off. The tolerance applies to each part on its own, and pure geometry can ask for a tighter
// one, as the 1e-9 in the rotated corner test does.
void expectRect(const QRectF& got, const QRectF& want, double tolerance = 0.01)
{
    EXPECT_NEAR(got.left(), want.left(), tolerance);
    EXPECT_NEAR(got.top(), want.top(), tolerance);
    EXPECT_NEAR(got.width(), want.width(), tolerance);
    EXPECT_NEAR(got.height(), want.height(), tolerance);
}

// A missing key arrives as an invalid QVariant whose toList() is empty, so the caller's comparison
// fails with an empty list instead of crashing. An entry that is not a number turns into 0.
QList<double> numbersOf(const QVariant& v)
{
    QList<double> out;
    for (const QVariant& x : v.toList())
        out.append(x.toDouble());
    return out;
}

// Asks for the appearance to be updated before looking for /N, the normal appearance in a PDF /AP
// dictionary. The answer still separates the two kinds of export: a plain rectangle has no /N even
// after the update, while a cloud has one.
bool hasAppearance(PdfAnnotation a)
{
    a.updateAppearance();
    return a.value(QStringLiteral("/AP")).toMap().contains(QStringLiteral("/N"));
}

// Starting point for the shape tests. The line ends default to opposite corners of the bounds,
// smallest x and y first, so tests that need a horizontal shaft must overwrite both points
// afterwards.
ShapeAnnotation shape(ShapeType type, const QRectF& bounds, double lineWidth = 1)
{
    auto s = modelOn<ShapeAnnotation>(0, bounds, "#2040D0");
    s.shapeType = type;
    s.lineWidth = lineWidth;
    s.startPoint = bounds.topLeft();
    s.endPoint = bounds.bottomRight();
    return s;
}

} // namespace

// The rectangle must leave room for the heads, and that room increases with the line width. Bounds
// of 50 × 10 at (100, 100) grow by 18 on each side at width 2, giving (82, 82, 86, 46), and by 24
// at width 4, giving (76, 76, 98, 58).
TEST(NativeExport, ArrowsGrowTheirRectangleAndKeepEndsRelativeToIt)
{
    struct Case {
        double lineWidth;
        QRectF rect;
        // Expected start measured from the corner of the grown rectangle, not in page space: 100 -
        // 82 = 18 and 105 - 82 = 23 for width 2, then 100 - 76 = 24 and 105 - 76 = 29 for width 4.
        QPointF start;
    } cases[] = {
        {2, QRectF(82, 82, 86, 46), QPointF(18, 23)},
        {4, QRectF(76, 76, 98, 58), QPointF(24, 29)},
    };
    for (const Case& c : cases) {
        ShapeAnnotation arrow = shape(ShapeType::arrow, QRectF(100, 100, 50, 10), c.lineWidth);
        // Moves the shaft to mid-height of the bounds, replacing the diagonal that shape() sets
        // up.
        arrow.startPoint = QPointF(100, 105);
        arrow.endPoint = QPointF(150, 105);
        arrow.arrowEndStyle = ArrowEndStyle::doubleEnd;
        std::optional<PdfAnnotation> a = NPC::exportShape(arrow);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->type(), QStringLiteral("Line"));
        expectRect(a->bounds(), c.rect);
        EXPECT_NEAR(a->startPoint().x(), c.start.x(), 0.01);
        EXPECT_NEAR(a->startPoint().y(), c.start.y(), 0.01);
        // /LE holds one ending for the start and one for the end, so a double-ended arrow names
        // the closed head twice.
        EXPECT_EQ(a->value("/LE").toList(), (QVariantList{QStringLiteral("/ClosedArrow"), QStringLiteral("/ClosedArrow")}));
        // Heads are filled with the stroke colour.
        EXPECT_EQ(a->interiorColor()->name(), QStringLiteral("#2040d0"));
    }
}

// Each row pairs a model with the subtype it must become and says whether it must bring its own
// drawing. The rotated rows matter most: a plain rectangle can turn into a polygon, but a hatched
// one stays a Square with a larger rectangle.
TEST(NativeExport, ShapesTakeTheirNativeFormByTypeRotationAndHatching)
{
    struct Case {
        const char* name;
        ShapeAnnotation model;
        const char* subtype;
        bool ownDrawing;
        // A size of {0, 0} counts as empty and switches the bounds check off for that row, as the
        // polygon row does.
        QSizeF boundsSize;
    };
    ShapeAnnotation turned = shape(ShapeType::rectangle, QRectF(100, 100, 100, 50));
    turned.rotation = 30;
    // Copies the 30 degree rotation along with everything else, so hatching is the sole difference
    // between this model and the one that becomes a polygon.
    ShapeAnnotation hatchedTurned = turned;
    hatchedTurned.hatchPattern = HatchPattern::diagonal;
    // The sides differ by just 0.3, which still counts as round. Turning it changes nothing
    // visible, so the export must come out as a plain Circle of the unrotated size.
    ShapeAnnotation round = shape(ShapeType::circle, QRectF(100, 100, 100, 100.3));
    round.rotation = 45;
    ShapeAnnotation oval = shape(ShapeType::circle, QRectF(100, 100, 100, 120));
    oval.rotation = 45;
    // Width and height of the box around a 100 × 120 rectangle turned by 45 degrees: 100·cos 45° +
    // 120·sin 45° = 220 / √2, about 155.6. This encloses the turned bounds, not the tighter
    // ellipse, which would measure about 110.5.
    const double diag = (100 + 120) / std::sqrt(2.0);
    const Case cases[] = {
        {"plain rectangle", shape(ShapeType::rectangle, QRectF(100, 100, 100, 50)), "Square", false, {100, 50}},
        {"rotated rectangle becomes a polygon", turned, "Polygon", true, {0, 0}},
        {"hatched rectangle keeps its rotation", hatchedTurned, "Square", true,
         rotatedBoundingRect(QRectF(100, 100, 100, 50), 30).size()},
        {"nearly round circle drops its rotation", round, "Circle", false, {100, 100.3}},
        {"rotated oval is an ellipse", oval, "Circle", true, {diag, diag}},
        {"cloud", shape(ShapeType::cloud, QRectF(100, 100, 60, 40)), "Square", true, {60, 40}},
        {"callout", shape(ShapeType::callout, QRectF(100, 100, 60, 40)), "FreeText", true, {60, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<PdfAnnotation> a = NPC::exportShape(c.model);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->type(), QString::fromLatin1(c.subtype));
        EXPECT_EQ(hasAppearance(*a), c.ownDrawing);
        if (!c.boundsSize.isEmpty()) {
            // The tolerance stays well under 0.3, so the nearly round circle must keep its height
            // of 100.3 and cannot pass with 100.
            EXPECT_NEAR(a->bounds().width(), c.boundsSize.width(), 0.05);
            EXPECT_NEAR(a->bounds().height(), c.boundsSize.height(), 0.05);
        }
    }
}

TEST(NativeExport, RotatedRectangleCornersAreTurnedAboutTheBoundsCentre)
{
    // 10 × 20 around the centre (50, 50), turned a quarter: 20 × 10.
    auto rect = shape(ShapeType::rectangle, QRectF(45, 40, 10, 20));
    rect.rotation = 90;
    rect.fillColor = QStringLiteral("#00FF00");
    const PolyShapeAnnotation poly = NPC::rotatedRectangleToPolygon(rect);
    ASSERT_EQ(poly.vertices.size(), 4u);
    // Start values far outside the page, so the first vertex replaces all four. Taking the
    // extremes keeps the test independent of the order in which the corners are listed.
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const QPointF& v : poly.vertices) {
        minX = std::min(minX, v.x());
        maxX = std::max(maxX, v.x());
        minY = std::min(minY, v.y());
        maxY = std::max(maxY, v.y());
    }
    // The half sides 5 and 10 swap about (50, 50), so x runs from 40 to 60 and y from 45 to 55.
    expectRect(QRectF(minX, minY, maxX - minX, maxY - minY), QRectF(40, 45, 20, 10), 1e-9);
    EXPECT_TRUE(poly.isClosed);
    // The turn is already in the vertices. A rotation left on the polygon would turn it a second
    // time.
    EXPECT_EQ(poly.rotation, 0);
    EXPECT_EQ(poly.fillColor, rect.fillColor);
    // The polygon is a model of its own and must not share the rectangle's identity.
    EXPECT_NE(poly.id, rect.id);
    // Goes through the whole export this time: four corners give a flat list of eight numbers, x
    // and y in turn.
    EXPECT_EQ(NPC::exportShape(rect)->value("/Vertices").toList().size(), 8);
}

// A line needs no drawing of its own to show a rotation, because turning its two end points
// expresses it completely. That is why it stays plain where a rotated oval does not.
TEST(NativeExport, RotatedLineTurnsItsEndsAndStaysAPlainLine)
{
    auto line = shape(ShapeType::line, QRectF(100, 99, 40, 2), 2);
    line.startPoint = QPointF(100, 100);
    line.endPoint = QPointF(140, 100);
    line.rotation = 90;
    std::optional<PdfAnnotation> a = NPC::exportShape(line);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type(), QStringLiteral("Line"));
    EXPECT_FALSE(hasAppearance(*a));
    // Turned clockwise about (120, 100): the start goes up to (120, 120).
    expectRect(a->bounds(), QRectF(119, 79, 2, 42), 0.01);
    // The exported start is relative to the rectangle, so the corner is added back to get page
    // coordinates. The rectangle itself is the vertical run from y 80 to 120 with half the line
    // width, 1, added on each side.
    const QPointF start = a->startPoint() + a->bounds().topLeft();
    EXPECT_NEAR(start.x(), 120, 0.01);
    EXPECT_NEAR(start.y(), 120, 0.01);
}

// A border width of 0 alone is not the whole contract: the colour must be an empty array too,
// which PDF reads as transparent.
TEST(NativeExport, ZeroWidthRectangleHasAClearColourAndNoBorder)
{
    std::optional<PdfAnnotation> a = NPC::exportShape(shape(ShapeType::rectangle, QRectF(10, 10, 50, 50), 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->value("/C").toList().size(), 0);
    EXPECT_EQ(a->borderWidth(), 0);
}

TEST(NativeExport, EveryTextBoxCarriesItsOwnDrawing)
{
    auto box = modelOn<FreeTextAnnotation>(0, QRectF(100, 100, 200, 50), "#102030");
    box.text = QStringLiteral("Hello");
    box.textAlignment = TextAlignmentCode::right;
    // The later rows each change one setting of the first. All of them expect an own drawing, so
    // neither opacity, sizing nor rotation may bring back a plain form.
    struct Case {
        const char* name;
        double opacity;
        bool autoSize;
        double rotation;
        bool ownDrawing;
    } cases[] = {
        {"opaque, unrotated, sized to its text", 1, true, 0, true},
        {"translucent", 0.998, true, 0, true},
        {"fixed size", 1, false, 0, true},
        {"rotated", 1, true, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTextAnnotation m = box;
        m.opacity = c.opacity;
        m.autoSize = c.autoSize;
        m.rotation = c.rotation;
        std::optional<PdfAnnotation> a = NPC::exportFreeText(m);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->type(), QStringLiteral("FreeText"));
        EXPECT_EQ(hasAppearance(*a), c.ownDrawing);
        EXPECT_EQ(a->contents(), QStringLiteral("Hello"));
        // In the PDF quadding entry 0 is left, 1 is centred and 2 is right.
        EXPECT_EQ(a->value("/Q").toLongLong(), 2);
        EXPECT_EQ(a->fontColor().name(), QStringLiteral("#102030"));
        // The test sets no font size, so 14 is what a model keeps when nobody changes it.
        EXPECT_NEAR(a->fontSize(), 14, 0.01);
    }
}

// Underline and strikethrough stay plain while opaque. Highlight and squiggly bring their own
// drawing at full opacity as well, and a translucent underline gets one too.
TEST(NativeExport, TextMarkupIsPlainOnlyForOpaqueLines)
{
    auto markup = modelOn<TextMarkupAnnotation>(0, QRectF(98, 698, 54, 16), "#FF0000");
    markup.quads = {QRectF(100, 700, 50, 12)};
    struct Case {
        TextMarkupType type;
        double opacity;
        const char* subtype;
        bool ownDrawing;
        // The opacity is kept as text with three decimals, so 0.5 reads "0.500". An invalid
        // QVariant means the key must be absent, which holds for 1 and also for a highlight at
        // 0.999, close enough to count as opaque.
        QVariant opacityKey;
    } cases[] = {
        {TextMarkupType::underline, 1, "Underline", false, {}},
        {TextMarkupType::strikethrough, 1, "StrikeOut", false, {}},
        {TextMarkupType::highlight, 1, "Highlight", true, {}},
        {TextMarkupType::highlight, 0.999, "Highlight", true, {}},
        {TextMarkupType::underline, 0.5, "Underline", true, QStringLiteral("0.500")},
        {TextMarkupType::highlight, 0.4, "Highlight", true, QStringLiteral("0.400")},
        {TextMarkupType::squiggly, 1, "Squiggly", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        TextMarkupAnnotation m = markup;
        m.markupType = c.type;
        m.opacity = c.opacity;
        std::optional<PdfAnnotation> a = NPC::exportTextMarkup(m);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->type(), QString::fromLatin1(c.subtype));
        EXPECT_EQ(hasAppearance(*a), c.ownDrawing);
        EXPECT_EQ(a->value(PrivateKeys::opacity), c.opacityKey);
        // The highlight's colour has no opacity of its own.
        EXPECT_EQ(a->color()->alphaF(), 1.0f);
        // Upper-left, upper-right, lower-left, lower-right, in page space.
        const QList<double> quad = numbersOf(a->value("/QuadPoints"));
        // Page space has y growing upwards, so the upper edge of the quad at y 700 with height 12
        // is 712. The numbers stay in page space whatever the annotation's rectangle is.
        EXPECT_EQ(quad, (QList<double>{100, 712, 150, 712, 100, 700, 150, 700}));
    }
    // The translucent mark's quads are relative to its bounds grown by 2.
    TextMarkupAnnotation translucent = markup;
    translucent.opacity = 0.5;
    std::optional<PdfAnnotation> a = NPC::exportTextMarkup(translucent);
    expectRect(a->bounds(), QRectF(96, 696, 58, 20));
    // First point of the quad, (100, 712), measured from the grown corner (96, 696): 4 across and
    // 16 up.
    EXPECT_EQ(a->quadrilateralPoints().value(0), QPointF(4, 16));
}

// Expected growth fits twice the widest point, with 6 as the least: width 3 gives 6 and width 5
// gives 10. Without point widths the line width of 2 would give 4, so the minimum of 6 applies.
TEST(NativeExport, InkWritesBrushWidthsAndGrowsByTheWidestPoint)
{
    auto ink = modelOn<InkAnnotation>(0, QRectF(100, 100, 50, 50));
    // The empty stroke in the middle and the single point at the end are deliberate edge cases for
    // the path count and for the width text.
    ink.strokes = {{QPointF(100, 100), QPointF(150, 150)}, {}, {QPointF(120, 100)}};
    ink.lineWidth = 2;
    struct Case {
        std::optional<std::vector<std::vector<double>>> widths;
        double grow;
        // Commas separate the points of a stroke and semicolons separate strokes. An empty stroke
        // leaves nothing between two semicolons, so the strokes after it keep their position: {1,
        // 2.5}, {}, {3} becomes "1.00,2.50;;3.00".
        QVariant key;
    } cases[] = {
        {std::vector<std::vector<double>>{{1, 2.5}, {}, {3}}, 6, QStringLiteral("1.00,2.50;;3.00")},
        {std::vector<std::vector<double>>{{5}}, 10, QStringLiteral("5.00")},
        {std::nullopt, 6, {}},
    };
    for (const auto& c : cases) {
        InkAnnotation m = ink;
        m.pointWidths = c.widths;
        std::optional<PdfAnnotation> a = NPC::exportInk(m);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->type(), QStringLiteral("Ink"));
        expectRect(a->bounds(), QRectF(100, 100, 50, 50).adjusted(-c.grow, -c.grow, c.grow, c.grow));
        EXPECT_EQ(a->value(PrivateKeys::brushWidth), c.key);
        // The empty stroke writes no path; the others keep their order.
        const QList<QList<QPointF>> paths = a->inkPaths();
        // Must be fatal, because the lines below index both paths.
        ASSERT_EQ(paths.size(), 2);
        EXPECT_EQ(paths[0].size(), 2);
        EXPECT_EQ(paths[1].size(), 1);
        // The second path is the model's third stroke. Its point is relative to the rectangle, so
        // the corner is added before comparing with page coordinates.
        EXPECT_EQ(paths[1][0] + a->bounds().topLeft(), QPointF(120, 100));
    }
    EXPECT_EQ(NPC::brushWidthsText({}), QString());
}

TEST(NativeExport, RotatedInkIsTurnedIntoItsPoints)
{
    // A flat stroke with bounds of zero height still has a usable centre, (120, 100), to turn
    // about.
    auto ink = modelOn<InkAnnotation>(0, QRectF(100, 100, 40, 0));
    ink.strokes = {{QPointF(100, 100), QPointF(140, 100)}};
    ink.lineWidth = 2;
    ink.rotation = 90;
    std::optional<PdfAnnotation> a = NPC::exportInk(ink);
    ASSERT_TRUE(a);
    // Turned about (120, 100) to run from (120, 120) to (120, 80); bounds
    // grow by the width, then by 6.
    expectRect(a->bounds(), QRectF(119 - 6, 79 - 6, 2 + 12, 42 + 12));
    // value(0) returns an empty path when none was written, so the size check below fails cleanly.
    const QList<QPointF> path = a->inkPaths().value(0);
    ASSERT_EQ(path.size(), 2);
    // Page y 120 is stored as 47 above the rectangle's lower edge at 73.
    EXPECT_NEAR((path[0] + a->bounds().topLeft()).y(), 120, 0.01);
}

// Several icons share one standard name, for example help and info both give /Help, so /Name alone
// cannot restore the choice. The private key holds the exact icon, and the note's own drawing is
// present for every one of the listed icons.
TEST(NativeExport, StickyNotesNameTheNearestStandardIconAndKeepTheirOwn)
{
    const std::pair<NoteIconType, const char*> cases[] = {
        {NoteIconType::comment, "/Comment"}, {NoteIconType::key, "/Key"}, {NoteIconType::help, "/Help"},
        {NoteIconType::info, "/Help"},       {NoteIconType::star, "/Note"}, {NoteIconType::done, "/Note"},
    };
    for (const auto& [icon, name] : cases) {
        auto note = modelOn<StickyNoteAnnotation>(0, QRectF(10, 10, 20, 20), "#00FF00");
        note.iconType = icon;
        note.text = QStringLiteral("remember");
        std::optional<PdfAnnotation> a = NPC::exportStickyNote(note);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->type(), QStringLiteral("Text"));
        EXPECT_EQ(a->value("/Name").toString(), QString::fromLatin1(name));
        EXPECT_EQ(a->value(PrivateKeys::noteIcon).toString(), rawValue(icon));
        EXPECT_EQ(a->contents(), QStringLiteral("remember"));
        EXPECT_TRUE(hasAppearance(*a));
    }
}

TEST(NativeExport, LinksCarryTheirMarkAndOnlyUsableTargets)
{
    PdfDocument doc = blankDocument(2);
    auto web = modelOn<LinkAnnotation>(0, QRectF(10, 10, 50, 20));
    web.urlString = QStringLiteral("example.org/a");
    std::optional<PdfAnnotation> a = NPC::exportLink(web, doc);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->url(), QUrl(QStringLiteral("https://example.org/a")));
    EXPECT_EQ(a->value(PrivateKeys::link), QVariant(QStringLiteral("1")));

    // The document has pages 0 and 1, so 3 lies past the end, -1 before the start, and 1 is the
    // sole usable target.
    for (qint64 target : {qint64(3), qint64(-1), qint64(1)}) {
        auto toPage = modelOn<LinkAnnotation>(0, QRectF(10, 10, 50, 20));
        toPage.linkType = LinkType::page;
        toPage.targetPageIndex = target;
        // A bad target does not stop the export. The link annotation is still made and carries its
        // mark, and just the destination is left out.
        std::optional<PdfAnnotation> link = NPC::exportLink(toPage, doc);
        ASSERT_TRUE(link);
        PdfPage page = doc.page(0);
        // The link is put on its page before the destination is applied, which is the order this
        // test covers.
        ASSERT_TRUE(page.addAnnotation(*link).ok());
        // The return value tells whether a destination was set. When it is false, no /A action may
        // be left behind.
        EXPECT_EQ(NPC::applyLinkDestination(toPage, *link, doc), target == 1);
        EXPECT_EQ(link->value("/A").isValid(), target == 1);
        if (target == 1) {
            EXPECT_EQ(link->destination()->pageIndex, 1);
        }
        EXPECT_EQ(link->value(PrivateKeys::link), QVariant(QStringLiteral("1")));
    }
}

// The outline is scaled by one factor until the tighter side fits, then centred in the 100 × 100
// bounds, whose middle is (150, 150). Typed text needs nothing from the second argument, so null
// is passed.
TEST(NativeExport, TypedSignatureIsScaledToFitAndCentred)
{
    auto sig = modelOn<SignatureAnnotation>(0, QRectF(100, 100, 100, 100));
    sig.kind = SignatureKind::text;
    sig.text = QStringLiteral("Ann Lee");
    const std::optional<QPainterPath> placed = NPC::placedSignatureOutline(sig);
    ASSERT_TRUE(placed);
    const QRectF box = placed->boundingRect();
    EXPECT_NEAR(box.center().x(), 150, 0.01);
    EXPECT_NEAR(box.center().y(), 150, 0.01);
    // Wider than high, so it fills the width.
    EXPECT_NEAR(box.width(), 100, 0.01);
    EXPECT_LT(box.height(), 100);
    std::optional<PdfAnnotation> a = NPC::exportSignature(sig, nullptr);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type(), QStringLiteral("Stamp"));

    // Blanks leave no outline to place, so they give nothing, just like the missing text below.
    sig.text = QStringLiteral("   ");
    EXPECT_FALSE(NPC::exportSignature(sig, nullptr));
    sig.text.reset();
    EXPECT_FALSE(NPC::exportSignature(sig, nullptr));
}

// Each model lacks something its native form needs, and the converter must answer with an empty
// optional instead of a broken annotation. No storage is passed, so the file names of the
// signature and the image lead nowhere.
TEST(NativeExport, ModelsThatCannotBeWrittenGiveNothing)
{
    PdfDocument doc = blankDocument();
    auto area = modelOn<MeasureAnnotation>(0, QRectF(10, 10, 50, 50));
    area.kind = MeasureKind::area;
    // Two points enclose no area, so an area measure with them has nothing to draw. The polygon
    // below has just one point.
    area.vertices = {QPointF(10, 10), QPointF(60, 10)};
    auto poly = modelOn<PolyShapeAnnotation>(0, QRectF(10, 10, 50, 50));
    poly.vertices = {QPointF(10, 10)};
    auto picture = modelOn<SignatureAnnotation>(0, QRectF(10, 10, 50, 50));
    picture.kind = SignatureKind::image;
    picture.imageFileName = QStringLiteral("sig.png");
    auto image = modelOn<ImageAnnotation>(0, QRectF(10, 10, 50, 50));
    image.imageFileName = QStringLiteral("x.png");
    auto sticker = modelOn<StickerAnnotation>(0, QRectF(10, 10, 50, 50));
    sticker.imageAssetName = QStringLiteral("missing-sticker");
    // Audio notes and attached files belong in this list too: they are added to the written file
    // after the save by finishWrittenFile, not made as native annotations here.
    const AnyAnnotation models[] = {area,
                                    poly,
                                    picture,
                                    image,
                                    sticker,
                                    modelOn<AudioAnnotation>(0, QRectF(10, 10, 20, 20)),
                                    modelOn<FileAttachAnnotation>(0, QRectF(10, 10, 20, 20))};
    for (const AnyAnnotation& m : models)
        EXPECT_FALSE(NPC::makeNativeAnnotation(m, nullptr, doc)) << rawValue(m.annotationType()).toStdString();
}

// The fill colour is set in both cases but must reach the closed Polygon alone. The bounds grow by
// the line width and by at least 1, so width 0.5 gives 1 and width 3 gives 3.
TEST(NativeExport, PolygonsWriteVerticesAndFillOnlyWhenClosed)
{
    auto poly = modelOn<PolyShapeAnnotation>(0, QRectF(10, 10, 100, 100), "#123456");
    poly.vertices = {QPointF(10, 10), QPointF(110, 10), QPointF(60, 110)};
    poly.fillColor = QStringLiteral("#00FF00");
    struct Case {
        bool closed;
        double lineWidth;
        const char* subtype;
        bool fill;
        double grow;
    } cases[] = {{true, 0.5, "Polygon", true, 1}, {false, 3, "PolyLine", false, 3}};
    for (const Case& c : cases) {
        PolyShapeAnnotation m = poly;
        m.isClosed = c.closed;
        m.lineWidth = c.lineWidth;
        std::optional<PdfAnnotation> a = NPC::exportPolyShape(m);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->type(), QString::fromLatin1(c.subtype));
        EXPECT_EQ(a->interiorColor().has_value(), c.fill);
        // Vertices are in page space and are not shifted by the growth of the rectangle. The
        // closing point is not repeated, since the subtype already says whether the shape is
        // closed.
        EXPECT_EQ(numbersOf(a->value("/Vertices")), (QList<double>{10, 10, 110, 10, 60, 110}));
        expectRect(a->bounds(), QRectF(10, 10, 100, 100).adjusted(-c.grow, -c.grow, c.grow, c.grow));
    }
}

TEST(NativeExport, CalloutsAndCloudsWriteTheirOwnEntries)
{
    auto callout = shape(ShapeType::callout, QRectF(0, 0, 100, 40));
    callout.startPoint = QPointF(0, 0);
    callout.endPoint = QPointF(100, 40);
    std::optional<PdfAnnotation> a = NPC::exportShape(callout);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->value("/IT").toString(), QStringLiteral("/FreeTextCallout"));
    // The callout line as x, y pairs, from (20, 0) to (25, 10). With bounds of 100 × 40 that is a
    // fifth of the width on the edge, then a quarter of the width and height inside.
    EXPECT_EQ(numbersOf(a->value("/CL")), (QList<double>{20, 0, 25, 10}));

    std::optional<PdfAnnotation> cloud = NPC::exportShape(shape(ShapeType::cloud, QRectF(0, 0, 100, 40)));
    ASSERT_TRUE(cloud);
    // Border effect dictionary: style /C means cloudy, and /I gives how strong the effect is.
    const QVariantMap effect = cloud->value("/BE").toMap();
    EXPECT_EQ(effect.value("/S").toString(), QStringLiteral("/C"));
    EXPECT_EQ(effect.value("/I").toLongLong(), 2);
}

TEST(NativeExport, RedactionsAreOpaqueFilledSquares)
{
    auto mark = modelOn<RedactAnnotation>(0, QRectF(10, 10, 50, 20), "#000000");
    mark.opacity = 0.3;
    std::optional<PdfAnnotation> a = NPC::exportRedaction(mark);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type(), QStringLiteral("Square"));
    // QColor comparison includes alpha, so the model's opacity of 0.3 must not leak into either
    // colour. A redaction that let the page show through would not hide anything.
    EXPECT_EQ(a->color(), QColor(Qt::black));
    EXPECT_EQ(a->interiorColor(), QColor(Qt::black));
}
