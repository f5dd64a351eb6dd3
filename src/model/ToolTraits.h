#pragma once
// The facts about every editor tool in one table: its icon, label, header
// chip, the categories that list it, its inspector sections, the family of
// default styles it uses, the controller family that serves it, what
// activating it does and whether it measures. The tool row, the inspector,
// the defaults store and the activation all read this table, so adding a
// tool is one row here (plus its controller, made per family in
// editor/EditorToolFactory.cpp).
#include "model/EditorTool.h"
#include "model/MeasureScale.h"
#include "model/ToolDefaultsKey.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace davu {

// The editor's eight tool categories, in the order the tab bar shows them.
enum class EditorTab { annotate = 0, markup = 1, draw = 2, insert = 3, chart = 4, measure = 5, fillSign = 6, edit = 7 };

inline constexpr std::array<EditorTab, 8> allEditorTabs{EditorTab::annotate, EditorTab::markup, EditorTab::draw,
                                                        EditorTab::insert,   EditorTab::chart,  EditorTab::measure,
                                                        EditorTab::fillSign, EditorTab::edit};

// The controller family that serves a tool; the editor keeps one controller
// per family for its life.
enum class ToolSlot {
    select, multiSelect, pen, shape, text, eraser, stickyNote, markup, poly, redact, eraseText, link, fillStamp,
    measure, textEdit
};

// What activating a tool does besides making it current and installing its
// family's controller.
enum class ToolActivationStep {
    none,
    presentMeasureScale, // opens the scale sheet; the tool never becomes current
    openChartEditor,     // opens the chart flow; the tool never becomes current
    insertDate,          // places a date box, which activates the select tool
    showEraseTextHint,
};

// Where a category lists a tool: the tab and the tool's place among its tiles.
struct ToolTabPlace {
    EditorTab tab;
    int position;
};

// A catalog key and its English text.
struct ToolName {
    const char* key = nullptr;
    const char* english = nullptr;
};

struct ToolTraits {
    // The tool; rows of text markup and shapes are one per type, the stamp
    // row stands for every stamp asset.
    EditorTool tool;
    const char* iconID = "select";
    // The label; none for the markup, shape and stamp rows, which take the
    // name of their type or asset.
    ToolName name;
    // The inspector header chip's title when no annotation is the subject;
    // null hides the chip.
    const QString& (*chipTitle)() = nullptr;
    std::vector<ToolTabPlace> tabs;
    // The inspector cards the tool shows (their order decides nothing).
    std::vector<ToolOptionSection> sections;
    ToolDefaultsKey defaultsKey;
    // None for the tools that never become current (chart, measureScale).
    std::optional<ToolSlot> slot;
    // One-shot tools run a command instead of becoming the current tool.
    bool oneShot = false;
    // Activation leaves the selected annotation selected.
    bool keepsSelection = false;
    ToolActivationStep activation = ToolActivationStep::none;
    // The measurement the tool draws; none for the tools that do not measure.
    std::optional<MeasureKind> measures;
};

// Every row, select first.
const std::vector<ToolTraits>& allToolTraits();

// The row of a tool (kind, and the type for markup and shape tools).
const ToolTraits& toolTraits(const EditorTool& tool);

// The tools a category lists, in tile order.
const std::vector<EditorTool>& toolsOfTab(EditorTab tab);

} // namespace davu
