/*
 * Builds interface fonts sized in logical pixels from the application font.
 */
#include "design/DSFont.h"

#include <QGuiApplication>
#include <QScreen>

namespace davu::DSFont {

QFont system(qreal points, QFont::Weight weight)
{
    QFont f = QGuiApplication::font();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Qt takes typographic points here: 13 at 96 dpi becomes 13 * 72 / 96 = 9.75.
    f.setPointSizeF(points * 72.0 / (dpi > 0 ? dpi : 96.0));
    f.setWeight(weight);
    return f;
}

QFont monospacedDigit(qreal points, QFont::Weight weight)
{
    return system(points, weight);
}

} // namespace davu::DSFont
