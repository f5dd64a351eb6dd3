#pragma once
// PDF to image, Word and text; images and text files to PDF.

#include "doctools_ui/ToolsRouter.h"

namespace davu {

void runPdfToImageFlow(ToolsRouter& router, const ToolTask& task);
void runImageToPdfFlow(ToolsRouter& router, const ToolTask& task);
void runTextToPdfFlow(ToolsRouter& router, const ToolTask& task);
void runPdfToWordFlow(ToolsRouter& router, const ToolTask& task);
void runPdfToTextFlow(ToolsRouter& router, const ToolTask& task);

// The resolution slider's label: the scale as dots per inch ("144 dpi").
QString dpiLabel(double scale);

} // namespace davu
