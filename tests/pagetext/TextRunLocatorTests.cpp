/*
 * Feeds short content streams to TextRunLocator::locate and checks the show operations it reports:
 * where the glyphs lie, which items and spacing were recorded, and which form a record came from.
 * The tests build their input with stream(), which parses the operators and attaches three made-up
 * fonts, and pass an identity transform, so the expected boxes are plain page coordinates. The
 * helpers then pull the glyphs out of a record and compare boxes. Font measures are round
 * thousandths of the font size, so the expected numbers can be worked out by hand.
 */
#include "pagetext/TextRunLocator.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Codes are 500 thousandths wide unless another width is passed. At size 10 that makes a box 5
// wide, and the ascent of 800 and descent of -200 stretch it from 2 below the baseline to 8 above:
// the {0, -2, 5, 10} that recurs in the tests.
PDFFontMetrics simpleFont(double width = 500)
{
    PDFFontMetrics m;
    m.kind = PDFFontMetrics::Kind::simple;
    m.defaultWidth = width;
    m.ascent = 800;
    m.descent = -200;
    m.isApproximate = false;
    return m;
}

// A font with two-byte codes: 65 is 600 wide and other codes fall back to 1000, so a test can tell
// a listed width from the default.
PDFFontMetrics identityFont()
{
    PDFFontMetrics m = simpleFont(1000);
    m.kind = PDFFontMetrics::Kind::cid;
    m.widths = {{65, 600}};
    return m;
}

// Fonts are keyed by resource name without the slash. The parse is checked with EXPECT because
// ASSERT cannot be used in a function that returns a value; content that fails to parse leaves the
// operations empty.
std::shared_ptr<LocatableStream> stream(const QByteArray& content, QStringList path = {})
{
    auto s = std::make_shared<LocatableStream>();
    s->path = std::move(path);
    s->data = content;
    auto ops = ContentOperation::parse(content);
    EXPECT_TRUE(ops.ok());
    if (ops.ok())
        s->operations = ops.value();
    s->fonts = {{"F1", simpleFont()}, {"F0", identityFont()}, {"U", PDFFontMetrics::unsupported()}};
    return s;
}

// Items mix glyphs with the numbers of a TJ array. The numbers are dropped here, so an index into
// the result counts glyphs only.
std::vector<LocatedGlyph> glyphsOf(const LocatedShowOp& op)
{
    std::vector<LocatedGlyph> out;
    for (const ShowItem& item : op.items) {
        if (auto g = std::get_if<LocatedGlyph>(&item))
            out.push_back(*g);
    }
    return out;
}

// A failed ASSERT leaves this helper, not the test that called it; it is there to keep a missing
// box from being dereferenced.
void expectRect(const std::optional<QRectF>& rect, QRectF expected)
{
    ASSERT_TRUE(rect.has_value());
    EXPECT_NEAR(rect->x(), expected.x(), 1e-9);
    EXPECT_NEAR(rect->y(), expected.y(), 1e-9);
    EXPECT_NEAR(rect->width(), expected.width(), 1e-9);
    EXPECT_NEAR(rect->height(), expected.height(), 1e-9);
}

} // namespace

