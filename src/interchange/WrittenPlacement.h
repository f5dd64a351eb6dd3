#pragma once
// Where a model's native annotation goes on its page and which way its
// drawing turns, so that readers show it where, and as, the editor shows
// the model. The editor draws a model's words, pictures and icons upright
// on the page as it is shown; our exporters draw them upright in the page's
// own space, which a turned page (/Rotate) turns with it.
#include "model/AnyAnnotation.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace davu {

struct NativeOriginal;
class PdfPage;

struct WrittenPlacement {
    // The model as the exporters are to draw it in the page's own space.
    AnyAnnotation drawn;
    // Whether the written annotation carries the NoRotate flag: set, taken
    // off, or left as the annotation has it.
    std::optional<bool> keptUpright;

    // For `model` on `page`, read from `original` (null for our own):
    //  - a note, and a text box, picture, voice note or file that another
    //    program marked NoRotate, is hung from its rectangle's top-left corner in the
    //    page's space, where readers pin what they keep upright (every
    //    note, whatever its flags), at the size the other program gave it
    //    unless the user resized it; on a turned page it is marked NoRotate,
    //    unless it was read from the file and the user left it where it was;
    //  - any other text box or picture on a turned page is drawn turned back
    //    against the page, so that it shows upright as in the editor;
    //  - a drawing of page-space geometry (ink, shapes, lines, markup) stays
    //    as it is and, on a turned page, loses NoRotate: readers would turn
    //    it away from where the editor shows it.
    static WrittenPlacement of(const AnyAnnotation& model, const NativeOriginal* original, const PdfPage& page);

    // The page-space rectangle whose top-left corner in the page's space
    // shows at the top-left corner of `shown` (a page-space box as `page`
    // shows it), `size` across and down the screen from there.
    static QRectF hungFromCorner(const QRectF& shown, const QSizeF& size, const PdfPage& page);
};

} // namespace davu
