#pragma once

#include <QHash>
#include <QUuid>

namespace davu {

// How an annotation is drawn over the page under it: the separable blend
// modes of PDF. Other programs' appearances set them (a highlight that
// multiplies, so the text under it shows); read from the file, never stored
// in a sidecar.
enum class BlendMode {
    normal,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    colorDodge,
    colorBurn,
    hardLight,
    softLight,
    difference,
    exclusion
};

// The modes of the annotations read from a document, by model id; an id
// not listed is drawn normally.
using BlendModes = QHash<QUuid, BlendMode>;

} // namespace davu
