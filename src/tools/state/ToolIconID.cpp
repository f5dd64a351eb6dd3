/*
 * Looks up the tool's traits and widens their Latin-1 icon id to a QString.
 */
#include "tools/state/ToolIconID.h"

#include "model/ToolTraits.h"

namespace davu {

QString iconID(const EditorTool& tool) { return QString::fromLatin1(toolTraits(tool).iconID); }

} // namespace davu
