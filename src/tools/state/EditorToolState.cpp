#include "tools/state/EditorToolState.h"

namespace davu {

EditorToolState::EditorToolState(QObject* parent) : QObject(parent) {}

EditorToolState::~EditorToolState() = default;

void EditorToolState::setCurrentTool(const EditorTool& tool)
{
    m_currentTool = tool;
    if (tool.kind == EditorTool::Kind::textMarkup)
        m_currentTextMarkupType = tool.markupType;
    else if (tool.kind == EditorTool::Kind::shape)
        m_currentShapeType = tool.shapeType;
    emit toolChanged(tool);
}

bool EditorToolState::interceptTap(const AnyAnnotation& annotation) const
{
    if (!m_tapInterceptor)
        return false;
    // A copy: the interceptor may end paste-style mode and clear itself while it runs.
    const TapInterceptor interceptor = m_tapInterceptor;
    interceptor(annotation);
    return true;
}

} // namespace davu
