/*
 * Compares tools and finds their names and option sections, mostly through the tool traits.
 */
#include "model/EditorTool.h"

#include "model/StampRegistry.h"
#include "model/ToolTraits.h"

namespace davu {

bool EditorTool::operator==(const EditorTool& o) const
{
    if (kind != o.kind)
        return false;
    // Only the payload belonging to the kind counts: two pens are equal whatever their shapeType
    // holds.
    switch (kind) {
    case Kind::textMarkup: return markupType == o.markupType;
    case Kind::shape: return shapeType == o.shapeType;
    case Kind::stamp: return stampAssetName == o.stampAssetName;
    default: return true;
    }
}

QString EditorTool::displayName() const
{
    // The payload tools are named by their type or asset.
    switch (kind) {
    // Qualified because the member displayName would otherwise hide the free functions.
    case Kind::textMarkup: return davu::displayName(markupType);
    case Kind::shape: return davu::displayName(shapeType);
    case Kind::stamp: return StampRegistry::displayName(stampAssetName);
    default: break;
    }
    // The traits may hold no name function; the result is then an empty string.
    const auto name = toolTraits(*this).name;
    return name ? name() : QString();
}

std::vector<ToolOptionSection> EditorTool::optionSections() const { return toolTraits(*this).sections; }

} // namespace davu
