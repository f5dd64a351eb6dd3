/*
 * Checks the table that holds one row of facts for each tool: icon, defaults key, slot, tabs,
 * activation, one-shot run, what it places and its set-up. A helper builds the full list of tools,
 * and the tests hold that list and tables of expected values against the rows. Plain kinds are
 * listed from the enumeration itself, so a new one is tested without touching the helper, while
 * new markup and shape types must be added there by hand. Some tests also compare the facts of a
 * row with one another, so that they cannot drift apart.
 */
#include "model/ToolTraits.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace davu;

namespace {

using TK = EditorTool::Kind;
using DefaultsKind = ToolDefaultsKey::Kind;

// Every tool the editor knows: each kind, with each markup and shape type,
// and one stamp.
std::vector<EditorTool> everyTool()
{
    std::vector<EditorTool> tools;
    // Counts through the kinds as numbers, which requires the enumerators to run from 0 without
    // gaps and count to stand last.
    for (int k = 0; k < int(TK::count); ++k) {
        switch (TK(k)) {
        case TK::textMarkup:
            // This list does not grow with the enumeration. If a new markup type has a row in the
            // table but is missing here, the size comparison in EveryToolHasExactlyOneRow fails.
            for (const TextMarkupType t : {TextMarkupType::highlight, TextMarkupType::underline,
                                           TextMarkupType::strikethrough, TextMarkupType::squiggly})
                tools.push_back(EditorTool::textMarkup(t));
            break;
        case TK::shape:
            for (const ShapeType t : {ShapeType::rectangle, ShapeType::circle, ShapeType::line, ShapeType::arrow,
                                      ShapeType::cloud, ShapeType::callout})
                tools.push_back(EditorTool::shape(t));
            break;
        // One stamp can stand for all of them, because rowIsFor does not look at the asset.
        case TK::stamp: tools.push_back(EditorTool::stamp(QStringLiteral("approved_label"))); break;
        default: tools.emplace_back(TK(k)); break;
        }
    }
    return tools;
}

// Decides whether a row belongs to a tool. The payload counts only for markup and shape tools,
// where each type has its own row; for the other kinds the kind alone settles it, so leftover
// payload values make no difference.
bool rowIsFor(const ToolTraits& row, const EditorTool& tool)
{
    if (row.tool.kind != tool.kind)
        return false;
    if (tool.kind == TK::textMarkup)
        return row.tool.markupType == tool.markupType;
    if (tool.kind == TK::shape)
        return row.tool.shapeType == tool.shapeType;
    return true;
}

} // namespace

// Holds the table and the list of tools to a one-to-one match. Each tool must find one row, and
// the equal sizes then leave no room for a row that belongs to no tool.
TEST(ToolTraits, EveryToolHasExactlyOneRow)
{
    const auto tools = everyTool();
    for (const EditorTool& tool : tools) {
        SCOPED_TRACE(int(tool.kind));
        const auto& rows = allToolTraits();
        // Counting catches a doubled row as well as a missing one; a lookup alone would return one
        // of the two and hide the other.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const ToolTraits& r) { return rowIsFor(r, tool); }), 1);
        // The lookup must land on the tool's own row, so a shape tool that received the row of
        // another shape fails here.
        EXPECT_TRUE(rowIsFor(toolTraits(tool), tool));
    }
    // No row stands for a tool outside the list above.
    EXPECT_EQ(allToolTraits().size(), tools.size());
    // Pins select to the front of the table. The checks above do not depend on row order, so they
    // would not notice a reordering.
    EXPECT_EQ(allToolTraits().front().tool.kind, TK::select);
    // A stamp's row does not depend on its asset.
    EXPECT_EQ(&toolTraits(EditorTool::stamp(QStringLiteral("x"))), &toolTraits(EditorTool::stamp({})));
}

