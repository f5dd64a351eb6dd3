// The default style per tool family.
#include "tools/state/EditorToolState.h"

namespace davu {

ToolDefaults EditorToolState::currentToolDefaults() const
{
    return toolDefaultsForKey(m_currentTool);
}

ToolDefaults EditorToolState::toolDefaultsForKey(const EditorTool& tool) const
{
    // Tools whose keys compare equal share one record, so the lookup goes by family and not by the
    // exact tool.
    const ToolDefaultsKey key(tool);
    // constFind tells a missing entry from a stored one; value() would hand back a
    // default-constructed ToolDefaults instead of the factory values for this key.
    const auto it = m_toolDefaults.constFind(key);
    return it != m_toolDefaults.constEnd() ? *it : ToolDefaults::factoryDefaults(key);
}

// Works on a copy of the whole record and stores it back, so the first edit in a family also fixes
// its other fields at their factory values: after setDefaultOpacity(0.5) the entry holds 0.5 and
// the factory value of the rest. The template body is in this .cpp, so the setters that use it
// belong here too.
template <typename F>
void EditorToolState::editCurrentToolDefaults(F&& edit)
{
    ToolDefaults record = currentToolDefaults();
    edit(record);
    m_toolDefaults.insert(ToolDefaultsKey(m_currentTool), std::move(record));
}

// The edit runs before the setter returns, which is why these lambdas can capture v by reference.
// No signal is sent.
void EditorToolState::setDefaultColor(const QString& v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.color = v; }); }
void EditorToolState::setDefaultLineWidth(double v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.lineWidth = v; }); }
void EditorToolState::setDefaultFontSize(double v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.fontSize = v; }); }
// An empty optional is stored like a colour, so it replaces a factory fill.
void EditorToolState::setDefaultFillColor(const std::optional<QString>& v)
{
    editCurrentToolDefaults([&](ToolDefaults& d) { d.fillColor = v; });
}
void EditorToolState::setDefaultTextBorderColor(const std::optional<QString>& v)
{
    editCurrentToolDefaults([&](ToolDefaults& d) { d.textBorderColor = v; });
}
void EditorToolState::setDefaultBorderStyle(BorderStyle v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.borderStyle = v; }); }
void EditorToolState::setDefaultHatchPattern(HatchPattern v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.hatchPattern = v; }); }
void EditorToolState::setDefaultArrowEndStyle(ArrowEndStyle v)
{
    editCurrentToolDefaults([&](ToolDefaults& d) { d.arrowEndStyle = v; });
}
void EditorToolState::setDefaultFontWeight(FontWeight v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.fontWeight = v; }); }
void EditorToolState::setDefaultItalic(bool v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.isItalic = v; }); }
void EditorToolState::setDefaultTextAlignment(TextAlignment v)
{
    editCurrentToolDefaults([&](ToolDefaults& d) { d.textAlignment = v; });
}
void EditorToolState::setDefaultVerticalAlignment(TextVerticalAlignment v)
{
    editCurrentToolDefaults([&](ToolDefaults& d) { d.verticalAlignment = v; });
}
void EditorToolState::setDefaultFontName(const QString& v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.fontName = v; }); }
void EditorToolState::setDefaultOpacity(double v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.opacity = v; }); }
void EditorToolState::setDefaultNoteIcon(NoteIconType v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.noteIcon = v; }); }

} // namespace davu
