#pragma once
// Small steps most one-PDF flows share: start a run on the picked input with
// its password handed on, and the option-sheet validations of page ranges.

#include "doctools_ui/ToolsRouter.h"

namespace davu {

using DocumentWork = std::function<ToolStatus(ToolRun& run, const ToolInput& input, const QString& baseName)>;

// Runs `work` on the input behind the progress sheet; the PDF outputs take
// the input's exact protection unless `keepProtection` is off.
void startDocumentRun(ToolsRouter& router, const ToolInput& input, DocumentWork work, bool keepProtection = true);

// Picks and unlocks one PDF, then shows the sheet `build` describes for it;
// the sheet's submit receives the input with the values.
using DocumentSheetBuilder = std::function<ToolOptionsRequest(const ToolInput& input)>;
void pickPDFThenOptions(ToolsRouter& router, const ToolTask& task, const DocumentSheetBuilder& build);

// The refusal of a range text for a document of `pageCount` pages: blank
// means every page unless `required`.
std::optional<QString> pageRangeError(const QString& text, int pageCount, bool required);

} // namespace davu
