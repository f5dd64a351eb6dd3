/*
 * Maps a tool category to its title, its icon id and its tools; the list of tools is passed on
 * from toolsOfTab unchanged.
 */
#include "editor/EditorTab.h"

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
    // Reached only by a value outside the enum's named cases.
    return Strings::categoryAnnotate();
}

QString editorTabIconID(EditorTab tab)
{
    static const char* const ids[] = {"cat-annotate", "cat-markup",  "cat-draw",     "cat-insert",
                                      "cat-chart",    "cat-measure", "cat-fillsign", "cat-edit"};
    // Indexed by the enum's number, so the ids must stay in the enum's order, and a new category
    // needs an entry here.
    return QString::fromLatin1(ids[int(tab)]);
}

const std::vector<EditorTool>& editorTabTools(EditorTab tab) { return toolsOfTab(tab); }

} // namespace davu
