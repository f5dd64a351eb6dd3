/*
 * Checks the note icon outlines as geometry, without drawing them: their extent, their fill rule,
 * the reuse of built paths, and the holes that must stay empty.
 */
#include "model/NoteIconGlyphs.h"

#include <gtest/gtest.h>

using namespace davu;

TEST(NoteIconGlyphs, EveryGlyphParsesInsideItsBoxAndIsCached)
{
    // The loop ends at done, so an enumerator placed after it would go unchecked.
    for (int i = 0; i <= int(NoteIconType::done); ++i) {
        const auto type = NoteIconType(i);
        const QPainterPath path = noteIconPath(type);
        const QRectF box = path.boundingRect();
        EXPECT_FALSE(path.isEmpty()) << i;
        EXPECT_GE(box.left(), 0.5) << i;
        EXPECT_GE(box.top(), 0.5) << i;
        EXPECT_LE(box.right(), 23.5) << i;
        EXPECT_LE(box.bottom(), 23.5) << i;
        EXPECT_GT(box.width() * box.height(), 100) << i;
        EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    }
    // Equal paths alone would not prove caching, so the build count must also stand still across
    // two more requests.
    const int built = noteIconPathBuildCount();
    EXPECT_EQ(noteIconPath(NoteIconType::star), noteIconPath(NoteIconType::star));
    EXPECT_EQ(noteIconPathBuildCount(), built);
}

// Under winding fill a hole is empty only if its contour runs against the outline, giving 1 - 1 =
// 0; in the same direction the count is 2 and the hole fills in.
TEST(NoteIconGlyphs, HolesAreCutByWinding)
{
    struct Case {
        NoteIconType type;
        QPointF filled, hole;
    };
    const Case cases[] = {
        {NoteIconType::info, {5, 12}, {12, 14}},      // the stem of the i
        {NoteIconType::important, {5, 12}, {12, 10}}, // the bar of the !
        {NoteIconType::key, {3, 12}, {7, 12}},        // the bow's hole
        {NoteIconType::done, {5, 8}, {10, 15.5}},     // the check mark
    };
    for (const Case& c : cases) {
        const QPainterPath path = noteIconPath(c.type);
        EXPECT_TRUE(path.contains(c.filled)) << int(c.type);
        EXPECT_FALSE(path.contains(c.hole)) << int(c.type);
    }
}
