/*
 * Checks how font dictionaries and embedded CMaps turn into glyph widths, vertical metrics and
 * code lookups. Most tests write a tiny PDF from raw objects, open it, take the page's resources
 * and read the metrics of the fonts found there, keyed by resource name. The CMap parser is also
 * tested directly on text, without a PDF around it.
 */
#include "pagetext/CMapParser.h"
#include "pagetext/PDFFontMetrics.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

#include "PageTextFixtures.h"

#include <gtest/gtest.h>

using namespace davu;
using davu::test::pageWithFonts;
using davu::test::rawObjectsPdf;
using davu::test::rawStream;

namespace {

std::map<QString, PDFFontMetrics> fontsOf(const QByteArray& pdf)
{
    auto doc = PdfDocument::openData(pdf);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded here and the check below returns an empty map.
    EXPECT_TRUE(doc.ok());
    if (!doc.ok())
        return {};
    return PDFFontMetrics::fonts(pageResources(doc.value().page(0)));
}

struct MetricsCase {
    const char* name;
    QByteArray font;
    QList<QByteArray> extra; // objects from 6 on
    PDFFontMetrics::Kind kind;
    std::vector<std::pair<int64_t, double>> widthOf; // code or CID -> expected width via lookup
    // In these cases it is 0 for a simple font that has /Widths but no /MissingWidth, 500 for one
    // without /Widths, and 1000 for a CID font without /DW.
    double defaultWidth;
    // A missing or zero ascent gives 800, and a missing descent gives -200. Each falls back on its
    // own, so a descent of -210 survives beside a zero ascent.
    double ascent;
    double descent;
    // Set for every unsupported font here, and for the Type 3 font whose box is too flat to give a
    // usable height.
    bool approximate;
};

// The map holds just the codes that were given a width; others take the default. With /FirstChar
// 32 and two widths, code 65 is not in the map.
double widthFor(const PDFFontMetrics& m, int64_t code)
{
    auto it = m.widths.find(code);
    return it == m.widths.end() ? m.defaultWidth : it->second;
}

} // namespace

