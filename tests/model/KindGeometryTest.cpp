/*
 * Checks the arithmetic and the fixed tables behind annotations and tools: measuring scales and
 * units, vertex edits on rotated shapes, link addresses, the inspector sections of each tool, the
 * sticker and stamp lists, and the side a markup's text stands on. Most tests run a table of cases
 * through one function and trace the failing row by name. The geometry tests compare positions on
 * the page before and after an edit, because the stored points of a rotated shape may shift while
 * the drawn ones must not. The scale test changes the process-wide default locale and sets it to
 * the C locale when done.
 */
#include "model/AnnotationCoding.h"
#include "model/AnnotationTransforms.h"
#include "model/EditorTool.h"
#include "model/MeasureScale.h"
#include "model/StampRegistry.h"

#include <QLocale>
#include <limits>
#include <gtest/gtest.h>

using namespace davu;

namespace {

// Compares each coordinate within 1e-9, because points that went through a rotation carry rounding
// errors and would fail an exact comparison.
void expectNear(const QPointF& a, const QPointF& b)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
}

TEST(MeasureScale, FactorsAndTexts)
{
    struct Case {
        MeasureScale scale;
        double factor;
        const char* exportText;
    };
    // The factor is the real length divided by the drawn length, both in points: 0.125 in = 1 ft
    // gives 864 / 9 = 96. A drawn length of zero or less gives 0 instead of a division by zero or
    // a negative factor. The last row shows that only the text is rounded: it says 0 mi, yet the
    // factor is about 0.16.
    const Case cases[] = {
        {{1, MeasureUnit::mm, 1, MeasureUnit::m, 2}, 1000, "1 mm = 1 m"},
        {{1, MeasureUnit::inch, 1, MeasureUnit::ft, 2}, 12, "1 in = 1 ft"},
        {{0.125, MeasureUnit::inch, 1, MeasureUnit::ft, 2}, 96, "0.125 in = 1 ft"},
        {{1, MeasureUnit::mm, 2.5, MeasureUnit::m, 2}, 2500, "1 mm = 2.5 m"},
        {{0, MeasureUnit::mm, 1, MeasureUnit::m, 2}, 0, "0 mm = 1 m"},
        {{-1, MeasureUnit::mm, 1, MeasureUnit::m, 2}, 0, "-1 mm = 1 m"},
        {{1, MeasureUnit::mm, 0.0000001, MeasureUnit::mi, 2}, 0.0000001 * 4561920 / (72 / 25.4), "1 mm = 0 mi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exportText);
        // The tolerance grows with factors above 1 and stays at 1e-9 below that, so large and tiny
        // scales are both held to a sensible precision.
        EXPECT_NEAR(c.scale.factor(), c.factor, 1e-9 * std::max(1.0, c.factor));
        EXPECT_EQ(c.scale.exportText(), c.exportText);
        // The round trip covers the zero and negative scales too: they must come back as they
        // were, not be corrected on reading.
        const auto back = MeasureScale::fromJson(c.scale.toJson());
        EXPECT_EQ(back, c.scale);
    }
    // displayText follows the default locale for grouping and decimal signs and rounds to four
    // decimals, so 1234.56789 becomes 1,234.5679. exportText must ignore the locale, which is why
    // it is asked again while German is set.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ((MeasureScale{1, MeasureUnit::mm, 1250.5, MeasureUnit::m, 2}.displayText()), "1 mm = 1,250.5 m");
    EXPECT_EQ((MeasureScale{0.5, MeasureUnit::mm, 1234.56789, MeasureUnit::m, 2}.displayText()), "0.5 mm = 1,234.5679 m");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ((MeasureScale{1, MeasureUnit::mm, 1250.5, MeasureUnit::m, 2}.displayText()), "1 mm = 1.250,5 m");
    EXPECT_EQ((MeasureScale{1, MeasureUnit::mm, 2.5, MeasureUnit::m, 2}.exportText()), "1 mm = 2.5 m");
    // The default locale belongs to the whole process, so leaving German in place would change
    // number texts in tests that run later.
    QLocale::setDefault(QLocale::c());
    // The last field takes part in equality even though two such scales have the same factor.
    EXPECT_NE((MeasureScale{1, MeasureUnit::mm, 1, MeasureUnit::mm, 2}), (MeasureScale{1, MeasureUnit::mm, 1, MeasureUnit::mm, 3}));
    EXPECT_EQ(areaSymbol(MeasureUnit::m), QString("m\u00B2"));
    EXPECT_EQ(areaSymbolPlain(MeasureUnit::m), "sq m");
}

TEST(MeasureUnit, ParsesWrittenNames)
{
    // Surrounding blanks and letter case do not matter, and the prime and double prime signs work
    // like the plain quotes. Names outside the accepted spellings, an area name such as "sq m" and
    // empty text give no unit rather than a guess.
    const std::pair<const char*, std::optional<MeasureUnit>> cases[] = {
        {" Feet\t", MeasureUnit::ft}, {"\u2033", MeasureUnit::inch}, {"\"", MeasureUnit::inch},
        {"\u2032", MeasureUnit::ft},  {"'", MeasureUnit::ft},         {"Metres", MeasureUnit::m},
        {"pt", MeasureUnit::pt},      {"MILES", MeasureUnit::mi},     {"millimetre", std::nullopt},
        {"kilometre", std::nullopt},  {"sq m", std::nullopt},         {"", std::nullopt},
    };
    for (const auto& [text, unit] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseMeasureUnit(QString::fromUtf8(text)), unit);
    }
    // Points per unit at 72 points to the inch: a foot is 12 * 72 = 864 and a mile 5280 * 864 =
    // 4561920. The table is indexed by the enum's value, so a new or moved unit needs the same
    // change here.
    const double ppu[] = {1, 72 / 25.4, 720 / 25.4, 72000 / 25.4, 72000000 / 25.4, 72, 864, 2592, 4561920};
    for (MeasureUnit u : allCases<MeasureUnit>())
        EXPECT_DOUBLE_EQ(pointsPerUnit(u), ppu[size_t(u)]);
}

