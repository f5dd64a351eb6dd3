/*
 * Checks that glyphs whose centre lies in a given region are cut out of a PDF content stream by
 * rewriting the show operation that draws them. The rewrite tests parse a small stream and let the
 * locator work out where its glyphs land; where one glyph is meant, its index becomes a tiny
 * region for the removal call. Results are compared byte for byte, because a removed glyph must
 * leave a TJ adjustment as wide as itself for later text to stay in place.
 */
#include "pagetext/GlyphRemoval.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Widths are in thousandths of the font size, as in a PDF: 500 at 10 points advances 5 points.
// Codes missing from the map take defaultWidth, so an empty map makes a monospaced font.
PDFFontMetrics font(std::map<int64_t, double> widths, double defaultWidth = 500)
{
    PDFFontMetrics m;
    m.kind = PDFFontMetrics::Kind::simple;
    m.widths = std::move(widths);
    m.defaultWidth = defaultWidth;
    m.isApproximate = false;
    return m;
}

struct Located {
    QByteArray data;
    std::vector<LocatedShowOp> ops;
};

Located locate(const QByteArray& content, const PDFFontMetrics& f)
{
    // The content has to parse, as the result is taken unchecked, and may name only /F1. The
    // identity transform keeps glyph rectangles in the stream's own units.
    LocatableStream s;
    s.data = content;
    s.operations = ContentOperation::parse(content).value();
    s.fonts = {{"F1", f}};
    Located out{content, {}};
    for (auto& r : TextRunLocator::locate(s, QTransform()))
        out.ops.push_back(r.op);
    return out;
}

// A region around the centre of glyph `index` of operation `op`.
QRectF around(const LocatedShowOp& op, size_t index)
{
    // Counts glyphs only, so kerning numbers between them do not shift the index. The 0.2 point
    // square is far narrower than the glyphs used here and so holds no neighbour's centre. An
    // index past the end gives an empty rectangle.
    size_t seen = 0;
    for (const ShowItem& item : op.items) {
        if (auto g = std::get_if<LocatedGlyph>(&item)) {
            if (seen++ == index)
                return QRectF(g->rect->center() - QPointF(0.1, 0.1), QSizeF(0.2, 0.2));
        }
    }
    return {};
}

} // namespace