// Icons, defaults keys, families and one-shot flags as the per-fact switches gave them.
TEST(ToolTraits, FactsOfEveryToolAsBefore)
{
    struct Case {
        EditorTool tool;
        const char* icon;
        ToolDefaultsKey defaultsKey;
        // Empty for the chart and measureScale tools, which belong to no family.
        std::optional<ToolSlot> slot;
        bool oneShot;
    };
    using Slot = ToolSlot;
    const auto markup = [](TextMarkupType t) { return EditorTool::textMarkup(t); };
    const auto shape = [](ShapeType t) { return EditorTool::shape(t); };
    // The order of these rows does not matter, since each is looked up by its tool. The facts are
    // independent of one another: eraser and eraseText share an icon but not a slot, and fillDate
    // has the defaults key of free text yet sits in the select slot.
    const Case cases[] = {
        {markup(TextMarkupType::highlight), "highlight", ToolDefaultsKey::textMarkup(TextMarkupType::highlight),
         Slot::markup, false},
        {markup(TextMarkupType::underline), "underline", ToolDefaultsKey::textMarkup(TextMarkupType::underline),
         Slot::markup, false},
        {markup(TextMarkupType::strikethrough), "strikethrough",
         ToolDefaultsKey::textMarkup(TextMarkupType::strikethrough), Slot::markup, false},
        {markup(TextMarkupType::squiggly), "squiggly", ToolDefaultsKey::textMarkup(TextMarkupType::squiggly),
         Slot::markup, false},
        {shape(ShapeType::rectangle), "rectangle", ToolDefaultsKey::shape(ShapeType::rectangle), Slot::shape, false},
        {shape(ShapeType::circle), "circle", ToolDefaultsKey::shape(ShapeType::circle), Slot::shape, false},
        {shape(ShapeType::line), "line", ToolDefaultsKey::shape(ShapeType::line), Slot::shape, false},
        {shape(ShapeType::arrow), "arrow", ToolDefaultsKey::shape(ShapeType::arrow), Slot::shape, false},
        {shape(ShapeType::cloud), "cloud", ToolDefaultsKey::shape(ShapeType::cloud), Slot::shape, false},
        {shape(ShapeType::callout), "callout", ToolDefaultsKey::shape(ShapeType::callout), Slot::shape, false},
        {EditorTool::stamp(QStringLiteral("approved_label")), "stamp", DefaultsKind::stamp, Slot::select, false},
        {TK::select, "select", DefaultsKind::generic, Slot::select, false},
        {TK::multiSelect, "multi-select", DefaultsKind::generic, Slot::multiSelect, false},
        {TK::pen, "pen", DefaultsKind::pen, Slot::pen, false},
        {TK::highlighter, "highlighter", DefaultsKind::highlighter, Slot::pen, false},
        {TK::marker, "brush", DefaultsKind::marker, Slot::pen, false},
        {TK::eraser, "eraser", DefaultsKind::generic, Slot::eraser, false},
        {TK::stickyNote, "note", DefaultsKind::stickyNote, Slot::stickyNote, false},
        {TK::polygon, "polygon", DefaultsKind::polygon, Slot::poly, false},
        {TK::polyline, "polyline", DefaultsKind::polyline, Slot::poly, false},
        {TK::text, "text", DefaultsKind::freeText, Slot::text, false},
        {TK::image, "image", DefaultsKind::image, Slot::select, true},
        {TK::stampPicker, "stamp", DefaultsKind::stamp, Slot::select, true},
        {TK::sticker, "sticker", DefaultsKind::sticker, Slot::select, true},
        {TK::signature, "signature", DefaultsKind::signature, Slot::select, true},
        {TK::link, "link", DefaultsKind::link, Slot::link, false},
        {TK::audio, "voice", DefaultsKind::audio, Slot::select, true},
        {TK::fileAttach, "attach", DefaultsKind::fileAttach, Slot::select, true},
        {TK::editText, "edit-text", DefaultsKind::generic, Slot::textEdit, false},
        {TK::editImage, "image", DefaultsKind::generic, Slot::textEdit, false},
        {TK::eraseText, "eraser", DefaultsKind::eraseText, Slot::eraseText, false},
        {TK::redact, "redact", DefaultsKind::redact, Slot::redact, false},
        {TK::password, "password", DefaultsKind::generic, Slot::select, true},
        {TK::chart, "chart", DefaultsKind::generic, std::nullopt, true},
        {TK::measureScale, "measure-scale", DefaultsKind::generic, std::nullopt, true},
        {TK::measureDistance, "measure-distance", ToolDefaultsKey::measure(MeasureKind::distance), Slot::measure,
         false},
        {TK::measurePerimeter, "measure-perimeter", ToolDefaultsKey::measure(MeasureKind::perimeter), Slot::measure,
         false},
        {TK::measureArea, "measure-area", ToolDefaultsKey::measure(MeasureKind::area), Slot::measure, false},
        {TK::measureAngle, "measure-angle", ToolDefaultsKey::measure(MeasureKind::angle), Slot::measure, false},
        {TK::fillText, "fill-text", DefaultsKind::freeText, Slot::text, false},
        {TK::fillDate, "date", DefaultsKind::freeText, Slot::select, true},
        {TK::fillCheckmark, "checkmark", DefaultsKind::stamp, Slot::fillStamp, false},
        {TK::fillCross, "cross", DefaultsKind::stamp, Slot::fillStamp, false},
    };
    // A tool added to the enumeration without a row here stops the test. Only the number is
    // compared, so a tool listed twice in place of another would pass this check.
    ASSERT_EQ(std::size(cases), everyTool().size());
    for (const Case& c : cases) {
        // Some icons serve two tools, such as "image" for image and editImage, so the trace may
        // leave two rows to look at.
        SCOPED_TRACE(c.icon);
        const ToolTraits& row = toolTraits(c.tool);
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(row.iconID, c.icon);
        EXPECT_TRUE(row.defaultsKey == c.defaultsKey);
        // The key can be reached through the row or by building it from the tool. Both are held to
        // the same expected value, so the two routes must agree.
        EXPECT_TRUE(ToolDefaultsKey(c.tool) == c.defaultsKey);
        EXPECT_EQ(row.slot, c.slot);
        EXPECT_EQ(row.isOneShot(), c.oneShot);
    }
}

