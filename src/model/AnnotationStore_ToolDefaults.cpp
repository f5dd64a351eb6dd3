/*
 * Keeps one record of default looks per tool key and reads factory defaults for a key that has no
 * record yet. The setters all go through editCurrentToolDefaults, which takes the current tool's
 * record, lets a lambda change one field and stores the whole record back. They act on
 * m_currentTool as it is at the time of the call, so the tool has to be chosen before its defaults
 * are set.
 */
#include "model/AnnotationStore.h"

namespace davu {

ToolDefaults AnnotationStore::currentToolDefaults() const
{
    return toolDefaultsForKey(m_currentTool);
}

ToolDefaults AnnotationStore::toolDefaultsForKey(const EditorTool& tool) const
{
    const ToolDefaultsKey key(tool);
    const auto it = m_toolDefaults.constFind(key);
    // Factory defaults are returned but not stored, so merely asking for a tool's defaults adds no
    // record.
    return it != m_toolDefaults.constEnd() ? *it : ToolDefaults::factoryDefaults(key);
}

// Reads, edits and writes back a full copy. The first edit of a tool therefore starts from the
// factory record: setting line width 3 stores width 3 together with the factory values of all
// other fields.
template <typename F>
void AnnotationStore::editCurrentToolDefaults(F&& edit)
{
    ToolDefaults record = currentToolDefaults();
    edit(record);
    m_toolDefaults.insert(ToolDefaultsKey(m_currentTool), std::move(record));
}

void AnnotationStore::setDefaultColor(const QString& v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.color = v; }); }
void AnnotationStore::setDefaultLineWidth(double v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.lineWidth = v; }); }
void AnnotationStore::setDefaultFontSize(double v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.fontSize = v; }); }
// An empty optional is stored too and replaces an earlier colour; it does not mean "leave
// unchanged".
void AnnotationStore::setDefaultFillColor(const std::optional<QString>& v)
{
    editCurrentToolDefaults([&](ToolDefaults& d) { d.fillColor = v; });
}
void AnnotationStore::setDefaultTextBorderColor(const std::optional<QString>& v)
{
    editCurrentToolDefaults([&](ToolDefaults& d) { d.textBorderColor = v; });
}
void AnnotationStore::setDefaultBorderStyle(BorderStyle v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.borderStyle = v; }); }
void AnnotationStore::setDefaultHatchPattern(HatchPattern v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.hatchPattern = v; }); }
void AnnotationStore::setDefaultArrowEndStyle(ArrowEndStyle v)
{
    editCurrentToolDefaults([&](ToolDefaults& d) { d.arrowEndStyle = v; });
}
void AnnotationStore::setDefaultFontWeight(FontWeight v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.fontWeight = v; }); }
void AnnotationStore::setDefaultItalic(bool v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.isItalic = v; }); }
void AnnotationStore::setDefaultTextAlignment(TextAlignment v)
{
    editCurrentToolDefaults([&](ToolDefaults& d) { d.textAlignment = v; });
}
void AnnotationStore::setDefaultVerticalAlignment(TextVerticalAlignment v)
{
    editCurrentToolDefaults([&](ToolDefaults& d) { d.verticalAlignment = v; });
}
void AnnotationStore::setDefaultFontName(const QString& v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.fontName = v; }); }
void AnnotationStore::setDefaultOpacity(double v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.opacity = v; }); }
void AnnotationStore::setDefaultNoteIcon(NoteIconType v) { editCurrentToolDefaults([&](ToolDefaults& d) { d.noteIcon = v; }); }

} // namespace davu
