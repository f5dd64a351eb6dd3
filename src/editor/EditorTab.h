#pragma once
// The editor's eight tool categories: their titles and icons, and the tools
// each lists (the tool traits table says which tools a category lists).
#include "model/ToolTraits.h"

#include <QString>
#include <vector>

namespace davu {

const QString& editorTabTitle(EditorTab tab);
// The category's icon id ("cat-annotate" …).
QString editorTabIconID(EditorTab tab);
const std::vector<EditorTool>& editorTabTools(EditorTab tab);

} // namespace davu
