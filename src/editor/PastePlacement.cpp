/*
 * Works out the offset for pasted annotations: screenDownRight gives the direction, keepOnPage
 * corrects it at the page's edges, and Cascade supplies a growing distance.
 */
#include "editor/PastePlacement.h"

namespace davu::PastePlacement {

QPointF screenDownRight(double distance, int rotation)
{
    // The remainder keeps its sign in C++, so 360 is added: -90 becomes 270, and 450 becomes 90.
    const int r = ((rotation % 360) + 360) % 360;
    switch (r) {
    case 90: return {distance, distance};
    case 180: return {-distance, distance};
    case 270: return {-distance, -distance};
    default: return {distance, -distance};
    }
}

QPointF keepOnPage(const QRectF& group, QPointF offset, const QRectF& page)
{
    if (!(page.width() > 0) || !(page.height() > 0))
        return offset;
    const auto clamp = [](double start, double length, double delta, double low, double high, double pageLength) {
        const double moved = start + delta;
        if (moved < low || pageLength < length)
            return delta + (low - moved);
        // On a page from 0 to 612, a group at 580, 40 wide, moved by 16 would end at 636; the
        // offset becomes -8.
        if (moved + length > high)
            return delta + (high - (moved + length));
        return delta;
    };
    return {clamp(group.left(), group.width(), offset.x(), page.left(), page.right(), page.width()),
            clamp(group.top(), group.height(), offset.y(), page.top(), page.bottom(), page.height())};
}

double Cascade::advance(qint64 clipboardChangeCount, double spacing)
{
    // Compared before changeCount is overwritten: repeated pastes at spacing 16 give 16, 32, 48,
    // and new contents start again at 16.
    step = clipboardChangeCount == changeCount ? step + 1 : 1;
    changeCount = clipboardChangeCount;
    return double(step) * spacing;
}

} // namespace davu::PastePlacement
