/*
 * Answers which option cards belong to an annotation, in what order cards stand and what they are
 * called. Annotation kinds are mostly mapped to the tool that matches them, so a change to that
 * tool's sections in the tool traits also changes what a selected annotation offers. The functions
 * keep no state apart from the constant card order.
 */
#include "inspector/InspectorSections.h"

#include "model/ToolTraits.h"
#include "strings/Strings.h"

namespace davu {

using S = ToolOptionSection;

std::vector<ToolOptionSection> annotationOptionSections(const AnyAnnotation& a)
{
    using K = EditorTool::Kind;
    // Most kinds show what the tool that draws them shows.
    switch (a.annotationType()) {
    case AnnotationType::ink: return EditorTool(K::pen).optionSections();
    case AnnotationType::signature:
        // A signature made from an image has no stroke to recolour, so only its opacity is
        // offered.
        if (a.as<SignatureAnnotation>()->kind == SignatureKind::image)
            return {S::opacity};
        return {S::color, S::opacity};
    case AnnotationType::shape: return EditorTool::shape(a.as<ShapeAnnotation>()->shapeType).optionSections();
    case AnnotationType::polyShape:
        return EditorTool(a.as<PolyShapeAnnotation>()->isClosed ? K::polygon : K::polyline).optionSections();
    case AnnotationType::freeText: return EditorTool(K::text).optionSections();
    // Every markup type gets the highlight tool's sections; the annotation's own type is not
    // looked at.
    case AnnotationType::textMarkup: return EditorTool::textMarkup(TextMarkupType::highlight).optionSections();
    case AnnotationType::measure:
        // The first trait row that measures this kind decides. Without a match the switch is left
        // and the general pair at the end applies.
        for (const ToolTraits& row : allToolTraits())
            if (row.measures == a.as<MeasureAnnotation>()->kind)
                return row.sections;
        break;
    case AnnotationType::stickyNote: return EditorTool(K::stickyNote).optionSections();
    case AnnotationType::image:
    case AnnotationType::stamp:
    case AnnotationType::sticker: return {S::opacity};
    case AnnotationType::chart: return {S::chartEdit, S::opacity};
    case AnnotationType::link:
    case AnnotationType::redact:
    case AnnotationType::audio:
    case AnnotationType::fileAttach: break;
    }
    // The fallback for links, redactions, audio and attached files, and for a measurement without
    // a trait row.
    return {S::color, S::opacity};
}

// chipTitle may be unset, so it is tested before it is called; the text is fetched anew on each
// call.
std::optional<QString> toolChipTitle(const EditorTool& tool)
{
    const auto title = toolTraits(tool).chipTitle;
    return title ? std::optional<QString>(title()) : std::nullopt;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<ToolOptionSection>& inspectorCardOrder()
{
    static const std::vector<ToolOptionSection> order{
        S::textColor, S::color,      S::fillColor,  S::borderStyle,   S::hatchPattern,
        S::arrowEnd,  S::thickness,  S::noteIcon,   S::fontName,      S::fontSize,
        S::fontWeight, S::textAlignment, S::measureScale, S::chartEdit, S::opacity};
    return order;
}

// Sections without a card give an empty string. The switch has no default label, which lets
// compilers that check enum switches point out a section added later without a title.
QString inspectorCardTitle(ToolOptionSection section)
{
    switch (section) {
    case S::textColor: return Strings::inspectorTextColor();
    case S::color: return Strings::inspectorStrokeColor();
    case S::fillColor: return Strings::inspectorFillColor();
    case S::borderStyle: return Strings::inspectorBorderStyle();
    case S::hatchPattern: return Strings::inspectorFillPattern();
    case S::arrowEnd: return Strings::inspectorArrowEnds();
    case S::thickness: return Strings::inspectorThickness();
    case S::noteIcon: return Strings::inspectorNoteIcon();
    case S::fontName: return Strings::inspectorFont();
    case S::fontSize: return Strings::inspectorFontSize();
    case S::fontWeight: return Strings::inspectorTextStyle();
    case S::textAlignment: return Strings::inspectorTextAlignment();
    case S::measureScale: return Strings::measureScaleTitle();
    case S::chartEdit: return Strings::toolChart();
    case S::opacity: return Strings::inspectorOpacity();
    case S::audioPlay:
    case S::fileOpen: break;
    }
    return {};
}

} // namespace davu