TEST(ToolTraits, TabsListTheirToolsAsBefore)
{
    const auto markup = [](TextMarkupType t) { return EditorTool::textMarkup(t); };
    const auto shape = [](ShapeType t) { return EditorTool::shape(t); };
    // The lists are compared as vectors, so the order within a tab counts as well as its contents.
    // A tool may stand on several tabs: text is on insert, fillSign and edit. The measure tab puts
    // area before perimeter, unlike the table of facts above.
    const std::pair<EditorTab, std::vector<EditorTool>> cases[] = {
        {EditorTab::annotate, {TK::pen, TK::highlighter, TK::marker, TK::eraser, TK::stickyNote}},
        {EditorTab::markup,
         {markup(TextMarkupType::highlight), markup(TextMarkupType::underline), markup(TextMarkupType::strikethrough),
          markup(TextMarkupType::squiggly)}},
        {EditorTab::draw,
         {shape(ShapeType::rectangle), shape(ShapeType::circle), shape(ShapeType::line), shape(ShapeType::arrow),
          shape(ShapeType::cloud), shape(ShapeType::callout), TK::polygon, TK::polyline}},
        {EditorTab::insert,
         {TK::text, TK::image, TK::link, TK::stickyNote, TK::audio, TK::fileAttach, TK::signature, TK::stampPicker,
          TK::sticker}},
        {EditorTab::chart, {TK::chart}},
        {EditorTab::measure, {TK::measureScale, TK::measureDistance, TK::measureArea, TK::measurePerimeter, TK::measureAngle}},
        {EditorTab::fillSign, {TK::text, TK::fillDate, TK::fillCheckmark, TK::fillCross, TK::signature}},
        {EditorTab::edit, {TK::editText, TK::editImage, TK::eraseText, TK::redact, TK::password, TK::text}},
    };
    for (const auto& [tab, tools] : cases)
        EXPECT_EQ(toolsOfTab(tab), tools) << int(tab);
    // Positions within a tab are distinct, so the order never rests on the table's order.
    for (const EditorTab tab : allEditorTabs) {
        // Starts afresh for each tab, since the same position on two different tabs is no clash.
        std::vector<int> positions;
        for (const ToolTraits& row : allToolTraits())
            for (const ToolTabPlace& place : row.tabs)
                if (place.tab == tab)
                    positions.push_back(place.position);
        // adjacent_find sees only neighbours, so equal positions have to be brought together
        // first: 2, 0, 2 would pass unsorted, while 0, 2, 2 is caught.
        std::sort(positions.begin(), positions.end());
        EXPECT_EQ(std::adjacent_find(positions.begin(), positions.end()), positions.end()) << int(tab);
    }
}

