#pragma once

#include "model/StyleEnums.h"

#include <QPainterPath>
#include <QString>

namespace davu {

// The sticky-note icons: one path-data glyph per icon type in a 24 × 24 box
// (origin top-left, y down), filled with the winding rule.
QString noteIconPathData(NoteIconType iconType);
// The built glyph, from a process-wide cache filled on first use.
QPainterPath noteIconPath(NoteIconType iconType);
// How many glyphs have been built so far (each type is built at most once).
int noteIconPathBuildCount();

} // namespace davu
