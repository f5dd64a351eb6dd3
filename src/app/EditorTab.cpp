/*
 * Looks up a category's title, icon id and tool list from its EditorTab value. The icon and tool
 * tables are indexed by the enum's number, so a new category needs an entry at the matching place
 * in both, as well as a case in the title switch.
 */
#include "app/EditorTab.h"

#include "strings/Strings.h"

namespace davu {

const QString& editorTabTitle(EditorTab tab)
{
    switch (tab) {
    case EditorTab::annotate: return Strings::categoryAnnotate();
    case EditorTab::markup: return Strings::categoryMarkup();
    case EditorTab::draw: return Strings::categoryDraw();
    case EditorTab::insert: return Strings::categoryInsert();
    case EditorTab::chart: return Strings::categoryChart();
    case EditorTab::measure: return Strings::categoryMeasure();
    case EditorTab::fillSign: return Strings::categoryFillSign();
    case EditorTab::edit: return Strings::categoryEdit();
    }
    // Reached only by a value outside the enum, which gets the annotate title.
    return Strings::categoryAnnotate();
}

QString editorTabIconID(EditorTab tab)
{
    // Order follows the enum: measure is 5 and picks "cat-measure", the sixth entry.
    static const char* const ids[] = {"cat-annotate", "cat-markup",  "cat-draw",     "cat-insert",
                                      "cat-chart",    "cat-measure", "cat-fillsign", "cat-edit"};
    return QString::fromLatin1(ids[int(tab)]);
}

const std::vector<EditorTool>& editorTabTools(EditorTab tab)
{
    using K = EditorTool::Kind;
    // Built on the first call and kept, so the returned reference stays valid. Some tools sit in
    // several categories, such as text in insert, fillSign and edit, so a tool alone does not tell
    // its category. Text markup and shape entries also carry their subtype.
    static const std::array<std::vector<EditorTool>, 8> tools{{
        {K::pen, K::highlighter, K::marker, K::eraser, K::stickyNote},
        {EditorTool::textMarkup(TextMarkupType::highlight), EditorTool::textMarkup(TextMarkupType::underline),
         EditorTool::textMarkup(TextMarkupType::strikethrough), EditorTool::textMarkup(TextMarkupType::squiggly)},
        {EditorTool::shape(ShapeType::rectangle), EditorTool::shape(ShapeType::circle),
         EditorTool::shape(ShapeType::line), EditorTool::shape(ShapeType::arrow), EditorTool::shape(ShapeType::cloud),
         EditorTool::shape(ShapeType::callout), K::polygon, K::polyline},
        {K::text, K::image, K::link, K::stickyNote, K::audio, K::fileAttach, K::signature, K::stampPicker,
         K::sticker},
        {K::chart},
        {K::measureScale, K::measureDistance, K::measureArea, K::measurePerimeter, K::measureAngle},
        {K::text, K::fillDate, K::fillCheckmark, K::fillCross, K::signature},
        {K::editText, K::editImage, K::eraseText, K::redact, K::password, K::text},
    }};
    return tools[int(tab)];
}

} // namespace davu