// Each font goes into a page of its own as F1. For simple fonts, entry n of /Widths belongs to
// /FirstChar + n, and a non-number still uses up its place: in [100 /x 300] from 10, code 12 gets
// 300. Type 3 values are scaled by the font matrix times 1000, here 10, so a width of 50 becomes
// 500 and a box from -10 to 90 becomes -100 to 900.
TEST(FontMetrics, readsEachFontKindAsItsDictionarySays)
{
    // In the Type 0 rows, /W takes two forms: "1 [500 600]" sets CIDs 1 and 2, while "10 20 700"
    // sets 10 to 20 inclusive. A backward range, a span of 70000 or a code too large for an
    // integer loses just that entry and reading goes on. A name where a code should be ends the
    // reading, so CID 3 after it keeps the default of 1000.
    const std::vector<MetricsCase> cases = {
        {"type1 with widths and no missing width", "<< /Subtype /Type1 /FirstChar 32 /Widths [250 333] >>", {},
         PDFFontMetrics::Kind::simple, {{32, 250}, {33, 333}, {65, 0}}, 0, 800, -200, false},
        {"missing width replaces the default", "<< /Subtype /Type1 /FirstChar 32 /Widths [250 333] /FontDescriptor 6 0 R >>",
         {"<< /Type /FontDescriptor /MissingWidth 600 >>"}, PDFFontMetrics::Kind::simple, {{65, 600}}, 600, 800, -200, false},
        // Without /Widths the glyphs measure as the face that draws them:
        // for a standard font left out, the one that stands in for it.
        {"standard font without widths", "<< /Subtype /Type1 /BaseFont /Helvetica >>", {},
         PDFFontMetrics::Kind::simple, {{65, 667}, {32, 278}, {105, 222}, {109, 833}}, 500, 800, -200, false},
        {"no widths, missing width 0", "<< /Subtype /Type1 /BaseFont /Times-Roman /FontDescriptor << /MissingWidth 0 >> >>",
         {}, PDFFontMetrics::Kind::simple, {{65, 722}, {105, 278}}, 0, 800, -200, false},
        {"truetype without widths", "<< /Subtype /TrueType /BaseFont /Courier >>", {}, PDFFontMetrics::Kind::simple,
         {{65, 600}, {32, 600}}, 500, 800, -200, false},
        {"zero ascent falls back, descent kept", "<< /Subtype /TrueType /FontDescriptor << /Ascent 0 /Descent -210 >> >>",
         {}, PDFFontMetrics::Kind::simple, {}, 500, 800, -210, false},
        {"non-numeric width keeps its index", "<< /Subtype /MMType1 /FirstChar 10 /Widths [100 /x 300] >>", {},
         PDFFontMetrics::Kind::simple, {{10, 100}, {11, 0}, {12, 300}}, 0, 800, -200, false},
        {"type3 scaled by its matrix", "<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FirstChar 7 /Widths [50] /FontBBox [0 -10 100 90] >>",
         {}, PDFFontMetrics::Kind::simple, {{7, 500}, {8, 0}}, 0, 900, -100, false},
        {"type3 with a flat box", "<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 100 0.05] >>", {},
         PDFFontMetrics::Kind::simple, {{1, 500}}, 500, 1, -1, true},
        {"type0 identity-v is not editable", "<< /Subtype /Type0 /Encoding /Identity-V /DescendantFonts [6 0 R] >>",
         {"<< /Subtype /CIDFontType2 >>"}, PDFFontMetrics::Kind::unsupported, {}, 500, 800, -200, true},
        {"type0 identity-h without DW", "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [6 0 R] >>",
         {"<< /Subtype /CIDFontType2 /W [1 [500 600] 10 20 700] /FontDescriptor << /Ascent 900 /Descent -300 >> >>"},
         PDFFontMetrics::Kind::cid, {{1, 500}, {2, 600}, {3, 1000}, {10, 700}, {20, 700}, {21, 1000}}, 1000, 900, -300, false},
        {"type0 /W range backwards adds nothing, reading goes on",
         "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /DW 400 /W [5 4 700 8 [900]] >>] >>", {},
         PDFFontMetrics::Kind::cid, {{4, 400}, {5, 400}, {8, 900}}, 400, 800, -200, false},
        {"type0 /W span of 70000 is skipped", "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /W [0 70000 500] >>] >>",
         {}, PDFFontMetrics::Kind::cid, {{0, 1000}, {69999, 1000}}, 1000, 800, -200, false},
        {"type0 /W with a non-number stops reading", "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /W [1 [10] /x 3 [30]] >>] >>",
         {}, PDFFontMetrics::Kind::cid, {{1, 10}, {3, 1000}}, 1000, 800, -200, false},
        {"type0 /W codes beyond any integer are skipped", "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /W [99999999999999999999999.0 [10] 2 [20]] >>] >>",
         {}, PDFFontMetrics::Kind::cid, {{2, 20}}, 1000, 800, -200, false},
        {"type0 without descendants", "<< /Subtype /Type0 /Encoding /Identity-H >>", {},
         PDFFontMetrics::Kind::unsupported, {}, 500, 800, -200, true},
        {"unknown subtype", "<< /Subtype /OpenType >>", {}, PDFFontMetrics::Kind::unsupported, {}, 500, 800, -200, true},
    };
    for (const MetricsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fonts = fontsOf(pageWithFonts({c.font}, "BT ET", c.extra));
        // The call to at() below throws for a missing key, so the test stops here instead.
        ASSERT_EQ(fonts.count("F1"), 1u);
        const PDFFontMetrics& m = fonts.at("F1");
        EXPECT_EQ(m.kind, c.kind);
        // The platform reads reals in single precision.
        EXPECT_NEAR(m.defaultWidth, c.defaultWidth, 1e-3);
        EXPECT_NEAR(m.ascent, c.ascent, 1e-3);
        EXPECT_NEAR(m.descent, c.descent, 1e-3);
        EXPECT_EQ(m.isApproximate, c.approximate);
        for (auto [code, width] : c.widthOf)
            EXPECT_NEAR(widthFor(m, code), width, 1e-3) << "code " << code;
    }
}

TEST(FontMetrics, embeddedCMapGivesBytesPerCodeAndBadCMapMakesFontUnsupported)
{
    // The code space mixes one-byte and two-byte ranges, and the wider one decides the bytes per
    // code. The range maps 8140 to 100, so 8141 gives 101.
    const QByteArray cmap = "begincmap 2 begincodespacerange <00> <80> <8140> <FFFC> endcodespacerange "
                            "1 begincidrange <8140> <8142> 100 endcidrange endcmap";
    // With two fonts the extra objects start at 7 rather than 6: the shared descendant is 7, the
    // good CMap 8 and the empty one 9.
    const auto fonts = fontsOf(pageWithFonts(
        {"<< /Subtype /Type0 /Encoding 8 0 R /DescendantFonts [7 0 R] >>",
         "<< /Subtype /Type0 /Encoding 9 0 R /DescendantFonts [7 0 R] >>"},
        "BT ET", {"<< /Subtype /CIDFontType0 /W [101 [321]] >>", rawStream(cmap), rawStream("begincmap endcmap")}));
    ASSERT_EQ(fonts.size(), 2u);
    const PDFFontMetrics& good = fonts.at("F1");
    EXPECT_EQ(good.kind, PDFFontMetrics::Kind::cid);
    ASSERT_TRUE(good.cmap.has_value());
    EXPECT_EQ(good.cmap->bytesPerCode, 2);
    EXPECT_EQ(good.cmap->lookup(0x8141), 101);
    // A CMap without a code space does not parse, and that alone makes the font unsupported
    // although its descendant is the same as F1's. The whole value is compared, not just the kind.
    EXPECT_EQ(fonts.at("F2"), PDFFontMetrics::unsupported());
}

