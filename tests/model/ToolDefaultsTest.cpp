/*
 * Checks the way from a tool to the values it starts with. A tool gives a defaults key, and the
 * key gives a record of colour, line width, font and so on. The first test covers the step from
 * tool to key, the second the equality and hash that let keys serve in a QHash, and the third the
 * step from key to record. Several tools can share one key, so defaults belong to a family and not
 * to a single tool.
 */
#include "model/EditorTool.h"
#include "model/ToolDefaults.h"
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

TEST(ToolDefaultsKeyTest, EveryToolMapsToItsFamily)
{
    // A plain tool kind converts to a tool and a plain key kind to a key, so only rows with a
    // payload need a factory function. The family does not always follow the tool's name: fillDate
    // shares the free text key with text, and fillCheckmark shares the stamp key with stampPicker.
    // A stamp gives the same key with or without a label.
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
        // Compared as integers so that a mismatch shows two numbers; the comparison of whole keys
        // that follows can only report true or false.
        EXPECT_EQ(int(key.kind), int(c.key.kind));
        EXPECT_TRUE(key == c.key);
        // Equal keys must hash alike, or a QHash lookup with one would miss an entry stored under
        // the other.
        EXPECT_EQ(qHash(key), qHash(c.key));
    }
}

TEST(ToolDefaultsKeyTest, PayloadSeparatesFamiliesOnlyWhereItBelongs)
{
    // A stray payload on a plain key must not split the family.
    ToolDefaultsKey penA(K::pen), penB(K::pen);
    // Changes payload fields that a pen key does not use. Equality and hash both have to ignore
    // them; if only equality did, two equal keys could end up as separate entries in a table.
    penB.shapeType = ShapeType::cloud;
    penB.measureKind = MeasureKind::area;
    EXPECT_TRUE(penA == penB);
    // Both calls pass the same seed, since hashes can be compared only under one seed.
    EXPECT_EQ(qHash(penA, 7), qHash(penB, 7));

    // The pairs that share a kind and differ in payload, such as rectangle and circle, matter most
    // here, because comparing the kind alone would merge them.
    const std::vector<ToolDefaultsKey> distinct = {
        K::pen, K::highlighter, K::generic, K::stamp,
        ToolDefaultsKey::shape(ShapeType::rectangle), ToolDefaultsKey::shape(ShapeType::circle),
        ToolDefaultsKey::textMarkup(TextMarkupType::highlight), ToolDefaultsKey::textMarkup(TextMarkupType::underline),
        ToolDefaultsKey::measure(MeasureKind::distance), ToolDefaultsKey::measure(MeasureKind::area),
    };
    QHash<ToolDefaultsKey, int> table;
    for (size_t i = 0; i < distinct.size(); ++i)
        table.insert(distinct[i], int(i));
    // Inserting an equal key replaces the earlier value, so keys wrongly taken for the same would
    // leave the table shorter than the list.
    ASSERT_EQ(table.size(), qsizetype(distinct.size()));
    for (size_t i = 0; i < distinct.size(); ++i) {
        // The fallback is -1 because it cannot be an index, whereas 0 would hide a missing first
        // key.
        EXPECT_EQ(table.value(distinct[i], -1), int(i)) << i;
        // Goes through every ordered pair, so equality is checked in both directions and each key
        // is also compared with itself.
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
    // Having no fill or no text border is an empty optional and not some particular colour.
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

    // Holds only the columns that vary between families. Rows that match the base record are
    // listed as well, so a family that begins to differ is noticed. Among the measuring keys only
    // area has a fill, in the same colour as its line.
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
        // Starting from a copy of the base record means that fields without a column are still
        // expected to equal the generic ones. For the highlighter only the colour and the opacity
        // of 0.3 end up different, as width 2 and font size 16 are written back unchanged.
        ToolDefaults expected = base;
        expected.color = c.color;
        expected.lineWidth = c.lineWidth;
        expected.fontSize = c.fontSize;
        expected.fillColor = c.fill;
        expected.opacity = c.opacity;
        // A field added to ToolDefaults is covered here only if describe includes it. The number
        // printed is the kind alone, so all the measuring rows print the same one.
        EXPECT_EQ(describe(ToolDefaults::factoryDefaults(c.key)), describe(expected)) << "key " << int(c.key.kind);
    }
}

} // namespace
