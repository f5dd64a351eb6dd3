#include "model/AnnotationStore.h"
#include "model/ToolDefaults.h"
#include "model/ToolDefaultsKey.h"
#include "support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace davu;

namespace {

using K = ToolDefaultsKey::Kind;
using T = EditorTool::Kind;

// The record has no equality of its own; a full description shows every field in a failure.
std::string describe(const ToolDefaults& d)
{
    std::ostringstream s;
    s << d.color.toStdString() << " w" << d.lineWidth << " f" << d.fontSize << " fill:"
      << d.fillColor.value_or("-").toStdString() << " border:" << d.textBorderColor.value_or("-").toStdString()
      << " bs" << int(d.borderStyle) << " hp" << int(d.hatchPattern) << " ae" << int(d.arrowEndStyle) << " fw"
      << int(d.fontWeight) << " it" << d.isItalic << " ta" << d.textAlignment << " va" << int(d.verticalAlignment)
      << " " << d.fontName.toStdString() << " op" << d.opacity << " ni" << int(d.noteIcon);
    return s.str();
}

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
        for (int k = int(T::select); k <= int(T::fillCross); ++k)
            v.push_back(EditorTool(T(k)));
        return v;
    }();
    return tools;
}

TEST(ToolDefaultsKeyTest, EveryToolMapsToItsFamily)
{
    const struct {
        EditorTool tool;
        ToolDefaultsKey key;
    } cases[] = {
        {EditorTool::textMarkup(TextMarkupType::squiggly), ToolDefaultsKey::textMarkup(TextMarkupType::squiggly)},
        {EditorTool::textMarkup(TextMarkupType::highlight), ToolDefaultsKey::textMarkup(TextMarkupType::highlight)},
        {EditorTool::shape(ShapeType::callout), ToolDefaultsKey::shape(ShapeType::callout)},
        {EditorTool::shape(ShapeType::rectangle), ToolDefaultsKey::shape(ShapeType::rectangle)},
        {EditorTool::stamp("Approved"), K::stamp},
        {EditorTool::stamp(""), K::stamp},
        {T::select, K::generic},
        {T::multiSelect, K::generic},
        {T::pen, K::pen},
        {T::highlighter, K::highlighter},
        {T::marker, K::marker},
        {T::eraser, K::generic},
        {T::stickyNote, K::stickyNote},
        {T::polygon, K::polygon},
        {T::polyline, K::polyline},
        {T::text, K::freeText},
        {T::image, K::image},
        {T::stampPicker, K::stamp},
        {T::sticker, K::sticker},
        {T::signature, K::signature},
        {T::link, K::link},
        {T::audio, K::audio},
        {T::fileAttach, K::fileAttach},
        {T::editText, K::generic},
        {T::editImage, K::generic},
        {T::eraseText, K::eraseText},
        {T::redact, K::redact},
        {T::password, K::generic},
        {T::chart, K::generic},
        {T::measureScale, K::generic},
        {T::measureDistance, ToolDefaultsKey::measure(MeasureKind::distance)},
        {T::measurePerimeter, ToolDefaultsKey::measure(MeasureKind::perimeter)},
        {T::measureArea, ToolDefaultsKey::measure(MeasureKind::area)},
        {T::measureAngle, ToolDefaultsKey::measure(MeasureKind::angle)},
        {T::fillText, K::freeText},
        {T::fillDate, K::freeText},
        {T::fillCheckmark, K::stamp},
        {T::fillCross, K::stamp},
    };
    for (const auto& c : cases) {
        const ToolDefaultsKey key(c.tool);
        SCOPED_TRACE(c.tool.displayName().toStdString() + " kind " + std::to_string(int(c.tool.kind)));
        EXPECT_EQ(int(key.kind), int(c.key.kind));
        EXPECT_TRUE(key == c.key);
        EXPECT_EQ(qHash(key), qHash(c.key));
    }
}