TEST(KindGeometry, EndpointsAndVerticesFollowRotation)
{
    ShapeAnnotation line;
    line.shapeType = ShapeType::line;
    line.startPoint = {0, 0};
    line.endPoint = {10, 0};
    line.bounds = QRectF(0, -5, 10, 10);
    // The turn is about the centre of the bounds, (5, 0). The start lies 5 to the left of it and
    // lands 5 above in y, at (5, 5); the end lands opposite, at (5, -5).
    line.rotation = 90;
    const auto v = line.editableVertices();
    expectNear(v[0], {5, 5});
    expectNear(v[1], {5, -5});
    // The start and end points are still set, but a rectangle offers no vertices to drag.
    line.shapeType = ShapeType::rectangle;
    EXPECT_TRUE(line.editableVertices().empty());

    ShapeAnnotation flat;
    flat.shapeType = ShapeType::line;
    flat.endPoint = {100, 0};
    flat.lineWidth = 2;
    // Moving an end refits the bounds to both points plus half the line width: 0 to 100 by 0 to
    // 50, grown by 1 on each side, is (-1, -1, 102, 52).
    flat.moveEndpoint(1, {100, 50});
    EXPECT_EQ(flat.endPoint, QPointF(100, 50));
    EXPECT_EQ(flat.bounds, QRectF(-1, -1, 102, 52));

    PolyShapeAnnotation poly;
    poly.vertices = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    poly.lineWidth = 2;
    poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, 2);
    poly.rotation = 30;
    auto page = poly.editableVertices();
    // The target is given in page coordinates. The move changes the bounds and with them the
    // centre of rotation, so the stored vertices have to be adjusted for the other three to stay
    // where they were on the page.
    poly.moveVertex(2, {60, 60});
    page[2] = {60, 60};
    const auto after = poly.editableVertices();
    for (size_t i = 0; i < page.size(); ++i)
        expectNear(after[i], page[i]);
    EXPECT_EQ(poly.bounds, PolyShapeAnnotation::boundingRect(poly.vertices, 2));
    // With four vertices the accepted indexes end at 3, so 4 is refused and leaves the list as it
    // was.
    EXPECT_FALSE(poly.insertVertex(4, {1, 1}));
    EXPECT_TRUE(poly.insertVertex(3, {1, 1}));
    EXPECT_EQ(poly.vertices.size(), 5u);
    // Five vertices go down to four and then to three, where deletion stops.
    EXPECT_TRUE(poly.deleteVertex(0));
    EXPECT_TRUE(poly.deleteVertex(0));
    EXPECT_FALSE(poly.deleteVertex(0)); // closed polygon keeps three
    // Without vertices the line width is not added: the result is an empty rectangle at the
    // origin, not a 3-point square.
    EXPECT_EQ(PolyShapeAnnotation::boundingRect({}, 3), QRectF(0, 0, 0, 0));
    // The empty stroke is skipped and the single point counts, so the box spans 0 to 10 by 0 to 30
    // before half the width is added on each side.
    EXPECT_EQ(InkAnnotation::strokeBounds({{{0, 0}, {10, 0}}, {}, {{5, 30}}}, 2), QRectF(-1, -1, 12, 32));
}

