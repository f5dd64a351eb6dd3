// How the sheets of the decoration, clean-up, crop and rasterize tools start
// and how their submitted values become the engines' arguments.
#include "doctools_ui/CropToolFlow.h"
#include "doctools_ui/DecorationToolFlows.h"
#include "doctools_ui/OptimiseToolFlows.h"
#include "doctools_ui/RedrawToolFlows.h"

#include <gtest/gtest.h>

namespace davu::test {
namespace {

using Kind = ToolOptionRow::Kind;

// The rows as "kind:id=initial" strings, to compare whole sheets at once.
QStringList describeRows(const std::vector<ToolOptionRow>& rows)
{
    // Numbers are written without trailing zeros, so a slider at 48.0 reads 48, and a toggle reads
    // 1 or 0.
    QStringList out;
    for (const ToolOptionRow& r : rows) {
        switch (r.kind) {
        case Kind::segmented: out << QStringLiteral("segmented:%1=%2 [%3]").arg(r.id).arg(r.selected).arg(r.options.join('|')); break;
        // The three texts go into one arg() call, which fills the markers in a single pass; with
        // chained calls a "%2" inside a row's text would be taken for a marker.
        case Kind::textField: out << QStringLiteral("text:%1=%2 (%3)").arg(r.id, r.text, r.placeholder); break;
        case Kind::slider:
            // The label comes from the row's own format function, so comparing the string tests
            // the formatting along with the value and range.
            out << QStringLiteral("slider:%1=%2 %3..%4 %5").arg(r.id).arg(r.value).arg(r.minimum).arg(r.maximum).arg(r.format(r.value));
            break;
        case Kind::toggle: out << QStringLiteral("toggle:%1=%2").arg(r.id).arg(r.isOn); break;
        case Kind::colorSwatches: out << QStringLiteral("swatches:%1=%2 of %3").arg(r.id).arg(r.selected).arg(r.colors.size()); break;
        case Kind::positionGrid: out << QStringLiteral("grid:%1=%2").arg(r.id).arg(r.selected); break;
        case Kind::info: out << QStringLiteral("info:") + r.text; break;
        // No expected sheet contains "other:", so a row of a kind not handled above fails the
        // comparison instead of dropping out unnoticed.
        default: out << QStringLiteral("other:") + r.id; break;
        }
    }
    return out;
}

TEST(ToolFlowOptionsTest, SheetsOpenWithTheirRowsInOrderAndTheirInitialValues)
{
    struct Case {
        const char* tool;
        std::vector<ToolOptionRow> rows;
        QStringList expected;
    };
    // Arguments show up in the rows: 3 pages give the sample "1 / 3", and a preset of 2 starts the
    // control on Sharpest, the third option counted from 0. Grid, swatch and segment selections
    // are such indexes too, so align=1 is Center.
    const Case cases[] = {
        {"watermark", watermarkOptionRows(),
         {"text:text=CONFIDENTIAL (CONFIDENTIAL)", "swatches:color=0 of 4", "slider:size=48 24..96 48 pt",
          "slider:opacity=0.3 0.05..1 30%", "toggle:tiled=1"}},
        {"pageNumbers", pageNumberOptionRows(3),
         {"grid:position=4", "segmented:format=0 [1|1 / 3|Page 1]", "slider:size=12 8..24 12 pt"}},
        {"headerFooter", headerFooterOptionRows(),
         {"text:header= ()", "text:footer= ()", "segmented:align=1 [Left|Center|Right]", "slider:size=11 8..20 11 pt"}},
        {"backgroundColor", backgroundOptionRows(),
         {"swatches:color=0 of 5",
          "info:The color is painted behind the content — scanned pages with an image background will not change."}},
        {"crop", cropOptionRows(),
         {"slider:cropTop=0 0..0.45 0%", "slider:cropBottom=0 0..0.45 0%", "slider:cropLeft=0 0..0.45 0%",
          "slider:cropRight=0 0..0.45 0%", "info:The margins apply to every page."}},
        {"compress", compressOptionRows(2),
         {"segmented:preset=2 [Smallest|Balanced|Sharpest]",
          "info:Only images are downsampled and recompressed — text, vector graphics, links and form fields stay intact."}},
        {"removeAnnotations", removeAnnotationsOptionRows(), {"toggle:keepLinks=0"}},
        {"fixPageSize", fixPageSizeOptionRows(),
         {"segmented:target=0 [A4 portrait|A4 landscape|Letter|Largest page]"}},
        {"rasterize", rasterizeOptionRows(),
         {"slider:scale=2 1..4 144 dpi", "info:Pages are converted to images — text will no longer be selectable."}},
    };
    // Whole lists are compared, so a row that is added, dropped or moved fails just like a changed
    // value.
    for (const Case& c : cases)
        EXPECT_EQ(describeRows(c.rows), c.expected) << c.tool;

    // The background choices are the five pale colours, cream first.
    const QStringList hex = {"#FFF8E1", "#FFF1C9", "#E8F5E9", "#E3F2FD", "#F5F5F5"};
    // name() writes lower-case hex digits, hence the conversion before comparing.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(backgroundColors()[i].name(QColor::HexRgb).toUpper(), hex[i]);
    // The crop and opacity labels at the ends of their ranges.
    const std::vector<ToolOptionRow> crop = cropOptionRows();
    // The slider holds a fraction and the label shows a percentage: 0.45 reads "45%".
    EXPECT_EQ(crop[0].format(crop[0].maximum), "45%");
    // Index 3 is the opacity slider, after text, colour and size; a row put in before it would
    // shift this index.
    EXPECT_EQ(watermarkOptionRows()[3].format(0.05), "5%");
    const ToolOptionRow dpi = rasterizeOptionRows()[0];
    // Each unit of scale stands for 72 dpi: 1 gives 72, the initial 2 gives 144 and 4 gives 288.
    EXPECT_EQ(dpi.format(1), "72 dpi");
    EXPECT_EQ(dpi.format(4), "288 dpi");
}

TEST(ToolFlowOptionsTest, ValidationsRefuseBlankTextsOnly)
{
    // One row feeds two validators that read different keys: header and footer for the one, text
    // for the other.
    struct Case {
        const char* header;
        const char* footer;
        const char* watermark;
        // Refused means that the validator returned a message; an empty optional lets the sheet
        // through.
        bool headerFooterRefused;
        bool watermarkRefused;
    };
    // Header and footer are refused only when both are blank, so " Page " in the footer alone is
    // enough. Spaces around a word do no harm.
    const Case cases[] = {
        {"", "", "", true, true},
        {"   ", "\t ", " \t ", true, true},
        {"", " Page ", " word ", false, false},
        {"Title", "", "x", false, false},
        {"\n", "", "\n", false, false}, // only spaces and tabs count as blank
    };
    for (const Case& c : cases) {
        ToolOptionValues v;
        v.strings = {{"header", c.header}, {"footer", c.footer}, {"text", c.watermark}};
        EXPECT_EQ(validateHeaderFooterOptions(v).has_value(), c.headerFooterRefused) << c.header << "|" << c.footer;
        EXPECT_EQ(validateWatermarkOptions(v).has_value(), c.watermarkRefused) << c.watermark;
    }
    // Missing keys count as blank texts and are refused with these messages.
    ToolOptionValues none;
    EXPECT_EQ(validateWatermarkOptions(none), QStringLiteral("Enter the watermark text."));
    EXPECT_EQ(validateHeaderFooterOptions(none), QStringLiteral("Enter at least one of the two fields."));
}

TEST(ToolFlowOptionsTest, IntegerChoicesFallBackAsEachToolSays)
{
    // The same number is stored under three keys and read by three functions, each with its own
    // answer to a number it doesn't know.
    struct Case {
        std::optional<qint64> value; // none: the key is missing
        PageNumberStyle format;
        int compress;
        int target;
    };
    // A missing key gives the first choice throughout. A number out of range gives the first
    // choice for format and target but 1, the middle preset, for compress. 3 tells them apart:
    // target has four options and accepts it, while the other two have three and fall back. 4 is
    // too large for each of them.
    const Case cases[] = {
        {std::nullopt, PageNumberStyle::plain, 0, 0},  {0, PageNumberStyle::plain, 0, 0},
        {1, PageNumberStyle::ofTotal, 1, 1},           {2, PageNumberStyle::pageWord, 2, 2},
        {3, PageNumberStyle::plain, 1, 3},             {4, PageNumberStyle::plain, 1, 0},
        {-1, PageNumberStyle::plain, 1, 0},            {99, PageNumberStyle::plain, 1, 0},
    };
    for (const Case& c : cases) {
        ToolOptionValues v;
        if (c.value)
            v.ints = {{"format", *c.value}, {"preset", *c.value}, {"target", *c.value}};
        // Only labels the missing-key case in failure messages; -999 is not passed to the
        // functions under test.
        const qint64 shown = c.value.value_or(-999);
        EXPECT_EQ(pageNumberStyleFromValues(v), c.format) << shown;
        EXPECT_EQ(compressPresetFromValues(v), c.compress) << shown;
        EXPECT_EQ(fixPageSizeTargetFromValues(v), c.target) << shown;
    }
    struct Stored {
        std::optional<qint64> stored;
        int preset;
    };
    // The preset that the sheet starts with treats stored numbers differently from a submitted
    // one. Nothing stored gives 1, but a number outside 0 to 2 moves to the nearer end: 7 becomes
    // 2 and -3 becomes 0, where compressPresetFromValues would answer 1 for a number out of range.
    for (const Stored& s : {Stored{std::nullopt, 1}, Stored{0, 0}, Stored{2, 2}, Stored{7, 2}, Stored{-3, 0}})
        EXPECT_EQ(initialCompressPreset(s.stored), s.preset) << s.stored.value_or(-999);
}

TEST(ToolFlowOptionsTest, MissingValuesTakeTheirFallbacks)
{
    // An empty set of values does not bring back what the sheet starts with: opacity, size and
    // scale become 0, though their sliders open at 0.3, 48 and 2. A caller that wants the initial
    // values has to submit them.
    const ToolOptionValues none;
    const WatermarkStyle bare = watermarkStyleFromValues(none);
    EXPECT_EQ(bare.text, "");
    EXPECT_EQ(bare.color, watermarkColors().front());
    EXPECT_EQ(bare.opacity, 0);
    EXPECT_EQ(bare.fontSize, 0);
    EXPECT_FALSE(bare.tiled);
    // Background and watermark read the same "color" key, but each falls back to the first colour
    // of its own palette.
    EXPECT_EQ(backgroundColorFromValues(none), backgroundColors().front());
    const CropMargins zero = cropMarginsFromValues(none);
    EXPECT_EQ(zero.top + zero.bottom + zero.left + zero.right, 0);
    EXPECT_EQ(rasterizeScaleFromValues(none), 0);

    ToolOptionValues set;
    set.strings = {{"text", " DRAFT "}};
    set.colorValues = {{"color", QColor(Qt::red)}};
    // cropLeft and cropBottom are left out on purpose, to show that a margin falls back to 0 by
    // itself while its neighbours keep their values.
    set.doubles = {{"opacity", 0.5}, {"size", 60}, {"cropTop", 0.1}, {"cropRight", 0.2}, {"scale", 3}};
    set.bools = {{"tiled", true}};
    const WatermarkStyle chosen = watermarkStyleFromValues(set);
    EXPECT_EQ(chosen.text, " DRAFT "); // drawn with its spaces
    EXPECT_EQ(chosen.color, QColor(Qt::red));
    EXPECT_EQ(chosen.opacity, 0.5);
    EXPECT_EQ(chosen.fontSize, 60);
    EXPECT_TRUE(chosen.tiled);
    EXPECT_EQ(backgroundColorFromValues(set), QColor(Qt::red));
    const CropMargins margins = cropMarginsFromValues(set);
    EXPECT_EQ(margins.top, 0.1);
    EXPECT_EQ(margins.right, 0.2);
    EXPECT_EQ(margins.left, 0);
    EXPECT_EQ(rasterizeScaleFromValues(set), 3);
}

TEST(ToolFlowOptionsTest, MetadataFieldsArePrefilledFromTheDocumentsTexts)
{
    // attributes is what the document supplies, and any of its keys may be missing; texts is what
    // the four fields must then show, in row order.
    struct Case {
        const char* name;
        QVariantMap attributes;
        QStringList texts; // title, author, subject, keywords
    };
    // A keyword list is joined with a comma and a space, while keywords stored as one text keep
    // their own separator, as in "alpha; beta". A value of another type leaves its field empty
    // instead of being converted, so a Title of 12 does not turn into "12".
    const Case cases[] = {
        {"empty", {}, {"", "", "", ""}},
        {"texts and a keyword list",
         {{"Title", "Report"}, {"Author", "Ann"}, {"Subject", "Q3"}, {"Keywords", QStringList{"alpha", "beta"}}},
         {"Report", "Ann", "Q3", "alpha, beta"}},
        {"keywords as one text", {{"Keywords", "alpha; beta"}}, {"", "", "", "alpha; beta"}},
        {"values that are not texts", {{"Title", 12}, {"Keywords", QDateTime::currentDateTime()}}, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        const std::vector<ToolOptionRow> rows = metadataOptionRows(c.attributes);
        // Stops the test before rows[3] is read from a shorter list.
        ASSERT_EQ(rows.size(), 4u);
        QStringList texts;
        for (const ToolOptionRow& r : rows)
            texts << r.text;
        EXPECT_EQ(texts, c.texts) << c.name;
        // The hint belongs to the keywords row and must be there whether or not the field was
        // prefilled.
        EXPECT_EQ(rows[3].placeholder, "a, b, c");
    }
}

} // namespace
} // namespace davu::test
