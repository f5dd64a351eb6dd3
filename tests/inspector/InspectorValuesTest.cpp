/*
 * Checks the pure functions that turn tool defaults and a selected annotation into what the
 * inspector shows. resolveInspectorValues() starts from the tool defaults and lets the subject
 * replace the fields its kind carries. The other tests cover how those values pick a swatch or a
 * tile and how they read as text. No widget is built here. Number texts depend on the default
 * QLocale, so the tests that compare them hold an EnglishLocale.
 */
#include "inspector/InspectorValues.h"
#include "InspectorFixtures.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

// The values differ from the ones expected of storelessResolvedValues() and from the ones set on
// the annotations below, so a failed check shows which source a value came from.
ToolDefaults toolDefaults()
{
    ToolDefaults d;
    d.color = "#2D5BFF";
    d.lineWidth = 3;
    d.fontSize = 20;
    d.fillColor = "#22C55E";
    d.borderStyle = BorderStyle::dashDot;
    d.hatchPattern = HatchPattern::dots;
    d.arrowEndStyle = ArrowEndStyle::doubleEnd;
    d.fontWeight = FontWeight::bold;
    d.isItalic = true;
    d.textAlignment = TextAlignmentCode::right;
    d.verticalAlignment = TextVerticalAlignment::bottom;
    d.fontName = "Georgia";
    d.opacity = 0.8;
    d.noteIcon = NoteIconType::star;
    return d;
}

} // namespace

TEST(InspectorValues, WithoutSubjectTheToolDefaultsShow)
{
    // A null subject means nothing is selected. The single tool colour then feeds both textColor
    // and color.
    const auto r = resolveInspectorValues(toolDefaults(), nullptr);
    EXPECT_EQ(r.textColor, "#2D5BFF");
    EXPECT_EQ(r.color, "#2D5BFF");
    EXPECT_EQ(r.fill, "#22C55E");
    EXPECT_EQ(r.border, BorderStyle::dashDot);
    EXPECT_EQ(r.hatch, HatchPattern::dots);
    EXPECT_EQ(r.arrow, ArrowEndStyle::doubleEnd);
    EXPECT_EQ(r.thickness, 3);
    EXPECT_EQ(r.opacity, 0.8);
    EXPECT_EQ(r.fontName, "Georgia");
    EXPECT_EQ(r.fontSize, 20);
    EXPECT_EQ(r.weight, FontWeight::bold);
    EXPECT_TRUE(r.italic);
    EXPECT_EQ(r.alignment, TextAlignmentCode::right);
    EXPECT_EQ(r.noteIcon, NoteIconType::star);
    EXPECT_EQ(r.vAlign, TextVerticalAlignment::bottom);

    // With no store there are no tool defaults to fall back on, so fixed values apply, and the
    // text and fill colours stay empty.
    const auto fixed = storelessResolvedValues();
    EXPECT_EQ(fixed.color, "#000000");
    EXPECT_FALSE(fixed.textColor);
    EXPECT_FALSE(fixed.fill);
    EXPECT_EQ(fixed.arrow, ArrowEndStyle::none);
    EXPECT_EQ(fixed.alignment, TextAlignmentCode::center);
    EXPECT_EQ(fixed.fontSize, 16);
}

