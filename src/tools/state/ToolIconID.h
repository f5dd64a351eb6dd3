#pragma once

#include "model/EditorTool.h"

#include <QString>

namespace davu {

// The icon id of a tool (several tools share one).
QString iconID(const EditorTool& tool);

} // namespace davu