TEST(KindGeometry, MovedEndpointLeavesTheOtherEndInPlace)
{
    // Refitting the bounds shifts the centre a rotated line turns about. Each end is therefore
    // moved at several angles, and the end that was not dragged must keep its place on the page.
    for (const double rotation : {90.0, 30.0, -45.0, 180.0}) {
        for (const int index : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "rotation " << rotation << ", end " << index);
            ShapeAnnotation line;
            line.shapeType = ShapeType::arrow;
            line.endPoint = {100, 0};
            line.lineWidth = 2;
            line.bounds = QRectF(-1, -1, 102, 2);
            line.rotation = rotation;
            const auto before = line.editableVertices();
            const QPointF target(30, 70);
            line.moveEndpoint(index, target);
            const auto after = line.editableVertices();
            expectNear(after[size_t(index)], target);
            expectNear(after[size_t(1 - index)], before[size_t(1 - index)]);
            // The bounds must fit the stored, unrotated points: their least x and y less half the
            // line width of 2. This catches an edit that gets the page positions right but leaves
            // the box behind.
            const double left = std::min(line.startPoint.x(), line.endPoint.x());
            const double top = std::min(line.startPoint.y(), line.endPoint.y());
            EXPECT_EQ(line.bounds.topLeft(), QPointF(left - 1, top - 1));
            EXPECT_EQ(line.rotation, rotation);
        }
    }
}