// The subject overwrites only what its kind carries; the rest stays the tool's.
TEST(InspectorValues, SubjectFieldsOverrideOnlyWhatTheKindCarries)
{
    const ToolDefaults d = toolDefaults();

    // Free text spreads its colours over three results: color goes to textColor, borderColor to
    // color and backgroundColor to fill. An absent border colour stays absent instead of falling
    // back to the tool's #2D5BFF. An absent vertical alignment reads as middle, not as the tool's
    // bottom.
    auto text = annotation<FreeTextAnnotation>();
    text.color = "#EF4444";
    text.borderColor = std::nullopt;
    text.backgroundColor = "#123456";
    text.textAlignment = TextAlignmentCode::justified;
    text.verticalAlignment = std::nullopt;
    text.fontName = "Courier";
    text.fontSize = 11;
    text.opacity = 0.4;
    const AnyAnnotation t(text);
    const auto rt = resolveInspectorValues(d, &t);
    EXPECT_EQ(rt.textColor, "#EF4444");
    EXPECT_FALSE(rt.color); // the border colour, absent
    EXPECT_EQ(rt.fill, "#123456");
    EXPECT_EQ(rt.vAlign, TextVerticalAlignment::middle);
    EXPECT_EQ(rt.alignment, TextAlignmentCode::justified);
    EXPECT_EQ(rt.fontSize, 11);
    EXPECT_EQ(rt.thickness, 3);                  // the tool's
    EXPECT_EQ(rt.hatch, HatchPattern::dots);     // the tool's
    EXPECT_EQ(rt.noteIcon, NoteIconType::star); // the tool's

    // The label size of a measurement lands in fontSize, so 9 replaces the tool's 20. Its missing
    // fill overrides the tool's #22C55E with no colour, while textColor and fontName stay the
    // tool's.
    auto m = measurement(MeasureKind::distance);
    m.labelFontSize = 9;
    m.lineWidth = 1.5;
    m.fillColor = std::nullopt;
    const AnyAnnotation ma(m);
    const auto rm = resolveInspectorValues(d, &ma);
    EXPECT_EQ(rm.fontSize, 9);
    EXPECT_EQ(rm.thickness, 1.5);
    EXPECT_FALSE(rm.fill);
    EXPECT_EQ(rm.textColor, "#2D5BFF");
    EXPECT_EQ(rm.fontName, "Georgia");

    auto note = annotation<StickyNoteAnnotation>();
    note.iconType = NoteIconType::bell;
    note.color = "#EAB308";
    const AnyAnnotation n(note);
    const auto rn = resolveInspectorValues(d, &n);
    EXPECT_EQ(rn.noteIcon, NoteIconType::bell);
    EXPECT_EQ(rn.color, "#EAB308");
    EXPECT_EQ(rn.thickness, 3);

    // Comparing whole results shows that neither the colour nor the opacity of a link gets
    // through: the outcome equals the one with no subject.
    auto link = annotation<LinkAnnotation>();
    link.color = "#FFFFFF";
    link.opacity = 0.2;
    const AnyAnnotation l(link);
    EXPECT_EQ(resolveInspectorValues(d, &l), resolveInspectorValues(d, nullptr));

    // A stamp passes on its opacity of 0.3, but its white colour is ignored and the tool's stays.
    auto stamp = annotation<StampAnnotation>();
    stamp.color = "#FFFFFF";
    stamp.opacity = 0.3;
    const AnyAnnotation s(stamp);
    const auto rs = resolveInspectorValues(d, &s);
    EXPECT_EQ(rs.opacity, 0.3);
    EXPECT_EQ(rs.color, "#2D5BFF");
}

