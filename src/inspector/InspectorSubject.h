#pragma once
// What the inspector shows and edits: the text box being typed, else the
// selected annotation of the store, else nothing; and the editor's tool
// state, whose current tool's defaults the edits write first. The store and
// the tool state are held weakly: once they are gone, nothing is edited.
#include "inspector/InspectorValues.h"
#include "model/AnnotationStore.h"
#include "model/EditorTool.h"
#include "model/ToolDefaults.h"

#include <functional>
#include <memory>
#include <optional>

namespace davu {

class EditorToolState;

class InspectorSubject {
public:
    using TextDraftChange = std::function<void(FreeTextAnnotation&)>;

    void setStore(const std::shared_ptr<AnnotationStore>& store) { m_store = store; }
    std::shared_ptr<AnnotationStore> store() const { return m_store.lock(); }
    const std::weak_ptr<AnnotationStore>& weakStore() const { return m_store; }
    void setToolState(const std::shared_ptr<EditorToolState>& toolState) { m_toolState = toolState; }
    std::shared_ptr<EditorToolState> toolState() const { return m_toolState.lock(); }

    // The text box being typed, and how a change reaches it (the store sees
    // it when typing ends). Set by the editor.
    std::function<std::optional<FreeTextAnnotation>()> textDraft;
    std::function<void(const TextDraftChange&)> applyToTextDraft;

    bool hasTextDraft() const { return textDraft && textDraft(); }
    std::optional<AnyAnnotation> annotation() const;
    // The selected annotation of the store, draft or not.
    std::optional<AnyAnnotation> selectedAnnotation() const;
    bool isLocked() const;
    // The tool state's current tool and its defaults; the select tool's without one.
    EditorTool currentTool() const;
    ToolDefaults currentToolDefaults() const;
    // The defaults, then the subject's own values.
    InspectorResolved resolvedValues() const;

private:
    std::weak_ptr<AnnotationStore> m_store;
    std::weak_ptr<EditorToolState> m_toolState;
};

} // namespace davu
