/*
 * Exercises an editor's tool state from outside: which tool is current, who receives annotation
 * taps, and which drawing defaults each family of tools reads and writes. The setters for defaults
 * act on the record of the current tool, so tests select a tool first and then read back through
 * currentToolDefaults or toolDefaultsForKey. Whole records are compared through describe, which
 * turns a record into a comparable value. The table tests for defaults build a new state for each
 * row, so a value written in one row cannot reach the next.
 */
#include "tools/state/EditorToolState.h"

#include "model/FreeTextAnnotation.h"
#include "model/ToolDefaultsKey.h"

#include "support/ToolDefaultsDescription.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace davu;

namespace {

using K = ToolDefaultsKey::Kind;
using T = EditorTool::Kind;

using test::describe;

// The list is built on the first call and then shared, so callers get a reference that stays valid
// for the whole run.
const std::vector<EditorTool>& allTools()
{
    static const std::vector<EditorTool> tools = [] {
        std::vector<EditorTool> v;
        for (auto m : {TextMarkupType::highlight, TextMarkupType::underline, TextMarkupType::strikethrough,
                       TextMarkupType::squiggly})
            v.push_back(EditorTool::textMarkup(m));
        for (auto s : {ShapeType::rectangle, ShapeType::circle, ShapeType::line, ShapeType::arrow, ShapeType::cloud,
                       ShapeType::callout})
            v.push_back(EditorTool::shape(s));
        v.push_back(EditorTool::stamp("Approved"));
        // Kinds without a value are made by casting each number from select up to, but not
        // including, count. A kind added in that range joins the tests by itself; one placed
        // before select is not reached here and needs its own line above, as markups, shapes and
        // stamps have.
        for (int k = int(T::select); k < int(T::count); ++k)
            v.push_back(EditorTool(T(k)));
        return v;
    }();
    return tools;
}


// The rows run in order on one state, so the expected markup and shape carry over. Choosing pen
// after underline and arrow must still report underline and arrow, because only a tool of the same
// sort replaces the remembered type.
TEST(EditorToolStateTest, ChoosingAToolReportsItEveryTimeAndKeepsTheLastMarkupAndShape)
{
    EditorToolState state;
    std::vector<EditorTool> reported;
    // The signal is delivered directly on this thread, so the tool is already in the list when
    // setCurrentTool returns and reported.back() can be read at once.
    QObject::connect(&state, &EditorToolState::toolChanged, &state,
                     [&](const EditorTool& tool) { reported.push_back(tool); });
    const struct {
        EditorTool tool;
        TextMarkupType markup;
        ShapeType shape;
    } steps[] = {
        {T::select, TextMarkupType::highlight, ShapeType::rectangle},
        {EditorTool::textMarkup(TextMarkupType::underline), TextMarkupType::underline, ShapeType::rectangle},
        {EditorTool::shape(ShapeType::arrow), TextMarkupType::underline, ShapeType::arrow},
        {T::pen, TextMarkupType::underline, ShapeType::arrow},
        {T::pen, TextMarkupType::underline, ShapeType::arrow}, // the same tool again is reported again
        {EditorTool::shape(ShapeType::cloud), TextMarkupType::underline, ShapeType::cloud},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.tool.kind));
        state.setCurrentTool(s.tool);
        EXPECT_TRUE(state.currentTool() == s.tool);
        EXPECT_TRUE(reported.back() == s.tool);
        EXPECT_EQ(state.currentTextMarkupType(), s.markup);
        EXPECT_EQ(state.currentShapeType(), s.shape);
    }
    // The count is what proves the repeated pen was reported: back() alone would still hold the
    // earlier, equal pen.
    EXPECT_EQ(reported.size(), std::size(steps));
}

TEST(EditorToolStateTest, TapInterceptorTakesTapsOnlyWhileSetAndMayEndItselfMidCall)
{
    EditorToolState state;
    FreeTextAnnotation text;
    text.id = QUuid::createUuid();
    EXPECT_FALSE(state.interceptTap(text)) << "no paste-style mode: the tap is the tool's";

    std::vector<QUuid> taken;
    // The interceptor may end paste-style mode, and so clear itself, while it runs.
    state.setAnnotationTapInterceptor([&](const AnyAnnotation& a) {
        taken.push_back(a.id());
        // The id is recorded before clearing, so no capture is used once the stored function may
        // be gone.
        state.clearAnnotationTapInterceptor();
    });
    EXPECT_TRUE(state.hasAnnotationTapInterceptor());
    EXPECT_TRUE(state.interceptTap(text));
    EXPECT_FALSE(state.hasAnnotationTapInterceptor());
    EXPECT_FALSE(state.interceptTap(text));
    // Exactly one id: the taps before setting and after clearing were refused and never reached
    // the function.
    EXPECT_EQ(taken, std::vector<QUuid>{text.id});
}