// The measurement tools are the same four whichever fact is asked.
TEST(ToolTraits, MeasureToolsAgreeInEveryFact)
{
    // Written out by kind, so that the expected answer does not come from one of the facts being
    // tested.
    const TK measuring[] = {TK::measureDistance, TK::measurePerimeter, TK::measureArea, TK::measureAngle};
    for (const EditorTool& tool : everyTool()) {
        SCOPED_TRACE(int(tool.kind));
        const ToolTraits& row = toolTraits(tool);
        const bool measures = std::find(std::begin(measuring), std::end(measuring), tool.kind) != std::end(measuring);
        // Comparing two booleans checks both directions: a measuring tool that lacks the fact
        // fails, and so does any other tool that has it. The slot and the defaults key are treated
        // the same way below.
        EXPECT_EQ(row.measures.has_value(), measures);
        EXPECT_EQ(row.slot == ToolSlot::measure, measures);
        const ToolDefaultsKey key(tool);
        EXPECT_EQ(key.kind == DefaultsKind::measure, measures);
        if (measures) {
            EXPECT_EQ(key.measureKind, *row.measures);
            // A single place on the measure tab is enough, as a tool may stand elsewhere too. The
            // reverse is not required, because measureScale is on that tab without being a
            // measuring tool.
            EXPECT_TRUE(std::any_of(row.tabs.begin(), row.tabs.end(),
                                    [](const ToolTabPlace& p) { return p.tab == EditorTab::measure; }));
        }
        // Only a measuring tool offers the scale card.
        const auto sections = tool.optionSections();
        // Checked in one direction only: a measuring tool without the card would pass here.
        if (std::find(sections.begin(), sections.end(), ToolOptionSection::measureScale) != sections.end())
            EXPECT_TRUE(measures);
    }
}

// What activation does, as the activation's own tests of the kind gave it.
TEST(ToolTraits, ActivationAsBefore)
{
    using Step = ToolActivationStep;
    // Lists just the kinds whose activation does something. Any other kind is expected to have
    // Step::none, so a tool that gains an activation step needs an entry here too.
    const std::pair<TK, Step> steps[] = {{TK::measureScale, Step::presentMeasureScale},
                                         {TK::chart, Step::openChartEditor},
                                         {TK::fillDate, Step::insertDate},
                                         {TK::eraseText, Step::showEraseTextHint}};
    for (const EditorTool& tool : everyTool()) {
        SCOPED_TRACE(int(tool.kind));
        const ToolTraits& row = toolTraits(tool);
        // Stays at none unless a pair matches the kind; for eraseText it becomes
        // showEraseTextHint.
        Step expected = Step::none;
        for (const auto& [kind, step] : steps)
            if (kind == tool.kind)
                expected = step;
        EXPECT_EQ(row.activation, expected);
        // The select family keeps the selection, except the date box, which places a new one.
        EXPECT_EQ(row.keepsSelection, row.slot == ToolSlot::select && tool.kind != TK::fillDate);
        // Only the two commands that never become current have no family.
        EXPECT_EQ(!row.slot, expected == Step::presentMeasureScale || expected == Step::openChartEditor);
    }
}

