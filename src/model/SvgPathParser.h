#pragma once

#include <QPainterPath>
#include <QStringView>

namespace davu {

// Path data in the compact SVG notation (M L H V C S Q T Z, absolute and
// relative, implicit repetition). Never fails: the path read up to the first
// thing it cannot read is returned. Filled with the winding rule.
QPainterPath svgPath(QStringView data);

// The parser's scanners over the characters, sharing one cursor.
void skipPathSeparators(qsizetype& cursor, QStringView characters);
double readPathNumber(qsizetype& cursor, QStringView characters);

} // namespace davu
