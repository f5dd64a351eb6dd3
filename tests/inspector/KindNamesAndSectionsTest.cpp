/*
 * Pins down the tables that map an annotation or a tool to its icon, its title and its list of
 * option sections. Each test holds a table of cases, runs the lookup for every row and compares
 * the result exactly. Kind alone is often not enough: shape type, markup type, measure kind,
 * signature kind or the closed flag decides between rows, and the helpers below set just that one
 * field. Sections are compared as ordered lists, so a changed order fails as well.
 */
#include "inspector/AnnotationKindNames.h"
#include "inspector/InspectorSections.h"
#include "InspectorFixtures.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using S = ToolOptionSection;

namespace {

// The closed flag alone makes the difference between a polygon and a polyline in the tables below.
PolyShapeAnnotation poly(bool closed)
{
    auto p = annotation<PolyShapeAnnotation>();
    p.isClosed = closed;
    return p;
}

TextMarkupAnnotation markup(TextMarkupType type)
{
    auto m = annotation<TextMarkupAnnotation>();
    m.markupType = type;
    return m;
}

// The kind is optional. Passing nullopt builds a signature without one, which the section test
// needs.
SignatureAnnotation signature(std::optional<SignatureKind> kind)
{
    auto s = annotation<SignatureAnnotation>();
    s.kind = kind;
    return s;
}

} // namespace

TEST(AnnotationKindNames, EveryKindAndSubKindHasItsIconAndTitle)
{
    struct Case {
        AnyAnnotation a;
        const char* icon;
        const char* title;
    };
    // A new kind or sub-kind needs a row here, since nothing else in the loop notices that it is
    // absent. The signature kinds share one icon and title, while shapes, markups and measurements
    // are told apart by their sub-kind.
    const std::vector<Case> cases{
        {annotation<InkAnnotation>(), "pen", "Ink"},
        {signature(SignatureKind::draw), "signature", "Signature"},
        {signature(SignatureKind::text), "signature", "Signature"},
        {signature(SignatureKind::image), "signature", "Signature"},
        {shape(ShapeType::rectangle), "rectangle", "Rectangle"},
        {shape(ShapeType::circle), "circle", "Circle"},
        {shape(ShapeType::line), "line", "Line"},
        {shape(ShapeType::arrow), "arrow", "Arrow"},
        {shape(ShapeType::cloud), "cloud", "Cloud"},
        {shape(ShapeType::callout), "callout", "Callout"},
        {poly(true), "polygon", "Polygon"},
        {poly(false), "polyline", "Polyline"},
        {annotation<FreeTextAnnotation>(), "text", "Text"},
        {markup(TextMarkupType::highlight), "highlight", "Highlight"},
        {markup(TextMarkupType::underline), "underline", "Underline"},
        {markup(TextMarkupType::strikethrough), "strikethrough", "Strikethrough"},
        {markup(TextMarkupType::squiggly), "squiggly", "Squiggly"},
        {annotation<StickyNoteAnnotation>(), "note", "Note"},
        {annotation<ImageAnnotation>(), "image", "Image"},
        {annotation<StampAnnotation>(), "stamp", "Stamp"},
        {annotation<StickerAnnotation>(), "sticker", "Sticker"},
        {annotation<AudioAnnotation>(), "voice", "Voice"},
        {annotation<FileAttachAnnotation>(), "attach", "Attach"},
        {annotation<LinkAnnotation>(), "link", "Link"},
        {annotation<RedactAnnotation>(), "redact", "Redact"},
        {measurement(MeasureKind::distance), "measure-distance", "Distance"},
        {measurement(MeasureKind::perimeter), "measure-perimeter", "Perimeter"},
        {measurement(MeasureKind::area), "measure-area", "Area"},
        {measurement(MeasureKind::angle), "measure-angle", "Angle"},
        {annotation<ChartAnnotation>(), "chart", "Chart"},
    };
    for (const auto& c : cases) {
        // Each check prints the other expected column, so a failure names its row.
        EXPECT_EQ(annotationIconID(c.a), c.icon) << c.title;
        EXPECT_EQ(annotationDisplayTitle(c.a), c.title) << c.icon;
    }
}