TEST(KindGeometry, VertexEditsOutsideTheGuardChangeNothing)
{
    // Only lines and arrows have movable ends, numbered 0 and 1. Any other index or shape type
    // must leave the whole annotation as it was, including the loose bounds and the rotation.
    const std::pair<ShapeType, int> shapes[] = {
        {ShapeType::line, -1}, {ShapeType::line, 2}, {ShapeType::arrow, 2},
        {ShapeType::rectangle, 0}, {ShapeType::circle, 1}, {ShapeType::cloud, 0}, {ShapeType::callout, 1},
    };
    for (const auto& [type, index] : shapes) {
        SCOPED_TRACE(testing::Message() << rawValue(type).toStdString() << " end " << index);
        ShapeAnnotation shape;
        shape.shapeType = type;
        shape.startPoint = {10, 10};
        shape.endPoint = {50, 30};
        shape.bounds = QRectF(0, 0, 200, 200); // deliberately not the fitted box
        shape.rotation = 90;
        const ShapeAnnotation before = shape;
        shape.moveEndpoint(index, {500, 500});
        EXPECT_EQ(shape, before);
    }

    PolyShapeAnnotation poly;
    poly.isClosed = false;
    poly.vertices = {{0, 0}, {40, 0}, {40, 20}};
    poly.lineWidth = 2;
    // These bounds are looser than the vertices need, so a refused edit that still refitted them
    // would show up in the comparison.
    poly.bounds = QRectF(0, 0, 300, 300);
    poly.rotation = 30;
    const PolyShapeAnnotation before = poly;
    // The extreme values catch an index that is narrowed before it is checked: the least qint64
    // cut to 32 bits is 0, which would be a valid vertex.
    for (const qint64 index : {qint64(-1), qint64(3), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}) {
        SCOPED_TRACE(index);
        poly.moveVertex(index, {99, 99});
        EXPECT_FALSE(poly.insertVertex(index, {99, 99}));
        EXPECT_FALSE(poly.deleteVertex(index));
        EXPECT_EQ(poly, before);
    }

    // An open polyline gives up vertices down to two, a closed polygon down to three.
    EXPECT_TRUE(poly.deleteVertex(1));
    EXPECT_EQ(poly.vertices.size(), 2u);
    EXPECT_FALSE(poly.deleteVertex(0));
    EXPECT_FALSE(poly.deleteVertex(1));
    EXPECT_EQ(poly.vertices.size(), 2u);
    // Three vertices are enough to delete from while the line is open, but closing it raises the
    // minimum to three, so the same deletion is now refused.
    poly.isClosed = true;
    poly.vertices = {{0, 0}, {40, 0}, {40, 20}};
    EXPECT_FALSE(poly.deleteVertex(0));
    EXPECT_EQ(poly.vertices.size(), 3u);
}

TEST(KindGeometry, MeasureVerticesAndQuarterTurns)
{
    MeasureAnnotation m;
    m.kind = MeasureKind::area;
    m.vertices = {{0, 0}, {10, 0}, {10, 10}};
    // The new vertex goes after the one named, so inserting at 0 makes it vertices[1]. There are
    // then four vertices, and the accepted indexes are 0 to 3.
    EXPECT_TRUE(m.insertVertex(0, {5, -5}));
    EXPECT_EQ(m.vertices[1], QPointF(5, -5));
    EXPECT_FALSE(m.insertVertex(4, {0, 0}));
    EXPECT_FALSE(m.insertVertex(-1, {0, 0}));
    const auto original = m.vertices;
    // Four quarter turns must come back to the start, so the centre may not drift from one turn to
    // the next.
    for (int i = 0; i < 4; ++i)
        m.rotateQuarterTurn(true);
    for (size_t i = 0; i < original.size(); ++i)
        expectNear(m.vertices[i], original[i]);
    // Opposite turns cancel out, which ties the two values of the flag to opposite directions.
    m.rotateQuarterTurn(true);
    m.rotateQuarterTurn(false);
    for (size_t i = 0; i < original.size(); ++i)
        expectNear(m.vertices[i], original[i]);
    EXPECT_EQ(m.bounds, m.computedBounds());
    // A distance takes no further vertices, even at an index that an area would accept.
    m.kind = MeasureKind::distance;
    EXPECT_FALSE(m.insertVertex(0, {1, 1}));
    // With no vertices there is nothing to turn, and the call reports that by returning false.
    MeasureAnnotation empty;
    EXPECT_FALSE(empty.rotateQuarterTurn(true));
}

