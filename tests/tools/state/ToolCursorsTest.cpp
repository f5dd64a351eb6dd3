#include "tools/state/ToolCursors.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace davu;

TEST(ToolCursors, ResizeAnglesFoldIntoFifteenDegreeSteps)
{
    struct Case {
        double angle;
        int step;
    };
    const Case cases[] = {{0, 0},     {180, 0},  {360, 0},   {90, 90},   {270, 90},  {-90, 90},
                          {45, 45},   {225, 45}, {-45, 135}, {7.4, 0},   {7.5, 15},  {172.5, 0},
                          {315, 135}, {135, 135}, {-172.5, 15}, {100, 105}};
    for (const Case& c : cases)
        EXPECT_EQ(ToolCursors::resizeStep(c.angle), c.step) << c.angle;
}

TEST(ToolCursors, SystemCursorsForTheAxesAndOneDrawnCursorPerAngle)
{
    EXPECT_EQ(ToolCursors::resizeCursor(180).shape(), Qt::SizeHorCursor);
    EXPECT_EQ(ToolCursors::resizeCursor(-90).shape(), Qt::SizeVerCursor);
    const QCursor diagonal = ToolCursors::resizeCursor(45);
    EXPECT_EQ(diagonal.shape(), Qt::BitmapCursor);
    EXPECT_EQ(diagonal.hotSpot(), QPoint(12, 12));
    // The cache lives as long as the process, so earlier tests may have
    // filled part of it: only what these calls add is counted. The four
    // corners of an unturned frame need only the 45 and 135 cursors.
    const int before = ToolCursors::resizeCacheSize();
    for (double corner : {225.0, 315.0, 45.0, 135.0})
        ToolCursors::resizeCursor(corner);
    EXPECT_LE(ToolCursors::resizeCacheSize() - before, 2);
    EXPECT_EQ(ToolCursors::resizeCursor(225), ToolCursors::resizeCursor(45));
    EXPECT_EQ(ToolCursors::resizeCursor(315), ToolCursors::resizeCursor(135));
    for (int a = -720; a <= 720; a += 5)
        ToolCursors::resizeCursor(a);
    EXPECT_EQ(ToolCursors::resizeCacheSize(), 10);
}

TEST(ToolCursors, KindsMapToTheirCursors)
{
    EXPECT_FALSE(ToolCursors::cursor(std::nullopt));
    EXPECT_EQ(ToolCursors::cursor(ToolCursorKind::crosshair())->shape(), Qt::CrossCursor);
    EXPECT_EQ(ToolCursors::cursor(ToolCursorKind::pointingHand())->shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ToolCursors::cursor(ToolCursorKind::resize(0))->shape(), Qt::SizeHorCursor);
    EXPECT_EQ(ToolCursors::cursor(ToolCursorKind::move())->shape(), Qt::BitmapCursor);
    EXPECT_EQ(ToolCursors::cursor(ToolCursorKind::rotate())->shape(), Qt::BitmapCursor);
}

TEST(ToolCursors, DrawingsAreBlackShapesInWhiteOutlines)
{
    const QImage move = ToolCursors::cursorImage([](QPainter* p, double size) {
        ToolCursors::drawMoveArrows(*p, size);
        return true;
    });
    ASSERT_EQ(move.size(), QSize(24, 24));
    // The right arrow's tip area is black inside, white at its outline; the
    // centre between the four arrows' stems is filled.
    EXPECT_EQ(move.pixelColor(19, 12), QColor(Qt::black));
    EXPECT_EQ(move.pixelColor(0, 0).alpha(), 0);
    int white = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            white += move.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 10);

    // The resize arrow for 90 degrees in a y-up image points up and down.
    const QImage vertical = ToolCursors::cursorImage([](QPainter* p, double size) {
        ToolCursors::drawResizeArrow(*p, size, 90);
        return true;
    });
    EXPECT_GT(vertical.pixelColor(12, 3).alpha(), 0);
    EXPECT_EQ(vertical.pixelColor(3, 12).alpha(), 0);

    const QImage failed = ToolCursors::cursorImage([](QPainter*, double) { return false; });
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(failed.pixelColor(x, y).alpha(), 0);
}
