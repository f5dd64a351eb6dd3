#pragma once

#include "model/AnyAnnotation.h"
#include "model/EditorTool.h"

#include <QString>
#include <optional>
#include <vector>

namespace davu {

// The option sections an annotation shows in the inspector, by kind and sub-kind.
// The order of the list does not decide the order of the cards.
std::vector<ToolOptionSection> annotationOptionSections(const AnyAnnotation& annotation);

// The header chip's title for a tool when no annotation is the subject; none hides it.
std::optional<QString> toolChipTitle(const EditorTool& tool);

// The fifteen sections that have a card, in the order the cards stand in the panel
// (audioPlay and fileOpen have none).
const std::vector<ToolOptionSection>& inspectorCardOrder();
QString inspectorCardTitle(ToolOptionSection section);

} // namespace davu