TEST(KindGeometry, TranslationMovesOwnGeometry)
{
    TextMarkupAnnotation t;
    t.bounds = QRectF(0, 0, 10, 10);
    // A markup's quads are positions of their own beside the bounds. Both must move by the same
    // offset, or the marks would part from their box.
    t.quads = {QRectF(0, 0, 10, 5), QRectF(0, 5, 10, 5)};
    // A date in the past shows whether translation touches it: the move itself must not stamp a
    // new modification time.
    t.modifiedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const AnyAnnotation moved = translatedAnnotation(t, 10, -5);
    const auto* m = moved.as<TextMarkupAnnotation>();
    EXPECT_EQ(m->bounds, QRectF(10, -5, 10, 10));
    EXPECT_EQ(m->quads[1], QRectF(10, 0, 10, 5));
    EXPECT_EQ(m->modifiedAt, t.modifiedAt);
    AnyAnnotation copy = t;
    copy.base().modifiedAt = QDateTime::currentDateTimeUtc();
    // Sameness of content leaves out the modification time but not the position, where a shift of
    // 0.001 already counts as a change.
    EXPECT_TRUE(isSameAnnotationContent(t, copy));
    copy.base().bounds.translate(0.001, 0);
    EXPECT_FALSE(isSameAnnotationContent(t, copy));
}

TEST(LinkAnnotation, SummaryAndNormalizedAddress)
{
    struct Case {
        LinkType type;
        std::optional<QString> url;
        std::optional<qint64> page;
        const char* summary;
        std::optional<QString> normalized;
    };
    const Case cases[] = {
        {LinkType::page, std::nullopt, 4, "Go to page 5", std::nullopt},
        {LinkType::page, std::nullopt, std::nullopt, "Go to page 1", std::nullopt},
        {LinkType::page, std::nullopt, -1, "Go to page 0", std::nullopt},
        {LinkType::url, QString(" example.com/a \n"), std::nullopt, " example.com/a \n", QString("https://example.com/a")},
        {LinkType::url, QString("ftp://host/x"), std::nullopt, "ftp://host/x", QString("ftp://host/x")},
        {LinkType::url, QString("   "), std::nullopt, "   ", std::nullopt},
        {LinkType::url, QString(), std::nullopt, "No URL set", std::nullopt},
        {LinkType::url, std::nullopt, std::nullopt, "No URL set", std::nullopt},
        {LinkType::url, QString("exa mple.com"), std::nullopt, "exa mple.com", std::nullopt},
        {LinkType::url, QString("http://[oops"), std::nullopt, "http://[oops", std::nullopt},
        {LinkType::page, QString("https://example.com"), 4, "Go to page 5", std::nullopt},
        {LinkType::page, std::nullopt, std::numeric_limits<qint64>::max(), "Go to page 9223372036854775808", std::nullopt},
        {LinkType::page, std::nullopt, std::numeric_limits<qint64>::min(), "Go to page -9223372036854775807", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        LinkAnnotation l;
        l.linkType = c.type;
        l.urlString = c.url;
        l.targetPageIndex = c.page;
        EXPECT_EQ(l.summaryText(), c.summary);
        const auto url = l.normalizedURL();
        EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, c.normalized);
    }
}