TEST(InspectorSections, AnnotationSectionsFollowKindAndSubKind)
{
    struct Case {
        AnyAnnotation a;
        std::vector<S> sections;
    };
    // Three lists shared by several shapes. Boxes take a hatch and a fill. Lines and arrows have
    // no inside, so both are replaced by the arrow ends. Clouds and callouts keep the fill but
    // have no hatch.
    const std::vector<S> boxShape{S::color, S::thickness, S::borderStyle, S::hatchPattern, S::fillColor, S::opacity};
    const std::vector<S> lineShape{S::color, S::thickness, S::borderStyle, S::arrowEnd, S::opacity};
    const std::vector<S> outline{S::color, S::thickness, S::borderStyle, S::fillColor, S::opacity};
    // Sub-kinds shift the lists in small steps. An image signature keeps opacity only, while one
    // without a kind is treated like a drawn one. An open polyline loses the fill of the closed
    // polygon. Among the measurements only area has a fill, although measurement() closes the
    // perimeter as well, so the kind decides and not the closed flag. An angle has no scale
    // section, since a scale does not change an angle.
    const std::vector<Case> cases{
        {annotation<InkAnnotation>(), {S::color, S::thickness, S::opacity}},
        {signature(SignatureKind::image), {S::opacity}},
        {signature(SignatureKind::draw), {S::color, S::opacity}},
        {signature(std::nullopt), {S::color, S::opacity}},
        {shape(ShapeType::rectangle), boxShape},
        {shape(ShapeType::circle), boxShape},
        {shape(ShapeType::line), lineShape},
        {shape(ShapeType::arrow), lineShape},
        {shape(ShapeType::cloud), outline},
        {shape(ShapeType::callout), outline},
        {poly(true), outline},
        {poly(false), {S::color, S::thickness, S::borderStyle, S::opacity}},
        {annotation<FreeTextAnnotation>(),
         {S::textColor, S::color, S::borderStyle, S::fillColor, S::fontName, S::fontSize, S::fontWeight,
          S::textAlignment, S::opacity}},
        {markup(TextMarkupType::squiggly), {S::color, S::opacity}},
        {measurement(MeasureKind::distance),
         {S::color, S::thickness, S::borderStyle, S::measureScale, S::fontSize, S::opacity}},
        {measurement(MeasureKind::perimeter),
         {S::color, S::thickness, S::borderStyle, S::measureScale, S::fontSize, S::opacity}},
        {measurement(MeasureKind::area),
         {S::color, S::thickness, S::borderStyle, S::fillColor, S::measureScale, S::fontSize, S::opacity}},
        {measurement(MeasureKind::angle), {S::color, S::thickness, S::borderStyle, S::fontSize, S::opacity}},
        {annotation<StickyNoteAnnotation>(), {S::noteIcon, S::color, S::opacity}},
        {annotation<ImageAnnotation>(), {S::opacity}},
        {annotation<StampAnnotation>(), {S::opacity}},
        {annotation<StickerAnnotation>(), {S::opacity}},
        {annotation<ChartAnnotation>(), {S::chartEdit, S::opacity}},
        {annotation<LinkAnnotation>(), {S::color, S::opacity}},
        {annotation<RedactAnnotation>(), {S::color, S::opacity}},
        {annotation<AudioAnnotation>(), {S::color, S::opacity}},
        {annotation<FileAttachAnnotation>(), {S::color, S::opacity}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(annotationOptionSections(c.a), c.sections) << annotationDisplayTitle(c.a).toStdString();
}

TEST(InspectorSections, ToolChipTitles)
{
    using K = EditorTool::Kind;
    // A bare kind converts to an EditorTool, while markup, shape and stamp tools carry an extra
    // value and use a factory. Some titles differ from the kind's name: pen reads Ink, highlighter
    // reads Marker and marker reads Brush. An empty optional means the tool has no chip title,
    // which is not the same as an empty string. The area row takes its expected text from
    // displayName(), so it ties the two together without fixing the wording.
    const std::vector<std::pair<EditorTool, std::optional<QString>>> cases{
        {EditorTool::textMarkup(TextMarkupType::strikethrough), "Strikethrough"},
        {EditorTool::shape(ShapeType::callout), "Callout"},
        {K::pen, "Ink"},
        {K::highlighter, "Marker"},
        {K::marker, "Brush"},
        {K::stickyNote, "Note"},
        {K::polygon, "Polygon"},
        {K::polyline, "Polyline"},
        {K::text, "Text"},
        {K::fillText, "Text"},
        {K::signature, "Signature"},
        {K::audio, "Voice"},
        {K::fileAttach, "Attach"},
        {K::editImage, "Edit Image"},
        {K::eraseText, "Erase Text"},
        {K::redact, "Redact"},
        {K::fillCheckmark, "Checkmark"},
        {K::fillCross, "Cross"},
        {K::measureArea, EditorTool(K::measureArea).displayName()},
        {EditorTool::stamp("approved"), std::nullopt},
        {K::select, std::nullopt},
        {K::sticker, std::nullopt},
        {K::chart, std::nullopt},
        {K::fillDate, std::nullopt},
    };
    for (const auto& [tool, title] : cases)
        EXPECT_EQ(toolChipTitle(tool), title) << int(tool.kind);
}

TEST(InspectorSections, FifteenCardsInPanelOrderWithTitles)
{
    // InspectorTest::visibleCards() walks the same order from its own list, so a change here has
    // to be made there too.
    const std::vector<S> order{S::textColor, S::color,     S::fillColor,  S::borderStyle,   S::hatchPattern,
                               S::arrowEnd,  S::thickness, S::noteIcon,   S::fontName,      S::fontSize,
                               S::fontWeight, S::textAlignment, S::measureScale, S::chartEdit, S::opacity};
    EXPECT_EQ(inspectorCardOrder(), order);
    // The color card has to serve both strokes and borders, which is why its title names both.
    EXPECT_EQ(inspectorCardTitle(S::color), "Stroke / Border Color");
    EXPECT_EQ(inspectorCardTitle(S::fontWeight), "Text Style");
    EXPECT_EQ(inspectorCardTitle(S::measureScale), "Scale");
    EXPECT_EQ(inspectorCardTitle(S::chartEdit), "Chart");
    // Some sections have no card in the panel. Asking for the title of one, such as audioPlay,
    // gives an empty string.
    EXPECT_TRUE(inspectorCardTitle(S::audioPlay).isEmpty());
}