TEST(TextRunLocator, placesGlyphsThroughTheTextState)
{
    struct Case {
        const char* name;
        QByteArray content;
        std::vector<QRectF> rects; // of the last show operation's glyphs
    };
    // Some cases traced: with 1 Tc 2 Tw the first A advances 5 + 1 = 6 and the space 5 + 1 + 2 =
    // 8, so the last A starts at 14. A TJ number of -1000 at size 10 adds 10 to the advance of 5.
    // TD moves to -14 and sets a leading of 14, T* goes on to -28, and the descent gives -30.
    // Under the doubling cm, Tm's 10 20 lands at 100 + 20 across and 50 + 2 × (20 - 2) = 86 up.
    const std::vector<Case> cases = {
        {"one glyph", "BT /F1 10 Tf (A) Tj ET", {{0, -2, 5, 10}}},
        {"tm advances by the width", "BT /F1 10 Tf (A) Tj (A) Tj ET", {{5, -2, 5, 10}}},
        {"horizontal scale halves width and advance", "BT /F1 10 Tf 50 Tz (AA) Tj ET", {{0, -2, 2.5, 10}, {2.5, -2, 2.5, 10}}},
        {"rise lifts the box, advance unchanged", "BT /F1 10 Tf 3 Ts (AA) Tj ET", {{0, 1, 5, 10}, {5, 1, 5, 10}}},
        {"char and word spacing move glyphs, not box widths", "BT /F1 10 Tf 1 Tc 2 Tw (A A) Tj ET",
         {{0, -2, 5, 10}, {6, -2, 5, 10}, {14, -2, 5, 10}}},
        {"TJ numbers move the next string", "BT /F1 10 Tf [(A) -1000 (B)] TJ ET", {{0, -2, 5, 10}, {15, -2, 5, 10}}},
        {"TD sets leading for T*", "BT /F1 10 Tf 0 -14 TD T* (A) Tj ET", {{0, -30, 5, 10}}},
        {"Tm and cm combine", "2 0 0 2 100 50 cm BT /F1 10 Tf 1 0 0 1 10 20 Tm (A) Tj ET", {{120, 86, 10, 20}}},
        {"q Q restores size and ctm but not Tm", "BT /F1 10 Tf q 2 0 0 2 0 0 cm /F1 20 Tf Q (A) Tj (A) Tj ET",
         {{5, -2, 5, 10}}},
        {"unmatched Q and cm with five operands change nothing", "Q 1 2 3 4 5 cm BT /F1 10 Tf (A) Tj ET", {{0, -2, 5, 10}}},
        {"identity-h pairs of bytes; odd byte ignored", "BT /F0 10 Tf <004100> Tj ET", {{0, -2, 6, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = TextRunLocator::locate(*stream(c.content), QTransform());
        ASSERT_FALSE(records.empty());
        // Only the last show operation is compared, so a case with two Tj checks the position that
        // the first one left behind.
        const auto glyphs = glyphsOf(records.back().op);
        ASSERT_EQ(glyphs.size(), c.rects.size());
        for (size_t i = 0; i < glyphs.size(); ++i)
            expectRect(glyphs[i].rect, c.rects[i]);
    }
}

TEST(TextRunLocator, recordsItemsCodesAndSpacingOfEachShowOperator)
{
    const auto records = TextRunLocator::locate(
        *stream("BT /F1 10 Tf 12 TL [(A) -1000 (B)] TJ (C) ' 3 1 (D) \" /F0 8 Tf <00410042> Tj ET"), QTransform());
    ASSERT_EQ(records.size(), 4u);
    const LocatedShowOp& tj = records[0].op;
    ASSERT_EQ(tj.items.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<LocatedGlyph>(tj.items[0]));
    EXPECT_DOUBLE_EQ(std::get<double>(tj.items[1]), -1000);
    EXPECT_EQ(tj.kind.tag, ShowOpKindTag::plain);
    EXPECT_EQ(records[1].op.kind.tag, ShowOpKindTag::nextLine);
    const LocatedShowOp& quote = records[2].op;
    // The double quote operator takes word spacing first and character spacing second, so 3 1
    // means Tw 3 and Tc 1.
    EXPECT_EQ(quote.kind, (ShowOpKind{ShowOpKindTag::nextLineWithSpacing, 3, 1}));
    EXPECT_DOUBLE_EQ(quote.wordSpacing, 3);
    EXPECT_DOUBLE_EQ(quote.charSpacing, 1);
    // The apostrophe and quote each moved down one leading.
    expectRect(glyphsOf(quote)[0].rect, {0, -26, 5, 10});
    const auto cid = glyphsOf(records[3].op);
    ASSERT_EQ(cid.size(), 2u);
    EXPECT_EQ(cid[0].code, 65);
    EXPECT_EQ(cid[1].code, 66);
    // The length is spelled out because the first byte is zero, which would end a plain C string.
    EXPECT_EQ(cid[0].bytes, QByteArray("\x00\x41", 2));
    EXPECT_DOUBLE_EQ(cid[0].widthGlyphSpace, 600);
    EXPECT_DOUBLE_EQ(cid[1].widthGlyphSpace, 1000);
    EXPECT_FALSE(cid[0].isSpaceForTw);
    EXPECT_DOUBLE_EQ(records[3].op.wordSpacing, 3); // kept until set again
}

TEST(TextRunLocator, unmeasurableTextGivesOnePlaceholderAndDoesNotMove)
{
    const std::vector<QByteArray> contents = {
        "BT (AB) Tj (A) Tj ET",            // no Tf yet
        "BT /F9 10 Tf (AB) Tj (A) Tj ET",  // font not in the resources
        "BT /F1 0 Tf (AB) Tj /F1 10 Tf (A) Tj ET", // size 0
        "BT /U 10 Tf (AB) Tj /F1 10 Tf (A) Tj ET", // unsupported kind
    };
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.constData());
        const auto records = TextRunLocator::locate(*stream(content), QTransform());
        ASSERT_EQ(records.size(), 2u);
        EXPECT_FALSE(records[0].op.fontSupported);
        const auto glyphs = glyphsOf(records[0].op);
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs[0].code, -1);
        EXPECT_EQ(glyphs[0].bytes, "AB");
        EXPECT_FALSE(glyphs[0].rect.has_value());
        // In the first two contents the second string has no usable font either. Only the last two
        // can show that it starts at x 0, with no advance left by AB.
        if (records[1].op.fontSupported) {
            expectRect(glyphsOf(records[1].op)[0].rect, {0, -2, 5, 10});
        }
    }
}

TEST(TextRunLocator, formsDrawnTwiceYieldTwoRecordsOfTheSameOperation)
{
    auto root = stream("q 1 0 0 1 100 0 cm /Fm Do Q q 1 0 0 1 200 0 cm /Fm Do Q");
    auto form = stream("BT /F1 10 Tf (A) Tj ET", {"Fm"});
    form->matrix = QTransform(1, 0, 0, 1, 0, 50);
    root->children["Fm"] = form;
    const auto records = TextRunLocator::locate(*root, QTransform());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].path, QStringList{"Fm"});
    EXPECT_EQ(records[0].op.opIndex, records[1].op.opIndex);
    EXPECT_EQ(records[0].op.range, records[1].op.range);
    // The cm gives x 100, the form's matrix lifts the baseline to 50, and the descent takes off 2.
    // The second drawing differs only in its cm.
    expectRect(glyphsOf(records[0].op)[0].rect, {100, 48, 5, 10});
    expectRect(glyphsOf(records[1].op)[0].rect, {200, 48, 5, 10});
}