// What choosing each tool runs, whether its menu item opens something first,
// what it places and how its family's controller is set for it; every tool
// outside the table runs nothing, opens nothing first, places nothing and
// needs no set-up.
TEST(ToolTraits, CommandsPlacementsAndSetUpOfEveryTool)
{
    using Run = ToolOneShot;
    struct Case {
        TK kind;
        Run run;
        bool opensFirst;
        std::optional<InsertKind> inserts;
        ToolSetup setup;
    };
    // The columns vary independently. The chart tool opens something first but places nothing,
    // while fillDate places a date without opening anything first. Tools with a set-up run no
    // command of their own, and tools that run something need no set-up.
    const Case cases[] = {
        {TK::image, Run::insertPicture, true, InsertKind::picture, ToolSetup::none},
        {TK::stampPicker, Run::pickAsset, true, InsertKind::stamp, ToolSetup::none},
        {TK::sticker, Run::pickAsset, true, InsertKind::sticker, ToolSetup::none},
        {TK::signature, Run::signatureSheet, true, InsertKind::signature, ToolSetup::none},
        {TK::audio, Run::voiceRecorder, true, InsertKind::voiceNote, ToolSetup::none},
        {TK::fileAttach, Run::attachFile, true, InsertKind::attachment, ToolSetup::none},
        {TK::password, Run::command, true, std::nullopt, ToolSetup::none},
        {TK::chart, Run::activate, true, std::nullopt, ToolSetup::none},
        {TK::measureScale, Run::activate, true, std::nullopt, ToolSetup::none},
        {TK::fillDate, Run::activate, false, InsertKind::date, ToolSetup::none},
        {TK::polygon, Run::none, false, std::nullopt, ToolSetup::closedPath},
        {TK::polyline, Run::none, false, std::nullopt, ToolSetup::openPath},
        {TK::editText, Run::none, false, std::nullopt, ToolSetup::editText},
        {TK::editImage, Run::none, false, std::nullopt, ToolSetup::editImage},
        {TK::fillCheckmark, Run::none, false, std::nullopt, ToolSetup::checkStamp},
        {TK::fillCross, Run::none, false, std::nullopt, ToolSetup::crossStamp},
    };
    for (const EditorTool& tool : everyTool()) {
        SCOPED_TRACE(int(tool.kind));
        // The kind alone is enough for the search, because no markup or shape tool is in the table
        // and all their types share the default expectation.
        const auto it = std::find_if(std::begin(cases), std::end(cases),
                                     [&](const Case& c) { return c.kind == tool.kind; });
        // A tool without a row gets a complete default, so the same checks run for every tool and
        // a fact set by mistake on, say, the pen is caught.
        const Case expected =
            it != std::end(cases) ? *it : Case{tool.kind, Run::none, false, std::nullopt, ToolSetup::none};
        const ToolTraits& row = toolTraits(tool);
        EXPECT_EQ(row.oneShot, expected.run);
        EXPECT_EQ(row.opensFirst, expected.opensFirst);
        EXPECT_EQ(row.inserts, expected.inserts);
        EXPECT_EQ(row.setup, expected.setup);
        // A tool that runs a command names it; the password tool runs the
        // File menu's Password command.
        EXPECT_EQ(row.command.has_value(), row.oneShot == Run::command);
        if (tool.kind == TK::password) {
            EXPECT_EQ(row.command, CommandId::password);
        }
        // The picker tells stamps from stickers by what the tool inserts.
        if (row.oneShot == Run::pickAsset) {
            EXPECT_TRUE(row.inserts == InsertKind::stamp || row.inserts == InsertKind::sticker);
        }
        // A set-up belongs to the family that serves the tool.
        if (row.setup != ToolSetup::none) {
            // Paths go with poly, text and image editing with textEdit, and the check and cross
            // marks with fillStamp. A tool in one of these families that lacks its set-up is
            // caught by the table comparison above, not here.
            EXPECT_TRUE(row.slot == ToolSlot::poly || row.slot == ToolSlot::textEdit
                        || row.slot == ToolSlot::fillStamp);
        }
    }
}
