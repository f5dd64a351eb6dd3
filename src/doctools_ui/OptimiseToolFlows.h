#pragma once
// Compress, remove annotations, edit and remove metadata, fix page size,
// text recognition and repair: one PDF in, one cleaned, smaller or rebuilt
// copy out.

#include "doctools_ui/ToolOptionRow.h"
#include "doctools_ui/ToolsRouter.h"

#include <QVariantMap>

namespace davu {

void runCompressFlow(ToolsRouter& router, const ToolTask& task);
void runRemoveAnnotationsFlow(ToolsRouter& router, const ToolTask& task);
void runEditMetadataFlow(ToolsRouter& router, const ToolTask& task);
void runRemoveMetadataFlow(ToolsRouter& router, const ToolTask& task);
void runFixPageSizeFlow(ToolsRouter& router, const ToolTask& task);
void runOCRFlow(ToolsRouter& router, const ToolTask& task);
void runRepairFlow(ToolsRouter& router, const ToolTask& task);

// The compress sheet opens on the stored preset: none or not an integer
// gives 1 (balanced); others are clamped to 0 … 2.
int initialCompressPreset(std::optional<qint64> stored);
std::vector<ToolOptionRow> compressOptionRows(int preset);
// The submitted preset: 0 and 2 kept, anything else 1, a missing one 0.
int compressPresetFromValues(const ToolOptionValues& values);

std::vector<ToolOptionRow> removeAnnotationsOptionRows();
// The four fields, prefilled from the document's information dictionary.
std::vector<ToolOptionRow> metadataOptionRows(const QVariantMap& attributes);
std::vector<ToolOptionRow> removeMetadataOptionRows();
std::vector<ToolOptionRow> fixPageSizeOptionRows();
// 0 … 3 kept; anything else, negative values included, 0.
int fixPageSizeTargetFromValues(const ToolOptionValues& values);

} // namespace davu