TEST(EditorTool, NamesSectionsAndStampTitles)
{
    EXPECT_EQ(EditorTool(EditorTool::Kind::fillText).displayName(), EditorTool(EditorTool::Kind::text).displayName());
    EXPECT_EQ(EditorTool::stamp("approved_label").displayName(), "Approved");
    // The style ending is left out of the title, so the variants of one stamp share a name.
    for (const char* name : {"approved_classic", "approved_modern", "approved_seal"})
        EXPECT_EQ(StampRegistry::displayName(name), "Approved");
    // The ic_stamp_ prefix is dropped; in other names underscores and hyphens both become spaces
    // and each word gets a capital.
    EXPECT_EQ(StampRegistry::displayName("ic_stamp_check1"), "Check1");
    EXPECT_EQ(StampRegistry::displayName("my_big-stamp"), "My Big Stamp");
    size_t total = 0;
    for (const auto& g : StampRegistry::groups())
        total += g.assetNames.size();
    EXPECT_EQ(total, 56u);
    const auto has = [](const EditorTool& t, ToolOptionSection s) {
        const auto list = t.optionSections();
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    EXPECT_TRUE(has(EditorTool::shape(ShapeType::arrow), ToolOptionSection::arrowEnd));
    EXPECT_FALSE(has(EditorTool::shape(ShapeType::cloud), ToolOptionSection::hatchPattern));
    EXPECT_TRUE(EditorTool(EditorTool::Kind::measureScale).optionSections().empty());
    EXPECT_TRUE(has(EditorTool(EditorTool::Kind::measureDistance), ToolOptionSection::measureScale));
    EXPECT_TRUE(EditorTool(EditorTool::Kind::stampPicker).optionSections().empty());
    EXPECT_FALSE(EditorTool::shape(ShapeType::line) == EditorTool::shape(ShapeType::arrow));
    // Raw names are matched with their exact case, so "TextColor" finds nothing.
    EXPECT_EQ(fromRawValue<ToolOptionSection>(QString("textColor")), ToolOptionSection::textColor);
    EXPECT_EQ(fromRawValue<ToolOptionSection>(QString("TextColor")), std::nullopt);
}

TEST(EditorTool, InspectorSectionsOfEveryTool)
{
    using K = EditorTool::Kind;
    using S = ToolOptionSection;
    using List = std::vector<S>;
    // The order within these lists counts as well, since the comparison below joins the names in
    // sequence.
    const List boxed = {S::color, S::thickness, S::borderStyle, S::hatchPattern, S::fillColor, S::opacity};
    const List lined = {S::color, S::thickness, S::borderStyle, S::arrowEnd, S::opacity};
    const List outlined = {S::color, S::thickness, S::borderStyle, S::fillColor, S::opacity};
    const List stroke = {S::color, S::thickness, S::opacity};
    const List text = {S::textColor, S::color,      S::borderStyle,   S::fillColor, S::fontName,
                       S::fontSize,  S::fontWeight, S::textAlignment, S::opacity};
    const List measureLine = {S::color, S::thickness, S::borderStyle, S::measureScale, S::fontSize, S::opacity};
    const std::pair<EditorTool, List> cases[] = {
        {EditorTool::textMarkup(TextMarkupType::highlight), {S::color, S::opacity}},
        {EditorTool::textMarkup(TextMarkupType::squiggly), {S::color, S::opacity}},
        {EditorTool::shape(ShapeType::rectangle), boxed},
        {EditorTool::shape(ShapeType::circle), boxed},
        {EditorTool::shape(ShapeType::line), lined},
        {EditorTool::shape(ShapeType::arrow), lined},
        {EditorTool::shape(ShapeType::cloud), outlined},
        {EditorTool::shape(ShapeType::callout), outlined},
        {EditorTool::stamp("approved_label"), {S::opacity}},
        {EditorTool::stamp(""), {S::opacity}},
        {K::select, {}},
        {K::multiSelect, {}},
        {K::pen, stroke},
        {K::highlighter, stroke},
        {K::marker, stroke},
        {K::eraser, {}},
        {K::stickyNote, {S::noteIcon, S::color, S::opacity}},
        {K::polygon, outlined},
        {K::polyline, {S::color, S::thickness, S::borderStyle, S::opacity}},
        {K::text, text},
        {K::image, {}},
        {K::stampPicker, {}},
        {K::sticker, {}},
        {K::signature, {}},
        {K::link, {S::color, S::opacity}},
        {K::audio, {S::color, S::opacity}},
        {K::fileAttach, {S::fileOpen, S::color, S::opacity}},
        {K::editText, {}},
        {K::editImage, {}},
        {K::eraseText, {S::color}},
        {K::redact, {S::color}},
        {K::password, {}},
        {K::chart, {}},
        {K::measureScale, {}},
        {K::measureDistance, measureLine},
        {K::measurePerimeter, measureLine},
        {K::measureArea, {S::color, S::thickness, S::borderStyle, S::fillColor, S::measureScale, S::fontSize, S::opacity}},
        {K::measureAngle, {S::color, S::thickness, S::borderStyle, S::fontSize, S::opacity}},
        {K::fillText, text},
        {K::fillDate, {}},
        {K::fillCheckmark, {S::opacity}},
        {K::fillCross, {S::opacity}},
    };
    // Joining the raw names turns a failure into two readable lists and still checks content and
    // order together.
    const auto names = [](const List& list) {
        QStringList out;
        for (const S s : list)
            out << rawValue(s);
        return out.join(", ").toStdString();
    };
    for (const auto& [tool, expected] : cases) {
        SCOPED_TRACE(tool.displayName().toStdString());
        EXPECT_EQ(names(tool.optionSections()), names(expected));
    }
    // The table above leaves no tool out.
    for (int k = 0; k < int(K::count); ++k) {
        // Rows are matched by kind alone, so one shape or stamp row is enough for its kind. A kind
        // added before count without a row here fails.
        const bool listed = std::any_of(std::begin(cases), std::end(cases),
                                        [k](const auto& c) { return int(c.first.kind) == k; });
        EXPECT_TRUE(listed) << "tool case " << k;
    }
}

TEST(EditorTool, PayloadsTellToolsApart)
{
    EXPECT_FALSE(EditorTool::stamp("approved_label") == EditorTool::stamp("approved_seal"));
    EXPECT_FALSE(EditorTool::stamp("approved_label") == EditorTool::stamp("Approved_label"));
    EXPECT_TRUE(EditorTool::stamp("approved_label") == EditorTool::stamp("approved_label"));
    EXPECT_FALSE(EditorTool::textMarkup(TextMarkupType::underline) == EditorTool::textMarkup(TextMarkupType::squiggly));
    EXPECT_FALSE(EditorTool::stamp("approved_label") == EditorTool(EditorTool::Kind::stampPicker));
    // Payloads of other cases play no part.
    EditorTool pen(EditorTool::Kind::pen);
    // Both fields are filled with leftovers that a pen does not use; equality must look only at
    // the payload belonging to the kind.
    pen.stampAssetName = "x";
    pen.shapeType = ShapeType::cloud;
    EXPECT_TRUE(pen == EditorTool(EditorTool::Kind::pen));
}

} // namespace

