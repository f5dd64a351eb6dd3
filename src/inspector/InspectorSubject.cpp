/*
 * Answers what the inspector edits and which values it shows. The weak store and tool state are
 * locked whenever they are needed, so answers follow the current state and fall back once either
 * is gone. An open text draft comes before the selection, and its values are laid over the current
 * tool's defaults.
 */
#include "inspector/InspectorSubject.h"

#include "tools/state/EditorToolState.h"

namespace davu {

std::optional<AnyAnnotation> InspectorSubject::annotation() const
{
    if (textDraft)
        if (auto draft = textDraft())
            return AnyAnnotation(*draft);
    return selectedAnnotation();
}

std::optional<AnyAnnotation> InspectorSubject::selectedAnnotation() const
{
    const auto store = m_store.lock();
    if (store && store->selectedAnnotationID())
        return store->annotationWithID(*store->selectedAnnotationID());
    return std::nullopt;
}

bool InspectorSubject::isLocked() const
{
    // A draft counts as unlocked even when the annotation selected in the store is locked.
    if (hasTextDraft())
        return false;
    const auto a = selectedAnnotation();
    return a && a->isLocked();
}

EditorTool InspectorSubject::currentTool() const
{
    const auto toolState = m_toolState.lock();
    return toolState ? toolState->currentTool() : EditorTool();
}

ToolDefaults InspectorSubject::currentToolDefaults() const
{
    const auto toolState = m_toolState.lock();
    return toolState ? toolState->currentToolDefaults() : ToolDefaults::factoryDefaults(ToolDefaultsKey(EditorTool()));
}

InspectorResolved InspectorSubject::resolvedValues() const
{
    if (!m_store.lock())
        return storelessResolvedValues();
    const auto subject = annotation();
    return resolveInspectorValues(currentToolDefaults(), subject ? &*subject : nullptr);
}

} // namespace davu
