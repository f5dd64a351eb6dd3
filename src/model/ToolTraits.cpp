/*
 * Builds one table of tool rows on first use and answers questions about tools from it. A lookup
 * by tool scans for the first row with the same kind, and the same type for markup and shape
 * tools, and falls back to the front row. The lists per tab are derived from the places named in
 * those rows and cached as well, so a change to a row reaches both. Callers get references to
 * static data that is not modified after it is built, so they may keep them.
 */
#include "model/ToolTraits.h"

#include "strings/Strings.h"

#include <algorithm>

namespace davu {

namespace {

using K = EditorTool::Kind;
using S = ToolOptionSection;
using T = EditorTab;
using DK = ToolDefaultsKey::Kind;
using Step = ToolActivationStep;
using OneShot = ToolOneShot;
using Setup = ToolSetup;
using Sections = std::vector<ToolOptionSection>;

// Designated initializers must follow the field order of ToolTraits, and a field left out keeps
// its default there: eraser names no defaultsKey, so it uses the generic family. Labels are
// function pointers, so the text is fetched when a reader calls them, not while the table is
// built. Keys are made here from a kind or a type. Making one from an EditorTool would call
// toolTraits and re-enter the table's own initialization.
std::vector<ToolTraits> makeTable()
{
    // These lists are copied into the rows that name them, so an edit here changes several tools
    // at once. This one serves pen, highlighter and marker.
    const Sections stroke{S::color, S::thickness, S::opacity};
    // For rectangle and circle, the only rows that offer a hatch pattern.
    const Sections boxed{S::color, S::thickness, S::borderStyle, S::hatchPattern, S::fillColor, S::opacity};
    // For line and arrow, the only rows with arrow ends; they offer no fill.
    const Sections lined{S::color, S::thickness, S::borderStyle, S::arrowEnd, S::opacity};
    // For cloud, callout and polygon: the boxed list without the hatch. The polyline row spells
    // out its own list, which is this one without the fill.
    const Sections outlined{S::color, S::thickness, S::borderStyle, S::fillColor, S::opacity};
    // For text and fillText. Both rows also name the freeText family, so the two tools show the
    // same cards and share one record of defaults.
    const Sections textBox{S::textColor, S::color,      S::borderStyle,   S::fillColor, S::fontName,
                           S::fontSize,  S::fontWeight, S::textAlignment, S::opacity};
    // For distance and perimeter. The area row has these and a fill; the angle row has these
    // without the scale.
    const Sections measureLine{S::color, S::thickness, S::borderStyle, S::measureScale, S::fontSize, S::opacity};
    // For the four markup types, link and audio. The stickyNote and fileAttach rows add a card of
    // their own to this pair.
    const Sections colorOpacity{S::color, S::opacity};

    // The select row must stay first, because toolTraits returns the front row when nothing
    // matches. Each kind needs one row, or one per type for markup and shapes, since a lookup
    // stops at the first match. Rows without tabs, such as fillText and stamp, can be looked up
    // but appear in no tab list. A tool may have several places: text is at 0 in insert and
    // fillSign and at 5 in edit. The chart and measureScale rows leave slot empty, so a reader has
    // to test it before use.
    return {
        {.tool = K::select, .iconID = "select", .name = &Strings::toolSelect, .slot = ToolSlot::select,
         .keepsSelection = true},
        {.tool = K::multiSelect, .iconID = "multi-select", .name = &Strings::toolMultiSelect,
         .slot = ToolSlot::multiSelect},
        {.tool = K::pen, .iconID = "pen", .name = &Strings::toolPen, .chipTitle = &Strings::annoInk,
         .tabs = {{T::annotate, 0}}, .sections = stroke, .defaultsKey = DK::pen, .slot = ToolSlot::pen},
        {.tool = K::highlighter, .iconID = "highlighter", .name = &Strings::toolHighlighter,
         .chipTitle = &Strings::toolHighlighter, .tabs = {{T::annotate, 1}}, .sections = stroke,
         .defaultsKey = DK::highlighter, .slot = ToolSlot::pen},
        {.tool = K::marker, .iconID = "brush", .name = &Strings::toolMarker, .chipTitle = &Strings::toolMarker,
         .tabs = {{T::annotate, 2}}, .sections = stroke, .defaultsKey = DK::marker, .slot = ToolSlot::pen},
        {.tool = K::eraser, .iconID = "eraser", .name = &Strings::toolEraser, .tabs = {{T::annotate, 3}},
         .slot = ToolSlot::eraser},
        {.tool = K::stickyNote, .iconID = "note", .name = &Strings::toolNote, .chipTitle = &Strings::toolNote,
         .tabs = {{T::annotate, 4}, {T::insert, 3}}, .sections = {S::noteIcon, S::color, S::opacity},
         .defaultsKey = DK::stickyNote, .slot = ToolSlot::stickyNote},

        {.tool = EditorTool::textMarkup(TextMarkupType::highlight), .iconID = "highlight",
         .chipTitle = &Strings::markupHighlight, .tabs = {{T::markup, 0}}, .sections = colorOpacity,
         .defaultsKey = ToolDefaultsKey::textMarkup(TextMarkupType::highlight), .slot = ToolSlot::markup},
        {.tool = EditorTool::textMarkup(TextMarkupType::underline), .iconID = "underline",
         .chipTitle = &Strings::markupUnderline, .tabs = {{T::markup, 1}}, .sections = colorOpacity,
         .defaultsKey = ToolDefaultsKey::textMarkup(TextMarkupType::underline), .slot = ToolSlot::markup},
        {.tool = EditorTool::textMarkup(TextMarkupType::strikethrough), .iconID = "strikethrough",
         .chipTitle = &Strings::markupStrikethrough, .tabs = {{T::markup, 2}}, .sections = colorOpacity,
         .defaultsKey = ToolDefaultsKey::textMarkup(TextMarkupType::strikethrough), .slot = ToolSlot::markup},
        {.tool = EditorTool::textMarkup(TextMarkupType::squiggly), .iconID = "squiggly",
         .chipTitle = &Strings::markupSquiggly, .tabs = {{T::markup, 3}}, .sections = colorOpacity,
         .defaultsKey = ToolDefaultsKey::textMarkup(TextMarkupType::squiggly), .slot = ToolSlot::markup},

        {.tool = EditorTool::shape(ShapeType::rectangle), .iconID = "rectangle",
         .chipTitle = &Strings::shapeRectangle,
         .tabs = {{T::draw, 0}}, .sections = boxed, .defaultsKey = ToolDefaultsKey::shape(ShapeType::rectangle),
         .slot = ToolSlot::shape},
        {.tool = EditorTool::shape(ShapeType::circle), .iconID = "circle", .chipTitle = &Strings::shapeCircle,
         .tabs = {{T::draw, 1}}, .sections = boxed, .defaultsKey = ToolDefaultsKey::shape(ShapeType::circle),
         .slot = ToolSlot::shape},
        {.tool = EditorTool::shape(ShapeType::line), .iconID = "line", .chipTitle = &Strings::shapeLine,
         .tabs = {{T::draw, 2}}, .sections = lined, .defaultsKey = ToolDefaultsKey::shape(ShapeType::line),
         .slot = ToolSlot::shape},
        {.tool = EditorTool::shape(ShapeType::arrow), .iconID = "arrow", .chipTitle = &Strings::shapeArrow,
         .tabs = {{T::draw, 3}}, .sections = lined, .defaultsKey = ToolDefaultsKey::shape(ShapeType::arrow),
         .slot = ToolSlot::shape},
        {.tool = EditorTool::shape(ShapeType::cloud), .iconID = "cloud", .chipTitle = &Strings::shapeCloud,
         .tabs = {{T::draw, 4}}, .sections = outlined, .defaultsKey = ToolDefaultsKey::shape(ShapeType::cloud),
         .slot = ToolSlot::shape},
        {.tool = EditorTool::shape(ShapeType::callout), .iconID = "callout", .chipTitle = &Strings::shapeCallout,
         .tabs = {{T::draw, 5}}, .sections = outlined, .defaultsKey = ToolDefaultsKey::shape(ShapeType::callout),
         .slot = ToolSlot::shape},
        {.tool = K::polygon, .iconID = "polygon", .name = &Strings::toolPolygon,
         .chipTitle = &Strings::shapePolyClosed, .tabs = {{T::draw, 6}}, .sections = outlined,
         .defaultsKey = DK::polygon, .slot = ToolSlot::poly, .setup = Setup::closedPath},
        {.tool = K::polyline, .iconID = "polyline", .name = &Strings::toolPolyline,
         .chipTitle = &Strings::shapePolyOpen, .tabs = {{T::draw, 7}},
         .sections = {S::color, S::thickness, S::borderStyle, S::opacity}, .defaultsKey = DK::polyline,
         .slot = ToolSlot::poly, .setup = Setup::openPath},

        {.tool = K::text, .iconID = "text", .name = &Strings::toolText, .chipTitle = &Strings::toolText,
         .tabs = {{T::insert, 0}, {T::fillSign, 0}, {T::edit, 5}}, .sections = textBox, .defaultsKey = DK::freeText,
         .slot = ToolSlot::text},
        {.tool = K::image, .iconID = "image", .name = &Strings::toolImage, .tabs = {{T::insert, 1}},
         .defaultsKey = DK::image, .slot = ToolSlot::select, .oneShot = OneShot::insertPicture, .opensFirst = true,
         .inserts = InsertKind::picture, .keepsSelection = true},
        {.tool = K::link, .iconID = "link", .name = &Strings::toolLink, .chipTitle = &Strings::toolLink,
         .tabs = {{T::insert, 2}}, .sections = colorOpacity, .defaultsKey = DK::link, .slot = ToolSlot::link},
        {.tool = K::audio, .iconID = "voice", .name = &Strings::toolVoice, .chipTitle = &Strings::toolVoice,
         .tabs = {{T::insert, 4}}, .sections = colorOpacity, .defaultsKey = DK::audio, .slot = ToolSlot::select,
         .oneShot = OneShot::voiceRecorder, .opensFirst = true, .inserts = InsertKind::voiceNote,
         .keepsSelection = true},
        {.tool = K::fileAttach, .iconID = "attach", .name = &Strings::toolAttach,
         .chipTitle = &Strings::toolAttach, .tabs = {{T::insert, 5}}, .sections = {S::fileOpen, S::color, S::opacity},
         .defaultsKey = DK::fileAttach, .slot = ToolSlot::select, .oneShot = OneShot::attachFile,
         .opensFirst = true, .inserts = InsertKind::attachment, .keepsSelection = true},
        {.tool = K::signature, .iconID = "signature", .name = &Strings::toolSignature,
         .chipTitle = &Strings::toolSignature, .tabs = {{T::insert, 6}, {T::fillSign, 4}},
         .defaultsKey = DK::signature, .slot = ToolSlot::select, .oneShot = OneShot::signatureSheet,
         .opensFirst = true, .inserts = InsertKind::signature, .keepsSelection = true},
        {.tool = K::stampPicker, .iconID = "stamp", .name = &Strings::toolStamp, .tabs = {{T::insert, 7}},
         .defaultsKey = DK::stamp, .slot = ToolSlot::select, .oneShot = OneShot::pickAsset, .opensFirst = true,
         .inserts = InsertKind::stamp, .keepsSelection = true},
        {.tool = K::sticker, .iconID = "sticker", .name = &Strings::toolSticker, .tabs = {{T::insert, 8}},
         .defaultsKey = DK::sticker, .slot = ToolSlot::select, .oneShot = OneShot::pickAsset, .opensFirst = true,
         .inserts = InsertKind::sticker, .keepsSelection = true},
        {.tool = EditorTool::stamp({}), .iconID = "stamp", .sections = {S::opacity}, .defaultsKey = DK::stamp,
         .slot = ToolSlot::select, .keepsSelection = true},

        {.tool = K::chart, .iconID = "chart", .name = &Strings::toolChart, .tabs = {{T::chart, 0}},
         .oneShot = OneShot::activate, .opensFirst = true, .activation = Step::openChartEditor},

        {.tool = K::measureScale, .iconID = "measure-scale", .name = &Strings::toolMeasureScale,
         .tabs = {{T::measure, 0}}, .oneShot = OneShot::activate, .opensFirst = true,
         .activation = Step::presentMeasureScale},
        {.tool = K::measureDistance, .iconID = "measure-distance", .name = &Strings::toolMeasureDistance,
         .chipTitle = &Strings::toolMeasureDistance, .tabs = {{T::measure, 1}}, .sections = measureLine,
         .defaultsKey = ToolDefaultsKey::measure(MeasureKind::distance), .slot = ToolSlot::measure,
         .measures = MeasureKind::distance},
        {.tool = K::measureArea, .iconID = "measure-area", .name = &Strings::toolMeasureArea,
         .chipTitle = &Strings::toolMeasureArea, .tabs = {{T::measure, 2}},
         .sections = {S::color, S::thickness, S::borderStyle, S::fillColor, S::measureScale, S::fontSize, S::opacity},
         .defaultsKey = ToolDefaultsKey::measure(MeasureKind::area), .slot = ToolSlot::measure,
         .measures = MeasureKind::area},
        {.tool = K::measurePerimeter, .iconID = "measure-perimeter", .name = &Strings::toolMeasurePerimeter,
         .chipTitle = &Strings::toolMeasurePerimeter, .tabs = {{T::measure, 3}}, .sections = measureLine,
         .defaultsKey = ToolDefaultsKey::measure(MeasureKind::perimeter), .slot = ToolSlot::measure,
         .measures = MeasureKind::perimeter},
        {.tool = K::measureAngle, .iconID = "measure-angle", .name = &Strings::toolMeasureAngle,
         .chipTitle = &Strings::toolMeasureAngle, .tabs = {{T::measure, 4}},
         .sections = {S::color, S::thickness, S::borderStyle, S::fontSize, S::opacity},
         .defaultsKey = ToolDefaultsKey::measure(MeasureKind::angle), .slot = ToolSlot::measure,
         .measures = MeasureKind::angle},

        {.tool = K::fillText, .iconID = "fill-text", .name = &Strings::toolText, .chipTitle = &Strings::toolText,
         .sections = textBox, .defaultsKey = DK::freeText, .slot = ToolSlot::text},
        {.tool = K::fillDate, .iconID = "date", .name = &Strings::toolDate, .tabs = {{T::fillSign, 1}},
         .defaultsKey = DK::freeText, .slot = ToolSlot::select, .oneShot = OneShot::activate,
         .inserts = InsertKind::date, .activation = Step::insertDate},
        {.tool = K::fillCheckmark, .iconID = "checkmark", .name = &Strings::toolCheckmark,
         .chipTitle = &Strings::toolCheckmark, .tabs = {{T::fillSign, 2}}, .sections = {S::opacity},
         .defaultsKey = DK::stamp, .slot = ToolSlot::fillStamp, .setup = Setup::checkStamp},
        {.tool = K::fillCross, .iconID = "cross", .name = &Strings::toolCross, .chipTitle = &Strings::toolCross,
         .tabs = {{T::fillSign, 3}}, .sections = {S::opacity}, .defaultsKey = DK::stamp,
         .slot = ToolSlot::fillStamp, .setup = Setup::crossStamp},

        {.tool = K::editText, .iconID = "edit-text", .name = &Strings::toolEditText, .tabs = {{T::edit, 0}},
         .slot = ToolSlot::textEdit, .setup = Setup::editText},
        {.tool = K::editImage, .iconID = "image", .name = &Strings::toolEditImage,
         .chipTitle = &Strings::toolEditImage, .tabs = {{T::edit, 1}}, .slot = ToolSlot::textEdit,
         .setup = Setup::editImage},
        {.tool = K::eraseText, .iconID = "eraser", .name = &Strings::toolEraseText,
         .chipTitle = &Strings::toolEraseText, .tabs = {{T::edit, 2}}, .sections = {S::color},
         .defaultsKey = DK::eraseText, .slot = ToolSlot::eraseText, .activation = Step::showEraseTextHint},
        {.tool = K::redact, .iconID = "redact", .name = &Strings::toolRedact, .chipTitle = &Strings::toolRedact,
         .tabs = {{T::edit, 3}}, .sections = {S::color}, .defaultsKey = DK::redact, .slot = ToolSlot::redact},
        {.tool = K::password, .iconID = "password", .name = &Strings::toolPassword, .tabs = {{T::edit, 4}},
         .slot = ToolSlot::select, .oneShot = OneShot::command,
         .command = CommandId::password, .opensFirst = true, .keepsSelection = true},
    };
}

// A row stands for its kind; markup and shape rows only for their own type.
bool rowMatches(const EditorTool& row, const EditorTool& tool)
{
    // The kind decides first, so a leftover type field cannot cause a match: a pen tool does not
    // get the rectangle row, whatever its shapeType holds.
    if (row.kind != tool.kind)
        return false;
    // Markup and shapes have several rows of one kind. Without the type test an arrow tool would
    // get the rectangle row, the first shape in the table.
    switch (tool.kind) {
    case K::textMarkup: return row.markupType == tool.markupType;
    case K::shape: return row.shapeType == tool.shapeType;
    // Other payload is ignored, so the one stamp row, made with an empty asset, answers for a
    // stamp tool with any asset.
    default: return true;
    }
}

// Gathers the tools of one tab from the whole table and puts them in tile order. Only the order of
// the positions counts, so gaps between them do no harm, and a tab that no row names gives an
// empty list.
std::vector<EditorTool> listTab(EditorTab tab)
{
    // The position is kept beside the tool because it belongs to the place, not to the tool:
    // signature is at 6 in insert but at 4 in fillSign.
    std::vector<std::pair<int, EditorTool>> placed;
    // Every place of a row is tested, so a row naming the same tab twice would be listed twice.
    for (const ToolTraits& row : allToolTraits())
        for (const ToolTabPlace& place : row.tabs)
            if (place.tab == tab)
                placed.emplace_back(place.position, row.tool);
    // Table order is not tile order. For insert the rows arrive as stickyNote 3, text 0, image 1,
    // link 2, audio 4 and so on, and must come out as text, image, link, stickyNote, audio. The
    // sort is stable, so tools with equal positions keep their table order, and it compares
    // positions alone, so EditorTool needs no ordering.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<EditorTool> tools;
    // Moving is possible because placed holds copies; the tools in the shared table are left
    // untouched.
    for (auto& [position, tool] : placed)
        tools.push_back(std::move(tool));
    return tools;
}

} // namespace

// Building the table inside the function, not as a global, has it ready even when another static
// initializer asks for it first.
const std::vector<ToolTraits>& allToolTraits()
{
    // Initialized once, also when several threads make the first call together. Nothing that
    // makeTable runs may call this function.
    static const std::vector<ToolTraits> table = makeTable();
    return table;
}

// The result refers into the static table and is never a temporary. Its tool field is the row's
// own, not the argument: for a stamp the asset must be read from the tool passed in, as the row
// stands for all of them.
const ToolTraits& toolTraits(const EditorTool& tool)
{
    const auto& table = allToolTraits();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const ToolTraits& row) { return rowMatches(row.tool, tool); });
    // A tool without a row is treated as select: generic defaults, no inspector sections and the
    // selection kept. A caller that must tell this from a real match has to compare the kind of
    // the returned row.
    return it != table.end() ? *it : table.front();
}

// The tab must be one of the enumerators, because its value is used as an array index without a
// range check.
const std::vector<EditorTool>& toolsOfTab(EditorTab tab)
{
    // The first call for any tab builds the lists of all eight, and the table too if nothing has
    // asked for it yet. Later calls only index into the array.
    static const std::array<std::vector<EditorTool>, allEditorTabs.size()> lists = [] {
        std::array<std::vector<EditorTool>, allEditorTabs.size()> out;
        // Each list is stored under the enum value, not under the loop count, so fillSign goes to
        // index 6 wherever it stands in allEditorTabs. This needs the values to run from 0 without
        // gaps and each tab to be in that array, which also sets the size.
        for (const EditorTab t : allEditorTabs)
            out[size_t(t)] = listTab(t);
        return out;
    }();
    return lists[size_t(tab)];
}

} // namespace davu
