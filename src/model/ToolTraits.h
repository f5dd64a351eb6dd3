#pragma once
// The facts about every editor tool in one table: its icon, label, header
// chip, the categories that list it, its inspector sections, the family of
// default styles it uses, the controller family that serves it and how that
// controller is set up for it, what choosing and activating it does, what it
// puts on the page and whether it measures. The tool row, the menus, the
// inspector, the defaults store, the controller factory and the activation
// all read this table, so adding a tool of an existing family, or a one-shot
// tool that runs an existing command, is one row here.
#include "model/CommandId.h"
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

// What choosing a one-shot tool runs instead of making it the current tool.
enum class ToolOneShot {
    none,            // an ordinary tool: choosing it makes it current
    activate,        // its activation step does the work (chart, scale, date)
    insertPicture,   // picks a picture and places it
    pickAsset,       // the stamp or sticker picker, as the row's insert says
    signatureSheet,  // the signature sheet, then the signature is placed
    voiceRecorder,   // records a voice note and places it
    attachFile,      // picks a file and attaches it
    command,         // runs the command the row names, as its menu item would
};

// How the family's shared controller is set for this tool before it is
// installed (the measurement tools say so by what they measure).
enum class ToolSetup {
    none,
    closedPath, // poly family: a polygon
    openPath,   // poly family: a polyline
    editText,   // page-edit family: text blocks
    editImage,  // page-edit family: images only
    checkStamp, // fill stamp family: the check mark
    crossStamp, // fill stamp family: the cross
};

// What a tool puts on the page from outside it, and so the frame rule its
// insert lands by.
enum class InsertKind { picture, attachment, voiceNote, stamp, sticker, signature, date };

// Where a category lists a tool: the tab and the tool's place among its tiles.
struct ToolTabPlace {
    EditorTab tab;
    int position;
};

struct ToolTraits {
    // The tool; rows of text markup and shapes are one per type, the stamp
    // row stands for every stamp asset.
    EditorTool tool;
    const char* iconID = "select";
    // The label from the string catalog; none for the markup, shape and stamp
    // rows, which take the name of their type or asset.
    const QString& (*name)() = nullptr;
    // The inspector header chip's title when no annotation is the subject;
    // null hides the chip.
    const QString& (*chipTitle)() = nullptr;
    std::vector<ToolTabPlace> tabs;
    // The inspector cards the tool shows (their order decides nothing).
    std::vector<ToolOptionSection> sections;
    ToolDefaultsKey defaultsKey;
    // None for the tools that never become current (chart, measureScale).
    std::optional<ToolSlot> slot;
    ToolSetup setup = ToolSetup::none;
    // One-shot tools run a command instead of becoming the current tool.
    ToolOneShot oneShot = ToolOneShot::none;
    // The command a one-shot tool runs (ToolOneShot::command).
    std::optional<CommandId> command;
    // Choosing it opens a sheet or panel first, so its menu item ends in "…".
    bool opensFirst = false;
    // What it places on the page; none for the tools that draw.
    std::optional<InsertKind> inserts;
    // Activation leaves the selected annotation selected.
    bool keepsSelection = false;
    ToolActivationStep activation = ToolActivationStep::none;
    // The measurement the tool draws; none for the tools that do not measure.
    std::optional<MeasureKind> measures;

    bool isOneShot() const { return oneShot != ToolOneShot::none; }
};

// Every row, select first.
const std::vector<ToolTraits>& allToolTraits();

// The row of a tool (kind, and the type for markup and shape tools).
const ToolTraits& toolTraits(const EditorTool& tool);

// The tools a category lists, in tile order.
const std::vector<EditorTool>& toolsOfTab(EditorTab tab);

} // namespace davu
