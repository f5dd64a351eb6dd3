#include "pageedit/TextEditRoom.h"

#include <algorithm>

namespace davu {

namespace {

// Rectangles that meet by less than this (a line's box touching the next
// one's) do not stand in each other's way.
constexpr double touching = 1;

double overlap(double a0, double a1, double b0, double b1)
{
    return std::min(a1, b1) - std::max(a0, b0);
}

} // namespace

TextEditSurroundings textEditSurroundings(const PageTextBlock& edited, const QList<PageTextBlock>& pageBlocks,
                                          const QRectF& pageBox)
{
    TextEditSurroundings around;
    around.pageBox = pageBox;
    for (const PageTextBlock& block : pageBlocks) {
        if (block.pageIndex == edited.pageIndex && block.lineRects == edited.lineRects)
            continue;
        around.untouchedLines.append(block.lineRects);
    }
    return around;
}

TextRoom roomBelow(double left, double top, double width, double firstLineHeight, const TextEditSurroundings& around)
{
    TextRoom room;
    room.top = top;
    if (!around.pageBox.isNull())
        room.bottom = around.pageBox.top(); // y up: top() is the page's bottom edge
    const double right = left + width;
    // From the top of the page down: the first line in the way ends the room.
    QList<QRectF> lines = around.untouchedLines;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QRectF& a, const QRectF& b) { return a.bottom() > b.bottom(); });
    for (const QRectF& line : lines) {
        if (overlap(line.left(), line.right(), left, right) <= touching
            || overlap(line.top(), line.bottom(), room.bottom, room.top) <= touching)
            continue;
        if (line.bottom() > top - firstLineHeight) {
            // Beside the first line (a line of another block in the same
            // row): the text starts below it rather than over it.
            room.top = std::min(room.top, line.top());
            room.topLowered = true;
        } else {
            room.bottom = std::max(room.bottom, line.bottom());
        }
    }
    for (const QRectF& line : lines) {
        if (line.left() >= right - touching && overlap(line.top(), line.bottom(), room.bottom, room.top) > touching)
            room.maxWidth = std::min(room.maxWidth, line.left() - left);
    }
    return room;
}

} // namespace davu
