#pragma once
// Which annotations a drawing of a page takes along, chosen by their flags
// as readers choose them.

#include <QRectF>
#include <QTransform>

#include "base/PdfError.h"

namespace davu {

class PdfPage;

// On screen (and in a copy drawn as the screen shows the page): those
// neither Hidden nor NoView. On paper: those with Print and not Hidden.
// Drawn beside live ones: as on screen, but for the links and file
// attachments a copy keeps live (PdfDocumentParts::carry), which draw
// themselves there.
enum class PdfShownAnnotations { none, onScreen, printed, besideLive };

// Places `source` onto `target` as PdfPage::placePage does, with the
// appearances of the annotations `shown` chooses.
PdfStatus placePageShowing(PdfPage& target, const PdfPage& source, const QTransform& sourceToTarget,
                           const QRectF& clip, PdfShownAnnotations shown);

} // namespace davu
