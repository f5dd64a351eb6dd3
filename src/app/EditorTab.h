#pragma once
// The editor's eight tool categories and the tools each lists.
#include "model/EditorTool.h"

#include <QString>
#include <array>
#include <vector>

namespace davu {

enum class EditorTab { annotate = 0, markup = 1, draw = 2, insert = 3, chart = 4, measure = 5, fillSign = 6, edit = 7 };

inline constexpr std::array<EditorTab, 8> allEditorTabs{EditorTab::annotate, EditorTab::markup, EditorTab::draw,
                                                        EditorTab::insert,   EditorTab::chart,  EditorTab::measure,
                                                        EditorTab::fillSign, EditorTab::edit};

const QString& editorTabTitle(EditorTab tab);
// The category's icon id ("cat-annotate" …).
QString editorTabIconID(EditorTab tab);
const std::vector<EditorTool>& editorTabTools(EditorTab tab);

} // namespace davu