TEST(ToolDefaultsKeyTest, PayloadSeparatesFamiliesOnlyWhereItBelongs)
{
    // A stray payload on a plain key must not split the family.
    ToolDefaultsKey penA(K::pen), penB(K::pen);
    penB.shapeType = ShapeType::cloud;
    penB.measureKind = MeasureKind::area;
    EXPECT_TRUE(penA == penB);
    EXPECT_EQ(qHash(penA, 7), qHash(penB, 7));

    const std::vector<ToolDefaultsKey> distinct = {
        K::pen, K::highlighter, K::generic, K::stamp,
        ToolDefaultsKey::shape(ShapeType::rectangle), ToolDefaultsKey::shape(ShapeType::circle),
        ToolDefaultsKey::textMarkup(TextMarkupType::highlight), ToolDefaultsKey::textMarkup(TextMarkupType::underline),
        ToolDefaultsKey::measure(MeasureKind::distance), ToolDefaultsKey::measure(MeasureKind::area),
    };
    QHash<ToolDefaultsKey, int> table;
    for (size_t i = 0; i < distinct.size(); ++i)
        table.insert(distinct[i], int(i));
    ASSERT_EQ(table.size(), qsizetype(distinct.size()));
    for (size_t i = 0; i < distinct.size(); ++i) {
        EXPECT_EQ(table.value(distinct[i], -1), int(i)) << i;
        for (size_t j = 0; j < distinct.size(); ++j)
            EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " vs " << j;
    }
}

TEST(ToolDefaultsTest, BuiltInValuesPerFamily)
{
    // The base record, field by field; the table below then names only what differs.
    const ToolDefaults base = ToolDefaults::factoryDefaults(K::generic);
    EXPECT_EQ(base.color, "#000000");
    EXPECT_EQ(base.lineWidth, 2);
    EXPECT_EQ(base.fontSize, 16);
    EXPECT_FALSE(base.fillColor.has_value());
    EXPECT_FALSE(base.textBorderColor.has_value());
    EXPECT_EQ(base.borderStyle, BorderStyle::solid);
    EXPECT_EQ(base.hatchPattern, HatchPattern::none);
    EXPECT_EQ(base.arrowEndStyle, ArrowEndStyle::singleEnd);
    EXPECT_EQ(base.fontWeight, FontWeight::regular);
    EXPECT_FALSE(base.isItalic);
    EXPECT_EQ(base.textAlignment, TextAlignmentCode::center);
    EXPECT_EQ(base.verticalAlignment, TextVerticalAlignment::middle);
    EXPECT_EQ(base.fontName, "Helvetica");
    EXPECT_EQ(base.opacity, 1);
    EXPECT_EQ(base.noteIcon, NoteIconType::comment);

    const struct {
        ToolDefaultsKey key;
        QString color;
        double lineWidth, fontSize;
        std::optional<QString> fill;
        double opacity;
    } cases[] = {
        {K::pen, "#000000", 2, 16, {}, 1},
        {K::marker, "#000000", 2, 16, {}, 1},
        {K::highlighter, "#FFD700", 2, 16, {}, 0.3},
        {ToolDefaultsKey::textMarkup(TextMarkupType::highlight), "#FFD700", 2, 16, {}, 0.4},
        {ToolDefaultsKey::textMarkup(TextMarkupType::underline), "#FF0000", 2, 16, {}, 1},
        {ToolDefaultsKey::textMarkup(TextMarkupType::strikethrough), "#FF0000", 2, 16, {}, 1},
        {ToolDefaultsKey::textMarkup(TextMarkupType::squiggly), "#FF0000", 2, 16, {}, 1},
        {ToolDefaultsKey::measure(MeasureKind::distance), "#E8402A", 1.5, 12, {}, 1},
        {ToolDefaultsKey::measure(MeasureKind::perimeter), "#E8402A", 1.5, 12, {}, 1},
        {ToolDefaultsKey::measure(MeasureKind::angle), "#E8402A", 1.5, 12, {}, 1},
        {ToolDefaultsKey::measure(MeasureKind::area), "#E8402A", 1.5, 12, QString("#E8402A"), 1},
        {K::link, "#0A7AFF", 2, 16, {}, 1},
        {K::eraseText, "#E02F2F", 2, 16, {}, 1},
        {K::audio, "#5E5CE6", 2, 16, {}, 1},
        {K::fileAttach, "#0A84FF", 2, 16, {}, 1},
        {ToolDefaultsKey::shape(ShapeType::rectangle), "#000000", 2, 16, {}, 1},
        {ToolDefaultsKey::shape(ShapeType::callout), "#000000", 2, 16, {}, 1},
        {K::polygon, "#000000", 2, 16, {}, 1},
        {K::polyline, "#000000", 2, 16, {}, 1},
        {K::freeText, "#000000", 2, 16, {}, 1},
        {K::stickyNote, "#000000", 2, 16, {}, 1},
        {K::signature, "#000000", 2, 16, {}, 1},
        {K::redact, "#000000", 2, 16, {}, 1},
        {K::image, "#000000", 2, 16, {}, 1},
        {K::stamp, "#000000", 2, 16, {}, 1},
        {K::sticker, "#000000", 2, 16, {}, 1},
        {K::generic, "#000000", 2, 16, {}, 1},
    };
    for (const auto& c : cases) {
        ToolDefaults expected = base;
        expected.color = c.color;
        expected.lineWidth = c.lineWidth;
        expected.fontSize = c.fontSize;
        expected.fillColor = c.fill;
        expected.opacity = c.opacity;
        EXPECT_EQ(describe(ToolDefaults::factoryDefaults(c.key)), describe(expected)) << "key " << int(c.key.kind);
    }
}

class StoreToolDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.onChange = [this] { ++callbacks; };
        store.onToolChanged = [](const EditorTool&) {};
    }
    test::TempEnvironment env;
    AnnotationStore store;
    int callbacks = 0;
};

TEST_F(StoreToolDefaultsTest, NewStoreReadsBuiltInValuesWithoutStoringThem)
{
    for (const auto& tool : allTools()) {
        const auto expected = describe(ToolDefaults::factoryDefaults(ToolDefaultsKey(tool)));
        EXPECT_EQ(describe(store.toolDefaultsForKey(tool)), expected) << int(tool.kind);
        store.setCurrentTool(tool);
        EXPECT_EQ(describe(store.currentToolDefaults()), expected) << int(tool.kind);
    }
    EXPECT_TRUE(store.toolDefaults().isEmpty());
}

TEST_F(StoreToolDefaultsTest, EachSetterWritesOneFieldOfTheCurrentFamily)
{
    const struct {
        const char* name;
        std::function<void(AnnotationStore&)> set;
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
        AnnotationStore s;
        s.onChange = [this] { ++callbacks; };
        s.setCurrentTool(tool);
        c.set(s);
        ToolDefaults expected = ToolDefaults::factoryDefaults(ToolDefaultsKey(tool));
        c.expect(expected);
        EXPECT_EQ(describe(s.currentToolDefaults()), describe(expected));
        EXPECT_EQ(s.toolDefaults().size(), 1);
        // Other families are untouched.
        EXPECT_EQ(describe(s.toolDefaultsForKey(T::measureDistance)),
                  describe(ToolDefaults::factoryDefaults(ToolDefaultsKey::measure(MeasureKind::distance))));
        // Not part of the document: no change report, nothing to undo.
        EXPECT_EQ(callbacks, 0);
        s.undoManager().closeGroup();
        EXPECT_FALSE(s.undoManager().canUndo());
    }
}

TEST_F(StoreToolDefaultsTest, ToolsOfOneFamilyShareTheRecordAndOthersDoNot)
{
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
        AnnotationStore s;
        s.setCurrentTool(c.writer);
        s.setDefaultLineWidth(5);
        s.setDefaultColor("#0000FF");
        s.setCurrentTool(c.reader);
        const ToolDefaults read = s.currentToolDefaults();
        if (c.shared) {
            EXPECT_EQ(read.lineWidth, 5);
            EXPECT_EQ(read.color, "#0000FF");
        } else {
            EXPECT_EQ(describe(read), describe(ToolDefaults::factoryDefaults(ToolDefaultsKey(c.reader))));
        }
        // The writer's own record holds the values either way.
        EXPECT_EQ(s.toolDefaultsForKey(c.writer).lineWidth, 5);
    }
}

TEST_F(StoreToolDefaultsTest, ValuesAreStoredUnchangedAndSurviveDocumentReload)
{
    store.setCurrentTool(T::pen);
    store.setDefaultOpacity(1.7);
    store.setDefaultLineWidth(-3);
    store.setDefaultColor("not a colour");
    store.setCurrentTool(T::signature);
    store.setDefaultFillColor(QString("#111111"));
    store.setDefaultFillColor(std::nullopt); // a later absent value clears the fill again

    store.replaceAllAnnotations({});
    store.setCurrentTool(T::polygon);

    const ToolDefaults pen = store.toolDefaultsForKey(T::pen);
    EXPECT_EQ(pen.opacity, 1.7);
    EXPECT_EQ(pen.lineWidth, -3);
    EXPECT_EQ(pen.color, "not a colour");
    const ToolDefaults signature = store.toolDefaultsForKey(T::signature);
    EXPECT_FALSE(signature.fillColor.has_value());
    EXPECT_EQ(store.toolDefaults().size(), 2);
    EXPECT_EQ(describe(store.currentToolDefaults()), describe(ToolDefaults::factoryDefaults(K::polygon)));

    // A new store (the document opened again) starts from the built-in values.
    AnnotationStore reopened;
    EXPECT_EQ(reopened.toolDefaultsForKey(T::pen).opacity, 1);
    EXPECT_TRUE(reopened.toolDefaults().isEmpty());
}

} // namespace