TEST(FontMetrics, nonDictionaryFontEntriesAreLeftOutAndNoFontsGiveNothing)
{
    // The number 42 stands where F2's dictionary should be. It gets no entry at all, unlike a
    // dictionary of unknown subtype, which is listed as unsupported.
    const auto fonts = fontsOf(pageWithFonts({"<< /Subtype /Type1 >>", "42"}, "BT ET"));
    EXPECT_EQ(fonts.size(), 1u);
    EXPECT_TRUE(PDFFontMetrics::fonts(PdfObject()).empty());
}

TEST(FontMetrics, pageResourcesAreInheritedFromTheGrandparent)
{
    // Object numbers follow the order of the list, starting at 1. The page is object 4 and the
    // fonts sit on object 2, so the lookup has to pass object 3, which has no resources.
    const QByteArray pdf = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << /G1 << /Subtype /TrueType >> >> >> >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] >>",
    });
    auto doc = PdfDocument::openData(pdf);
    ASSERT_TRUE(doc.ok());
    const auto fonts = PDFFontMetrics::fonts(pageResources(doc.value().page(0)));
    EXPECT_EQ(fonts.count("G1"), 1u);

    const QByteArray bare = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
    });
    auto bareDoc = PdfDocument::openData(bare);
    ASSERT_TRUE(bareDoc.ok());
    // When neither the page nor its parents have resources, the result is a null object, which the
    // font reader turns into an empty map.
    EXPECT_TRUE(pageResources(bareDoc.value().page(0)).isNull());
}

TEST(CMapParser, readsCodeSpaceRangesAndSingles)
{
    struct Case {
        const char* name;
        QByteArray text;
        // No value means that parsing must fail.
        std::optional<int> bytesPerCode;
        std::vector<std::pair<int64_t, int64_t>> lookups;
    };
    // A code that nothing maps comes back unchanged, as 5 does in the first row. Within a range
    // the offset is added to the first CID: 0x16 in a range from 0x10 to 100 gives 106, and 0x25
    // in one from 0x10 to 500 gives 521. The sum may pass 16 bits, as 0xFFFF + 7 does. Hex 11170
    // is 70000, so that range is dropped and 3 stays 3. The count before a begin operator may be
    // missing.
    const std::vector<Case> cases = {
        {"mixed code space widths", "begincodespacerange <00> <80> <8140> <FFFC> endcodespacerange", 2, {{5, 5}}},
        {"no code space", "begincidrange <00> <FF> 0 endcidrange", std::nullopt, {}},
        {"range of span 65535 is used", "begincodespacerange <0000> <FFFF> endcodespacerange begincidrange <0000> <FFFF> 7 endcidrange",
         2, {{0, 7}, {0xFFFF, 0xFFFF + 7}}},
        {"range of span 70000 is skipped",
         "begincodespacerange <0000> <FFFF> endcodespacerange begincidrange <0000> <11170> 5 endcidrange", 2, {{3, 3}}},
        {"single wins over a range; later single replaces earlier",
         "begincodespacerange <00> <FF> endcodespacerange begincidrange <10> <20> 100 endcidrange "
         "begincidchar <15> 1 <15> 2 endcidchar",
         1, {{0x15, 2}, {0x16, 106}, {0x30, 0x30}}},
        {"first matching range counts", "begincodespacerange <00> <FF> endcodespacerange 2 begincidrange <10> <20> 100 <10> <30> 500 endcidrange",
         1, {{0x10, 100}, {0x25, 0x25 + 500 - 0x10}}},
        {"ToUnicode destinations are ignored",
         "begincodespacerange <00> <FF> endcodespacerange beginbfchar <41> <0041> endbfchar beginbfrange <50> <52> [<0061> <0062> <0063>] endbfrange",
         1, {{0x41, 0x41}, {0x51, 0x51}}},
        {"comments, names and strings are skipped",
         "%!PS\n/CIDInit /ProcSet findresource (Adobe) begincodespacerange <00> <FF> endcodespacerange % <0000> <FFFF>\n", 1, {}},
        {"lone minus and overlong integers are skipped",
         "begincodespacerange <00> <FF> endcodespacerange begincidchar <01> - <02> 99999999999999999999999 <03> -4 endcidchar", 1,
         {{1, 1}, {2, 2}, {3, -4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = CMapParser::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.bytesPerCode.has_value());
        // Reached without a result only when the case expects none, since the assertion above has
        // compared the two.
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->bytesPerCode, *c.bytesPerCode);
        for (auto [code, cid] : c.lookups)
            EXPECT_EQ(parsed->lookup(code), cid) << "code " << code;
    }
    // Empty input has no code space either, so it gives no CMap rather than an empty one.
    EXPECT_FALSE(CMapParser::parse("").has_value());
}