// The framework constructs a new fixture for each test, so store begins without records every
// time.
class ToolDefaultsStateTest : public ::testing::Test {
protected:
    EditorToolState store;
};

// Built-in values are checked along both read paths, by key and through the current tool. Neither
// reading nor selecting may create a record, which the final isEmpty check confirms after all
// tools have been visited.
TEST_F(ToolDefaultsStateTest, NewStateReadsBuiltInValuesWithoutStoringThem)
{
    for (const auto& tool : allTools()) {
        const auto expected = describe(ToolDefaults::factoryDefaults(ToolDefaultsKey(tool)));
        EXPECT_EQ(describe(store.toolDefaultsForKey(tool)), expected) << int(tool.kind);
        store.setCurrentTool(tool);
        EXPECT_EQ(describe(store.currentToolDefaults()), expected) << int(tool.kind);
    }
    EXPECT_TRUE(store.toolDefaults().isEmpty());
}

TEST_F(ToolDefaultsStateTest, EachSetterWritesOneFieldOfTheCurrentFamily)
{
    // In each row, set changes the state through its setter and expect makes the same edit on a
    // plain record. Comparing whole records then shows both that the field changed and that its
    // neighbours did not.
    const struct {
        const char* name;
        std::function<void(EditorToolState&)> set;
        std::function<void(ToolDefaults&)> expect;
    } cases[] = {
        {"color", [](auto& s) { s.setDefaultColor("#123456"); }, [](auto& d) { d.color = "#123456"; }},
        {"lineWidth", [](auto& s) { s.setDefaultLineWidth(5); }, [](auto& d) { d.lineWidth = 5; }},
        {"fontSize", [](auto& s) { s.setDefaultFontSize(30); }, [](auto& d) { d.fontSize = 30; }},
        {"fillColor", [](auto& s) { s.setDefaultFillColor(QString("#ABCDEF")); }, [](auto& d) { d.fillColor = "#ABCDEF"; }},
        {"textBorderColor", [](auto& s) { s.setDefaultTextBorderColor(QString("#00FF00")); },
         [](auto& d) { d.textBorderColor = "#00FF00"; }},
        {"borderStyle", [](auto& s) { s.setDefaultBorderStyle(BorderStyle::dashDot); },
         [](auto& d) { d.borderStyle = BorderStyle::dashDot; }},
        {"hatchPattern", [](auto& s) { s.setDefaultHatchPattern(HatchPattern::dots); },
         [](auto& d) { d.hatchPattern = HatchPattern::dots; }},
        {"arrowEndStyle", [](auto& s) { s.setDefaultArrowEndStyle(ArrowEndStyle::doubleEnd); },
         [](auto& d) { d.arrowEndStyle = ArrowEndStyle::doubleEnd; }},
        {"fontWeight", [](auto& s) { s.setDefaultFontWeight(FontWeight::bold); },
         [](auto& d) { d.fontWeight = FontWeight::bold; }},
        {"isItalic", [](auto& s) { s.setDefaultItalic(true); }, [](auto& d) { d.isItalic = true; }},
        {"textAlignment", [](auto& s) { s.setDefaultTextAlignment(TextAlignmentCode::right); },
         [](auto& d) { d.textAlignment = TextAlignmentCode::right; }},
        {"verticalAlignment", [](auto& s) { s.setDefaultVerticalAlignment(TextVerticalAlignment::bottom); },
         [](auto& d) { d.verticalAlignment = TextVerticalAlignment::bottom; }},
        {"fontName", [](auto& s) { s.setDefaultFontName("Courier"); }, [](auto& d) { d.fontName = "Courier"; }},
        {"opacity", [](auto& s) { s.setDefaultOpacity(0.5); }, [](auto& d) { d.opacity = 0.5; }},
        {"noteIcon", [](auto& s) { s.setDefaultNoteIcon(NoteIconType::star); },
         [](auto& d) { d.noteIcon = NoteIconType::star; }},
    };
    // The area measurement has non-base values, so the untouched fields must keep those.
    const EditorTool tool(T::measureArea);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorToolState s;
        s.setCurrentTool(tool);
        c.set(s);
        // The first write starts from the family's built-in record, not from blank values. In the
        // lineWidth row the expected result is the area measurement's built-in record with only
        // the width replaced by 5.
        ToolDefaults expected = ToolDefaults::factoryDefaults(ToolDefaultsKey(tool));
        c.expect(expected);
        EXPECT_EQ(describe(s.currentToolDefaults()), describe(expected));
        // One setter call makes one record, for the current family only.
        EXPECT_EQ(s.toolDefaults().size(), 1);
        // Other families are untouched.
        EXPECT_EQ(describe(s.toolDefaultsForKey(T::measureDistance)),
                  describe(ToolDefaults::factoryDefaults(ToolDefaultsKey::measure(MeasureKind::distance))));
    }
}

