#pragma once

#include "pagetext/TextRunLocator.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <vector>

namespace davu {

struct GlyphRemovalResult {
    QByteArray data;
    int removed = 0;
};

// Rewrites every show operation that draws a glyph whose box centre lies in
// one of the regions as a TJ that draws the remaining glyphs at their former
// positions. Bytes outside the rewritten operations stay as they were; when
// nothing is removed the data comes back unchanged with count 0.
GlyphRemovalResult removeGlyphsInRegions(const QByteArray& data, const std::vector<LocatedShowOp>& ops,
                                         const QList<QRectF>& regions);

// The replacement bytes for one operation's range; `removedCounter` grows by
// the number of flagged glyphs.
QByteArray rewriteShowOp(const LocatedShowOp& op, const std::vector<bool>& flags, int& removedCounter);

// Appends the pending bytes as one hex string element and clears them.
void flushHexRun(QByteArray& pending, std::vector<QByteArray>& elements);

// Point-in-rectangle as the drawing platform tests it: the rectangle is
// normalised; its minimum edges are inside, its maximum edges are not.
bool regionContains(const QRectF& region, const QPointF& point);

} // namespace davu