TEST(InspectorValues, SwatchMatching)
{
    // The fill row begins with the no-colour entry, which shifts the indices by one against the
    // stroke row: #EF4444 is at 2 here and at 1 there. The repeated last entry checks that the
    // search stops at the first match.
    const std::vector<std::optional<QString>> fillRow{std::nullopt, QString("#000000"), QString("#EF4444"),
                                                      QString("#EF4444")};
    const std::vector<std::optional<QString>> strokeRow{QString("#000000"), QString("#EF4444")};
    struct Case {
        const std::vector<std::optional<QString>>* row;
        std::optional<QString> hex;
        std::optional<size_t> match;
    };
    // Without a no-colour entry in the row, an absent colour has no match. Unknown or unreadable
    // colours give no index rather than a nearest swatch.
    const std::vector<Case> cases{
        {&strokeRow, QString("#ef4444"), 1},  // case ignored
        {&fillRow, QString("#EF4444"), 2},    // the first of equal swatches
        {&fillRow, std::nullopt, 0},          // no colour: the no-colour swatch
        {&strokeRow, std::nullopt, std::nullopt},
        {&strokeRow, QString("#123456"), std::nullopt},
        {&strokeRow, QString("not a colour"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchingSwatchIndex(*c.row, c.hex), c.match) << c.hex.value_or("nil").toStdString();
}

TEST(InspectorValues, AlignmentTiles)
{
    // Only left, center and right have a tile. Justified, natural and a number outside the known
    // codes, such as 77, fall back to the left tile.
    EXPECT_EQ(alignmentTileIndex(TextAlignmentCode::left), 0);
    EXPECT_EQ(alignmentTileIndex(TextAlignmentCode::center), 1);
    EXPECT_EQ(alignmentTileIndex(TextAlignmentCode::right), 2);
    EXPECT_EQ(alignmentTileIndex(TextAlignmentCode::justified), 0);
    EXPECT_EQ(alignmentTileIndex(TextAlignmentCode::natural), 0);
    EXPECT_EQ(alignmentTileIndex(77), 0);
}

TEST(InspectorValues, PillTexts)
{
    EnglishLocale english;
    // One decimal at most, and none when it would be zero: 12.34 gives 12.3 and 16 stays 16.
    const std::vector<std::pair<double, const char*>> points{{2, "2 pt"}, {2.5, "2.5 pt"}, {0.5, "0.5 pt"},
                                                            {16, "16 pt"}, {12.34, "12.3 pt"}, {72, "72 pt"}};
    for (const auto& [v, text] : points)
        EXPECT_EQ(formatPoints(v), text) << v;
    // Halves round up: 0.125 is 12.5 percent and shows as 13%, 0.005 is half a percent and shows
    // as 1%.
    const std::vector<std::pair<double, const char*>> percents{
        {0.4, "40%"}, {0.5, "50%"}, {1.0, "100%"}, {0.1, "10%"}, {0.125, "13%"}, {0.005, "1%"}};
    for (const auto& [v, text] : percents)
        EXPECT_EQ(opacityPillText(v), text) << v;

    // The formatter must read the default locale at each call, hence the comma here. The
    // destructor of english puts the earlier default back, so the German setting does not leak
    // into later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatPoints(2.5), "2,5 pt");
}

TEST(InspectorValues, MeasureScaleButtonText)
{
    EnglishLocale english;
    struct Case {
        double pageValue;
        MeasureUnit pageUnit;
        double realValue;
        MeasureUnit realUnit;
        const char* prefix;
    };
    // The number after the colon is the real length divided by the page length, both in the same
    // unit: 1 m is 100 cm, so 1 cm to 1 m reads 1:100. The rows keep three significant digits, so
    // 12.34 becomes 12.3 and 0.12345 becomes 0.123. A page value of 0 gives 1:0 instead of a
    // division by zero.
    const std::vector<Case> cases{
        {1, MeasureUnit::mm, 100, MeasureUnit::mm, "1:100 · "},
        {1, MeasureUnit::mm, 2.5, MeasureUnit::mm, "1:2.5 · "},
        {1, MeasureUnit::mm, 12.34, MeasureUnit::mm, "1:12.3 · "},
        {1, MeasureUnit::mm, 0.12345, MeasureUnit::mm, "1:0.123 · "},
        {1, MeasureUnit::cm, 1, MeasureUnit::m, "1:100 · "},
        {0, MeasureUnit::mm, 1, MeasureUnit::mm, "1:0 · "},
    };
    for (const auto& c : cases) {
        MeasureScale s;
        s.pageValue = c.pageValue;
        s.pageUnit = c.pageUnit;
        s.realValue = c.realValue;
        s.realUnit = c.realUnit;
        // Only the two ends are compared, so the wording of displayText() can change without
        // touching this table.
        const QString text = measureScaleButtonText(s);
        EXPECT_TRUE(text.startsWith(c.prefix)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(s.displayText())) << text.toStdString();
    }
}