TEST_F(ToolDefaultsStateTest, ToolsOfOneFamilyShareTheRecordAndOthersDoNot)
{
    // Shared rows name two tools whose keys lead to one record. The two stamp tools differ only in
    // their text, so that text plays no part in the key, while shapes, markups and measurements
    // are kept apart by type.
    const struct {
        EditorTool writer;
        EditorTool reader;
        bool shared;
    } cases[] = {
        {T::text, T::fillDate, true},
        {T::fillText, T::text, true},
        {EditorTool::stamp("Approved"), EditorTool::stamp("Draft"), true},
        {T::stampPicker, T::fillCheckmark, true},
        {T::fillCross, EditorTool::stamp("Approved"), true},
        {T::select, T::eraser, true},
        {T::chart, T::measureScale, true},
        {T::multiSelect, T::password, true},
        {T::text, EditorTool::shape(ShapeType::rectangle), false},
        {EditorTool::shape(ShapeType::rectangle), EditorTool::shape(ShapeType::circle), false},
        {EditorTool::textMarkup(TextMarkupType::highlight), EditorTool::textMarkup(TextMarkupType::underline), false},
        {T::measureDistance, T::measureAngle, false},
        {T::pen, T::marker, false},
        {T::highlighter, EditorTool::textMarkup(TextMarkupType::highlight), false},
        {T::select, T::editText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.writer.kind)) + " -> " + std::to_string(int(c.reader.kind)));
        EditorToolState s;
        s.setCurrentTool(c.writer);
        s.setDefaultLineWidth(5);
        s.setDefaultColor("#0000FF");
        s.setCurrentTool(c.reader);
        const ToolDefaults read = s.currentToolDefaults();
        if (c.shared) {
            EXPECT_EQ(read.lineWidth, 5);
            EXPECT_EQ(read.color, "#0000FF");
        } else {
            // The whole record is compared here, so a leak of any described field from the writer
            // would show, not just width or colour.
            EXPECT_EQ(describe(read), describe(ToolDefaults::factoryDefaults(ToolDefaultsKey(c.reader))));
        }
        // The writer's own record holds the values either way.
        EXPECT_EQ(s.toolDefaultsForKey(c.writer).lineWidth, 5);
    }
}

// Setters neither clamp nor validate: opacity 1.7, width -3 and a colour that is no colour come
// back as given. Code that reads these records has to cope with such values.
TEST_F(ToolDefaultsStateTest, ValuesAreStoredUnchangedAndANewEditorStartsFromBuiltIns)
{
    store.setCurrentTool(T::pen);
    store.setDefaultOpacity(1.7);
    store.setDefaultLineWidth(-3);
    store.setDefaultColor("not a colour");
    store.setCurrentTool(T::signature);
    store.setDefaultFillColor(QString("#111111"));
    store.setDefaultFillColor(std::nullopt); // a later absent value clears the fill again

    store.setCurrentTool(T::polygon);

    const ToolDefaults pen = store.toolDefaultsForKey(T::pen);
    EXPECT_EQ(pen.opacity, 1.7);
    EXPECT_EQ(pen.lineWidth, -3);
    EXPECT_EQ(pen.color, "not a colour");
    const ToolDefaults signature = store.toolDefaultsForKey(T::signature);
    EXPECT_FALSE(signature.fillColor.has_value());
    // The two records are pen and signature. Clearing the fill leaves signature's record in place,
    // and polygon adds none because it was only selected.
    EXPECT_EQ(store.toolDefaults().size(), 2);
    EXPECT_EQ(describe(store.currentToolDefaults()), describe(ToolDefaults::factoryDefaults(K::polygon)));

    // A new editor (the document opened again) starts from the built-in values.
    EditorToolState reopened;
    // Records belong to one state object, so the 1.7 stored for pen above is not seen here.
    EXPECT_EQ(reopened.toolDefaultsForKey(T::pen).opacity, 1);
    EXPECT_TRUE(reopened.toolDefaults().isEmpty());
}

} // namespace