TEST(GlyphRemoval, rewritesShowOperationsAsTheWorkedExamplesSay)
{
    const PDFFontMetrics hello = font({{'H', 722}, {'e', 444}, {'l', 278}, {'o', 500}, {'A', 500}, {'B', 500}, {' ', 250}});
    struct Case {
        const char* name;
        QByteArray content;
        std::vector<std::pair<size_t, size_t>> remove; // (operation, glyph)
        QByteArray expected;
        int removed;
    };
    // A removal adds up width and spacing in thousandths and writes the sum negative, since TJ
    // subtracts its numbers. Both l of Hello give 278 + 278 = 556; 1 Tc at 10 points adds 100 to
    // A's 500; 2 Tw adds 200 to the space's 250; the 0.5 set by the double quote adds 50 to 500.
    const std::vector<Case> cases = {
        {"both l of Hello", "BT /F1 12 Tf (Hello) Tj ET", {{0, 2}, {0, 3}}, "BT /F1 12 Tf [<4865> -556 <6F>] TJ ET", 2},
        {"every glyph", "BT /F1 12 Tf (Hl) Tj ET", {{0, 0}, {0, 1}}, "BT /F1 12 Tf [-1000] TJ ET", 2},
        {"char spacing joins the adjustment", "BT /F1 10 Tf 1 Tc (AB) Tj ET", {{0, 0}}, "BT /F1 10 Tf 1 Tc [-600 <42>] TJ ET", 1},
        {"word spacing for a space", "BT /F1 10 Tf 2 Tw (A B) Tj ET", {{0, 1}}, "BT /F1 10 Tf 2 Tw [<41> -450 <42>] TJ ET", 1},
        {"kerning splits hex runs and sums with removals", "BT /F1 10 Tf [(A) 0 (B) -20 (Hl)] TJ ET", {{0, 3}},
         "BT /F1 10 Tf [<41> <42> -20 <48> -278] TJ ET", 1},
        {"apostrophe keeps its line move", "BT /F1 10 Tf 12 TL (AB) ' ET", {{0, 0}}, "BT /F1 10 Tf 12 TL T* [-500 <42>] TJ ET", 1},
        {"double quote keeps its spacing", "BT /F1 10 Tf 2 0.5 (AB) \" ET", {{0, 1}},
         "BT /F1 10 Tf 2 Tw 0.5 Tc T* [<41> -550] TJ ET", 1},
        {"bytes between rewritten operations stay", "BT /F1 10 Tf (AB) Tj\n% keep me\n0 -20 Td (BA) Tj ET",
         {{0, 0}, {1, 1}}, "BT /F1 10 Tf [-500 <42>] TJ\n% keep me\n0 -20 Td [<42> -500] TJ ET", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Located l = locate(c.content, hello);
        QList<QRectF> regions;
        for (auto [op, glyph] : c.remove)
            regions.append(around(l.ops.at(op), glyph));
        const GlyphRemovalResult r = removeGlyphsInRegions(l.data, l.ops, regions);
        EXPECT_EQ(r.data, c.expected);
        EXPECT_EQ(r.removed, c.removed);
    }
}

TEST(GlyphRemoval, regionsWithoutGlyphCentresLeaveTheStreamIdentical)
{
    // The second region spans x -10..-7.5 and y -10..-8, away from both glyphs.
    const Located l = locate("BT /F1 10 Tf (AB) Tj ET", font({}, 500));
    // Overlaps the first glyph (x 0..5, y -2..8) without holding its centre (2.5, 3).
    const GlyphRemovalResult r = removeGlyphsInRegions(l.data, l.ops, {QRectF(0, 3.5, 5, 10), QRectF(-10, -10, 2.5, 2)});
    EXPECT_EQ(r.removed, 0);
    EXPECT_EQ(r.data, l.data);
}

TEST(GlyphRemoval, regionEdgesCountAsThePlatformCountsThem)
{
    // Left and top edges belong to the region, right and bottom edges do not. A rectangle of
    // negative size counts as the area it spans, here 0..10 both ways.
    const QRectF region(0, 0, 10, 10);
    EXPECT_TRUE(regionContains(region, {0, 0}));
    EXPECT_FALSE(regionContains(region, {10, 5}));
    EXPECT_FALSE(regionContains(region, {5, 10}));
    EXPECT_TRUE(regionContains(QRectF(10, 10, -10, -10), {0, 0}));
}

TEST(GlyphRemoval, operationLocatedTwiceIsRewrittenOnceWithTheUnionOfRemovals)
{
    // The page draws one form at x + 100 and x + 200, so the same bytes are located twice with
    // different glyph positions.
    LocatableStream root;
    root.data = "q 1 0 0 1 100 0 cm /Fm Do Q q 1 0 0 1 200 0 cm /Fm Do Q";
    root.operations = ContentOperation::parse(root.data).value();
    auto form = std::make_shared<LocatableStream>();
    form->path = {"Fm"};
    form->data = "BT /F1 10 Tf (ABC) Tj ET";
    form->operations = ContentOperation::parse(form->data).value();
    form->fonts = {{"F1", font({}, 500)}};
    root.children["Fm"] = form;
    std::vector<LocatedShowOp> ops;
    for (auto& r : TextRunLocator::locate(root, QTransform()))
        ops.push_back(r.op);
    ASSERT_EQ(ops.size(), 2u);
    // First placement loses A, second placement loses C.
    const GlyphRemovalResult r = removeGlyphsInRegions(form->data, ops, {around(ops[0], 0), around(ops[1], 2)});
    EXPECT_EQ(r.data, "BT /F1 10 Tf [-500 <42> -500] TJ ET");
    EXPECT_EQ(r.removed, 2);
}

TEST(GlyphRemoval, unsupportedFontsAndPlaceholdersAreNeverRewritten)
{
    LocatableStream s;
    s.data = "BT /F9 10 Tf (AB) Tj ET";
    s.operations = ContentOperation::parse(s.data).value();
    std::vector<LocatedShowOp> ops;
    for (auto& r : TextRunLocator::locate(s, QTransform()))
        ops.push_back(r.op);
    // The region covers the whole text, so only the missing font /F9 can be what keeps the bytes
    // unchanged.
    const GlyphRemovalResult r = removeGlyphsInRegions(s.data, ops, {QRectF(-1000, -1000, 2000, 2000)});
    EXPECT_EQ(r.removed, 0);
    EXPECT_EQ(r.data, s.data);
}
