/*
 * Holds the light and dark value of every palette colour and picks one of them by appearance. A
 * DSPalette accessor returns a shared DSColor pair; current() asks for the current drawing
 * appearance, and resolve() passes both values on to colorForAppearance. The resulting QColor is a
 * plain value that does not follow later appearance changes, so users must resolve again.
 */
#include "DSPalette.h"

#include "design/Theme.h"

namespace davu {

// Takes dark before light, the reverse of the DSColor constructor and the palette table. Both are
// QColor, so swapped arguments would compile and invert the appearances.
QColor colorForAppearance(Appearance appearance, const QColor& dark, const QColor& light)
{
    return appearance == Appearance::dark ? dark : light;
}

QColor DSColor::resolve(Appearance appearance) const
{
    return colorForAppearance(appearance, m_dark, m_light);
}

QColor DSColor::current() const
{
    return resolve(currentDrawingAppearance());
}

namespace {
// Components run from 0 to 1, not 0 to 255: the light border's red of 0.902 is about 230. The
// results are fully opaque.
QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 1.0f); }
QColor white() { return QColor::fromRgbF(1, 1, 1, 1); }
QColor grey(double w) { return QColor::fromRgbF(float(w), float(w), float(w), 1.0f); }
} // namespace

namespace DSPalette {
// Defines one accessor per colour. The function-local static is built once, on the first call, and
// the returned reference stays valid until static objects are destroyed at exit.
#define DAVU_PALETTE(name, lightValue, darkValue)                                                             \
    const DSColor& name()                                                                                     \
    {                                                                                                         \
        static const DSColor c(lightValue, darkValue);                                                        \
        return c;                                                                                             \
    }

// Each row gives the name, then the light value, then the dark one. A new row also needs its
// declaration in the header before other files can use it.
DAVU_PALETTE(canvas, rgb(0.957, 0.965, 0.976), rgb(0.071, 0.071, 0.078))
DAVU_PALETTE(panel, white(), rgb(0.11, 0.11, 0.118))
DAVU_PALETTE(surface, white(), rgb(0.11, 0.11, 0.118))
DAVU_PALETTE(border, rgb(0.902, 0.91, 0.925), rgb(0.22, 0.22, 0.227))
DAVU_PALETTE(accent, rgb(0.176, 0.357, 1.0), rgb(0.302, 0.486, 1.0))
DAVU_PALETTE(accentSoft, rgb(0.914, 0.937, 1.0), rgb(0.118, 0.165, 0.302))
DAVU_PALETTE(textPrimary, rgb(0.122, 0.153, 0.2), rgb(0.949, 0.949, 0.969))
DAVU_PALETTE(textSecondary, rgb(0.42, 0.447, 0.49), rgb(0.596, 0.596, 0.616))
DAVU_PALETTE(textTertiary, rgb(0.604, 0.631, 0.675), rgb(0.557, 0.557, 0.576))
DAVU_PALETTE(editBarFill, grey(0.97), rgb(0.173, 0.173, 0.18))
DAVU_PALETTE(editBarBorder, grey(0.8), rgb(0.282, 0.282, 0.29))
DAVU_PALETTE(fillHover, rgb(0.925, 0.933, 0.949), rgb(0.173, 0.173, 0.18))
DAVU_PALETTE(segmentSelected, white(), rgb(0.282, 0.282, 0.29))
DAVU_PALETTE(hover, rgb(0.945, 0.953, 0.965), rgb(0.173, 0.173, 0.18))
DAVU_PALETTE(iconTint, rgb(0.294, 0.333, 0.388), rgb(0.78, 0.78, 0.8))
DAVU_PALETTE(fill, rgb(0.933, 0.941, 0.957), rgb(0.173, 0.173, 0.18))
DAVU_PALETTE(success, rgb(0.133, 0.647, 0.357), rgb(0.188, 0.82, 0.345))
DAVU_PALETTE(warning, rgb(0.91, 0.537, 0.047), rgb(1.0, 0.624, 0.039))
DAVU_PALETTE(subtleBackground, rgb(0.961, 0.965, 0.973), rgb(0.2, 0.2, 0.212))
DAVU_PALETTE(track, rgb(0.925, 0.933, 0.949), rgb(0.227, 0.227, 0.235))
DAVU_PALETTE(inverseBackground, rgb(0.122, 0.153, 0.2), rgb(0.227, 0.227, 0.235))
DAVU_PALETTE(danger, rgb(0.898, 0.282, 0.302), rgb(1.0, 0.42, 0.435))

#undef DAVU_PALETTE
} // namespace DSPalette

} // namespace davu
