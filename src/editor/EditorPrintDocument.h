#pragma once
// What a print hands to the printer or writes into a file: a PDF with one
// sheet of the chosen paper per printed page, each page drawn on it as
// vectors with its annotations (those saved without an appearance as the
// editor draws them; text stays text), turned upright as the view shows it,
// scaled to fit inside the paper's margins and centred; a page across a
// sheet upright (or the reverse) is turned to fill it.
#include "platform/pdf/PdfDocument.h"

#include <QByteArray>
#include <QPageLayout>

#include <functional>
#include <vector>

namespace davu::EditorPrintDocument {

// The pages in the order they go onto paper: `pages` (0-based, in order),
// last page first when asked, `copies` times over, each copy whole
// (collated) or each page `copies` times in a row.
std::vector<int> pageOrder(const std::vector<int>& pages, int copies, bool collate, bool lastPageFirst);

// Each of `pages` of `document` on a sheet of `paper` (its size,
// orientation and margins; a full-page layout has no margins), as a new
// document not yet written. `stop` is asked before each sheet: when it says
// so, the result is Aborted. `placed` is told how many sheets are done after
// each. A page that cannot be drawn leaves its sheet blank (and is logged)
// rather than stop the print. Thread-safe for a document of the caller's own.
PdfResult<PdfDocument> make(const PdfDocument& document, const std::vector<int>& pages, const QPageLayout& paper,
                            const std::function<bool()>& stop, const std::function<void(int placed)>& placed);

// How the print's document is written, once: it must hold all its `sheets`.
PdfWriteOptions writeOptions(int sheets);

} // namespace davu::EditorPrintDocument