#include "model/StickerRegistry.h"

#include <set>

namespace {

TEST(Registries, CountsOrderAndNoDuplicates)
{
    const auto& stickers = davu::StickerRegistry::groups();
    // Sizes in group order; they add up to the 237 names expected below. Adding a sticker means
    // changing its group's number and that total.
    const size_t perGroup[] = {16, 14, 15, 14, 12, 12, 12, 12, 12, 12, 12, 10, 10, 10, 12, 12, 10, 10, 10, 10};
    // This has to stop the test on a mismatch, because the loops below use the group index in
    // arrays of this fixed length.
    ASSERT_EQ(stickers.size(), std::size(perGroup));
    // Shared by the sticker and the stamp loops, so a name may occur only once across both
    // registries, not just within one.
    std::set<QString> seen;
    for (size_t i = 0; i < stickers.size(); ++i) {
        EXPECT_EQ(stickers[i].assetNames.size(), perGroup[i]) << stickers[i].name.toStdString();
        for (const QString& n : stickers[i].assetNames)
            EXPECT_TRUE(seen.insert(n).second) << n.toStdString();
    }
    EXPECT_EQ(seen.size(), 237u);
    EXPECT_EQ(stickers.front().assetNames.front(), "react_happy");
    EXPECT_EQ(stickers.back().assetNames.back(), "food_burger");
    EXPECT_EQ(stickers.back().title(), "Food");
    const char* stickerNames[] = {"Reactions", "Feedback", "Numbers", "Grades",   "Arrows",  "Callouts", "Stars",
                                  "Hearts",    "Labels",   "Markers", "Tasks",    "Hands",   "Awards",   "Celebrate",
                                  "Office",    "School",   "Tech",    "Weather",  "Nature",  "Food"};
    for (size_t i = 0; i < stickers.size(); ++i)
        EXPECT_EQ(stickers[i].name, stickerNames[i]);
    const char* stampNames[] = {"Label", "Classic", "Modern", "Seal"};
    // Runs parallel to stampNames: each group is expected to begin with its "approved" variant and
    // end with its "close" variant, both carrying the group's own suffix.
    const char* stampSuffixes[] = {"_label", "_classic", "_modern", "_seal"};
    const auto& stamps = davu::StampRegistry::groups();
    ASSERT_EQ(stamps.size(), std::size(stampNames));
    for (size_t i = 0; i < stamps.size(); ++i) {
        EXPECT_EQ(stamps[i].name, stampNames[i]);
        EXPECT_EQ(stamps[i].title(), stampNames[i]);
        EXPECT_EQ(stamps[i].assetNames.front(), QString("approved") + stampSuffixes[i]);
        EXPECT_EQ(stamps[i].assetNames.back(), QString("close") + stampSuffixes[i]);
    }
    for (const auto& g : davu::StampRegistry::groups())
        for (const QString& n : g.assetNames)
            EXPECT_TRUE(seen.insert(n).second) << n.toStdString();
}

} // namespace

