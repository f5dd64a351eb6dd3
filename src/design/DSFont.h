#pragma once

#include <QFont>

namespace davu::DSFont {

// The interface font at a size in points (one point is one logical pixel).
QFont system(qreal points, QFont::Weight weight = QFont::Normal);
// The same with digits of equal width (the interface font's digits already
// are tabular, so numbers do not shift when they change).
QFont monospacedDigit(qreal points, QFont::Weight weight = QFont::Normal);

} // namespace davu::DSFont
