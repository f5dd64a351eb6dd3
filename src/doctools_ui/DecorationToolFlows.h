#pragma once
// Watermark, page numbers, header and footer, background colour: one PDF
// picked and unlocked, the tool's sheet, then an overlay or background drawn
// on every page of a copy.

#include "doctools/OverlayEngine.h"
#include "doctools_ui/ToolOptionRow.h"
#include "doctools_ui/ToolsRouter.h"

namespace davu {

void runWatermarkFlow(ToolsRouter& router, const ToolTask& task);
void runPageNumbersFlow(ToolsRouter& router, const ToolTask& task);
void runHeaderFooterFlow(ToolsRouter& router, const ToolTask& task);
void runBackgroundColorFlow(ToolsRouter& router, const ToolTask& task);

// The sheets and how their values become the engines' arguments.
std::vector<ToolOptionRow> watermarkOptionRows();
QList<QColor> watermarkColors(); // grey, red, blue, black
std::optional<QString> validateWatermarkOptions(const ToolOptionValues& values);
WatermarkStyle watermarkStyleFromValues(const ToolOptionValues& values);

std::vector<ToolOptionRow> pageNumberOptionRows(int pageCount);
PageNumberStyle pageNumberStyleFromValues(const ToolOptionValues& values);

std::vector<ToolOptionRow> headerFooterOptionRows();
std::optional<QString> validateHeaderFooterOptions(const ToolOptionValues& values);

QList<QColor> backgroundColors(); // five pale colours, cream first
std::vector<ToolOptionRow> backgroundOptionRows();
QColor backgroundColorFromValues(const ToolOptionValues& values);

} // namespace davu