// A markup's text foot, as another program's /QuadPoints order gives it:
// written back in an order that reads as the same foot, a quad's upright
// text standing on that side, and kept by the stored form (which the
// editor's own marks, standing on the bottom, leave as it was).
TEST(TextMarkupAnnotation, TextFootReadWrittenTurnedAndKept)
{
    const QRectF quad(100, 200, 60, 20); // y up
    const struct {
        TextFoot foot;
        QPointF footMiddle; // the middle of the quad's side the text stands on
    } cases[] = {
        {TextFoot::bottom, {130, 200}},
        {TextFoot::top, {130, 220}},
        {TextFoot::left, {100, 210}},
        {TextFoot::right, {160, 210}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.foot).toStdString());
        // The corner order alone carries the foot, so writing the points and reading them back
        // must give the same side.
        const std::array<QPointF, 4> p = quadPointsOf(quad, c.foot);
        EXPECT_EQ(textFootOf(p[0], p[1], p[2], p[3]), c.foot);
        // Filled in by uprightTextOfQuad with the rectangle in which the text is laid out upright;
        // the returned transform carries that rectangle onto the quad.
        QRectF text;
        // y up: the text's foot is its least y.
        const QTransform up = uprightTextOfQuad(quad, c.foot, true, text);
        // QRectF::top is the least y whatever the direction of the axis, so here it is the edge
        // the text stands on.
        expectNear(up.map(QPointF(text.center().x(), text.top())), c.footMiddle);
        EXPECT_NEAR(up.mapRect(text).width(), quad.width(), 1e-9);
        // y down (the same quad flipped): its greatest y.
        const QTransform flip(1, 0, 0, -1, 0, 0);
        // Flipping negates y: the quad spans -220 to -200, and the bottom foot's middle (130, 200)
        // becomes (130, -200), now at the greatest y.
        const QTransform down = uprightTextOfQuad(flip.mapRect(quad), c.foot, false, text);
        expectNear(down.map(QPointF(text.center().x(), text.bottom())), flip.map(c.footMiddle));

        TextMarkupAnnotation markup;
        markup.bounds = quad;
        markup.quads = {quad};
        markup.foot = c.foot;
        const std::optional<Json> stored = encodeAnnotation(markup);
        ASSERT_TRUE(stored);
        // The key is written only for a foot other than bottom. Reading must therefore take a
        // missing key as bottom, which the last check confirms for the first case.
        EXPECT_EQ(stored->contains("textFoot"), c.foot != TextFoot::bottom);
        const std::optional<AnyAnnotation> read = decodeAnnotation(AnnotationType::textMarkup, *stored);
        ASSERT_TRUE(read && read->as<TextMarkupAnnotation>());
        EXPECT_EQ(read->as<TextMarkupAnnotation>()->foot, c.foot);
    }
}
