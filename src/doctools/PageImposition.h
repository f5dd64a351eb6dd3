#pragma once
// N-up, combine to one page and resize: pages redrawn as vectors onto new
// sheets of a chosen size.

#include "doctools/ToolEngineError.h"

#include <QSizeF>
#include <QString>

namespace davu {

class PdfDocument;
class ToolRun;

// Layout index 0, 1, 2: 2, 4 and 9 pages per A4 sheet.
ToolStatus nUpPDF(ToolRun& run, const PdfDocument& document, const QString& baseName, int layout, bool landscape);
ToolStatus combineToSinglePage(ToolRun& run, const PdfDocument& document, const QString& baseName);
// Target 0 A4 portrait, 1 A4 landscape, 2 Letter, anything else the largest page.
ToolStatus resizePagesToTarget(ToolRun& run, const PdfDocument& document, const QString& baseName, int target);

// 0 … 3 unchanged; anything else (negative values included) 4.
int clampTargetSizeIndex(qint64 value);

// The cell size of an n-up sheet (for its callers' previews and tests).
QSizeF nUpCellSize(int layout, bool landscape);
// The page size a resize target gives for `document`.
QSizeF resizeTargetSize(const PdfDocument& document, int target);

} // namespace davu
