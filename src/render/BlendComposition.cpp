/*
 * Translates an annotation's blend mode into the painter composition mode that draws it. It is a
 * plain one-to-one table without state, with normal mapped to ordinary source-over painting.
 */
#include "render/BlendComposition.h"

namespace davu {

QPainter::CompositionMode compositionMode(BlendMode mode)
{
    switch (mode) {
    case BlendMode::normal:
        return QPainter::CompositionMode_SourceOver;
    case BlendMode::multiply:
        return QPainter::CompositionMode_Multiply;
    case BlendMode::screen:
        return QPainter::CompositionMode_Screen;
    case BlendMode::overlay:
        return QPainter::CompositionMode_Overlay;
    case BlendMode::darken:
        return QPainter::CompositionMode_Darken;
    case BlendMode::lighten:
        return QPainter::CompositionMode_Lighten;
    case BlendMode::colorDodge:
        return QPainter::CompositionMode_ColorDodge;
    case BlendMode::colorBurn:
        return QPainter::CompositionMode_ColorBurn;
    case BlendMode::hardLight:
        return QPainter::CompositionMode_HardLight;
    case BlendMode::softLight:
        return QPainter::CompositionMode_SoftLight;
    case BlendMode::difference:
        return QPainter::CompositionMode_Difference;
    case BlendMode::exclusion:
        return QPainter::CompositionMode_Exclusion;
    }
    // Reached only by a value outside the listed modes, which then draws as normal. The switch has
    // no default, so compilers that check enum switches can report a newly added mode.
    return QPainter::CompositionMode_SourceOver;
}

} // namespace davu
