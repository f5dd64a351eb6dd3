#pragma once
// The painter's composition mode that draws a blend mode of an annotation.
#include "model/BlendMode.h"

#include <QPainter>

namespace davu {

QPainter::CompositionMode compositionMode(BlendMode mode);

} // namespace davu
