#include "model/AnnotationTransforms.h"
#include "model/EditorTool.h"
#include "model/MeasureScale.h"
#include "model/StampRegistry.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace davu;

namespace {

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
        EXPECT_NEAR(c.scale.factor(), c.factor, 1e-9 * std::max(1.0, c.factor));
        EXPECT_EQ(c.scale.exportText(), c.exportText);
        const auto back = MeasureScale::fromJson(c.scale.toJson());
        EXPECT_EQ(back, c.scale);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ((MeasureScale{1, MeasureUnit::mm, 1250.5, MeasureUnit::m, 2}.displayText()), "1 mm = 1,250.5 m");
    EXPECT_EQ((MeasureScale{0.5, MeasureUnit::mm, 1234.56789, MeasureUnit::m, 2}.displayText()), "0.5 mm = 1,234.5679 m");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ((MeasureScale{1, MeasureUnit::mm, 1250.5, MeasureUnit::m, 2}.displayText()), "1 mm = 1.250,5 m");
    EXPECT_EQ((MeasureScale{1, MeasureUnit::mm, 2.5, MeasureUnit::m, 2}.exportText()), "1 mm = 2.5 m");
    QLocale::setDefault(QLocale::c());
    EXPECT_NE((MeasureScale{1, MeasureUnit::mm, 1, MeasureUnit::mm, 2}), (MeasureScale{1, MeasureUnit::mm, 1, MeasureUnit::mm, 3}));
    EXPECT_EQ(areaSymbol(MeasureUnit::m), QString("m\u00B2"));
    EXPECT_EQ(areaSymbolPlain(MeasureUnit::m), "sq m");
}

TEST(MeasureUnit, ParsesWrittenNames)
{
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
    line.rotation = 90;
    const auto v = line.editableVertices();
    expectNear(v[0], {5, 5});
    expectNear(v[1], {5, -5});
    line.shapeType = ShapeType::rectangle;
    EXPECT_TRUE(line.editableVertices().empty());

    ShapeAnnotation flat;
    flat.shapeType = ShapeType::line;
    flat.endPoint = {100, 0};
    flat.lineWidth = 2;
    flat.moveEndpoint(1, {100, 50});
    EXPECT_EQ(flat.endPoint, QPointF(100, 50));
    EXPECT_EQ(flat.bounds, QRectF(-1, -1, 102, 52));

    PolyShapeAnnotation poly;
    poly.vertices = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    poly.lineWidth = 2;
    poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, 2);
    poly.rotation = 30;
    auto page = poly.editableVertices();
    poly.moveVertex(2, {60, 60});
    page[2] = {60, 60};
    const auto after = poly.editableVertices();
    for (size_t i = 0; i < page.size(); ++i)
        expectNear(after[i], page[i]);
    EXPECT_EQ(poly.bounds, PolyShapeAnnotation::boundingRect(poly.vertices, 2));
    EXPECT_FALSE(poly.insertVertex(4, {1, 1}));
    EXPECT_TRUE(poly.insertVertex(3, {1, 1}));
    EXPECT_EQ(poly.vertices.size(), 5u);
    EXPECT_TRUE(poly.deleteVertex(0));
    EXPECT_TRUE(poly.deleteVertex(0));
    EXPECT_FALSE(poly.deleteVertex(0)); // closed polygon keeps three
    EXPECT_EQ(PolyShapeAnnotation::boundingRect({}, 3), QRectF(0, 0, 0, 0));
    EXPECT_EQ(InkAnnotation::strokeBounds({{{0, 0}, {10, 0}}, {}, {{5, 30}}}, 2), QRectF(-1, -1, 12, 32));
}

TEST(KindGeometry, MeasureVerticesAndQuarterTurns)
{
    MeasureAnnotation m;
    m.kind = MeasureKind::area;
    m.vertices = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_TRUE(m.insertVertex(0, {5, -5}));
    EXPECT_EQ(m.vertices[1], QPointF(5, -5));
    EXPECT_FALSE(m.insertVertex(4, {0, 0}));
    EXPECT_FALSE(m.insertVertex(-1, {0, 0}));
    const auto original = m.vertices;
    for (int i = 0; i < 4; ++i)
        m.rotateQuarterTurn(true);
    for (size_t i = 0; i < original.size(); ++i)
        expectNear(m.vertices[i], original[i]);
    m.rotateQuarterTurn(true);
    m.rotateQuarterTurn(false);
    for (size_t i = 0; i < original.size(); ++i)
        expectNear(m.vertices[i], original[i]);
    EXPECT_EQ(m.bounds, m.computedBounds());
    m.kind = MeasureKind::distance;
    EXPECT_FALSE(m.insertVertex(0, {1, 1}));
    MeasureAnnotation empty;
    EXPECT_FALSE(empty.rotateQuarterTurn(true));
}

TEST(KindGeometry, TranslationMovesOwnGeometry)
{
    TextMarkupAnnotation t;
    t.bounds = QRectF(0, 0, 10, 10);
    t.quads = {QRectF(0, 0, 10, 5), QRectF(0, 5, 10, 5)};
    t.modifiedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const AnyAnnotation moved = translatedAnnotation(t, 10, -5);
    const auto* m = moved.as<TextMarkupAnnotation>();
    EXPECT_EQ(m->bounds, QRectF(10, -5, 10, 10));
    EXPECT_EQ(m->quads[1], QRectF(10, 0, 10, 5));
    EXPECT_EQ(m->modifiedAt, t.modifiedAt);
    AnyAnnotation copy = t;
    copy.base().modifiedAt = QDateTime::currentDateTimeUtc();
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
    for (const char* name : {"approved_classic", "approved_modern", "approved_seal"})
        EXPECT_EQ(StampRegistry::displayName(name), "Approved");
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
    EXPECT_EQ(fromRawValue<ToolOptionSection>(QString("textColor")), ToolOptionSection::textColor);
    EXPECT_EQ(fromRawValue<ToolOptionSection>(QString("TextColor")), std::nullopt);
}

} // namespace

#include "model/StickerRegistry.h"

#include <set>

namespace {

TEST(Registries, CountsOrderAndNoDuplicates)
{
    const auto& stickers = davu::StickerRegistry::groups();
    const size_t perGroup[] = {16, 14, 15, 14, 12, 12, 12, 12, 12, 12, 12, 10, 10, 10, 12, 12, 10, 10, 10, 10};
    ASSERT_EQ(stickers.size(), std::size(perGroup));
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
    for (const auto& g : davu::StampRegistry::groups())
        for (const QString& n : g.assetNames)
            EXPECT_TRUE(seen.insert(n).second) << n.toStdString();
}

} // namespace
