#include "inspector/InspectorSections.h"

#include "strings/Strings.h"

namespace davu {

using S = ToolOptionSection;

std::vector<ToolOptionSection> annotationOptionSections(const AnyAnnotation& a)
{
    switch (a.annotationType()) {
    case AnnotationType::ink: return {S::color, S::thickness, S::opacity};
    case AnnotationType::signature:
        if (a.as<SignatureAnnotation>()->kind == SignatureKind::image)
            return {S::opacity};
        return {S::color, S::opacity};
    case AnnotationType::shape:
        switch (a.as<ShapeAnnotation>()->shapeType) {
        case ShapeType::rectangle:
        case ShapeType::circle:
            return {S::color, S::thickness, S::borderStyle, S::hatchPattern, S::fillColor, S::opacity};
        case ShapeType::line:
        case ShapeType::arrow: return {S::color, S::thickness, S::borderStyle, S::arrowEnd, S::opacity};
        case ShapeType::cloud:
        case ShapeType::callout: return {S::color, S::thickness, S::borderStyle, S::fillColor, S::opacity};
        }
        break;
    case AnnotationType::polyShape:
        if (a.as<PolyShapeAnnotation>()->isClosed)
            return {S::color, S::thickness, S::borderStyle, S::fillColor, S::opacity};
        return {S::color, S::thickness, S::borderStyle, S::opacity};
    case AnnotationType::freeText:
        return {S::textColor, S::color,    S::borderStyle, S::fillColor,     S::fontName,
                S::fontSize,  S::fontWeight, S::textAlignment, S::opacity};
    case AnnotationType::textMarkup: return {S::color, S::opacity};
    case AnnotationType::measure:
        switch (a.as<MeasureAnnotation>()->kind) {
        case MeasureKind::distance:
        case MeasureKind::perimeter:
            return {S::color, S::thickness, S::borderStyle, S::measureScale, S::fontSize, S::opacity};
        case MeasureKind::area:
            return {S::color, S::thickness, S::borderStyle, S::fillColor, S::measureScale, S::fontSize, S::opacity};
        case MeasureKind::angle: return {S::color, S::thickness, S::borderStyle, S::fontSize, S::opacity};
        }
        break;
    case AnnotationType::stickyNote: return {S::noteIcon, S::color, S::opacity};
    case AnnotationType::image:
    case AnnotationType::stamp:
    case AnnotationType::sticker: return {S::opacity};
    case AnnotationType::chart: return {S::chartEdit, S::opacity};
    case AnnotationType::link:
    case AnnotationType::redact:
    case AnnotationType::audio:
    case AnnotationType::fileAttach: break;
    }
    return {S::color, S::opacity};
}

std::optional<QString> toolChipTitle(const EditorTool& tool)
{
    using K = EditorTool::Kind;
    switch (tool.kind) {
    case K::textMarkup:
        switch (tool.markupType) {
        case TextMarkupType::highlight: return Strings::markupHighlight();
        case TextMarkupType::underline: return Strings::markupUnderline();
        case TextMarkupType::strikethrough: return Strings::markupStrikethrough();
        case TextMarkupType::squiggly: return Strings::markupSquiggly();
        }
        break;
    case K::shape:
        switch (tool.shapeType) {
        case ShapeType::rectangle: return Strings::shapeRectangle();
        case ShapeType::circle: return Strings::shapeCircle();
        case ShapeType::line: return Strings::shapeLine();
        case ShapeType::arrow: return Strings::shapeArrow();
        case ShapeType::cloud: return Strings::shapeCloud();
        case ShapeType::callout: return Strings::shapeCallout();
        }
        break;
    case K::pen: return Strings::annoInk();
    case K::highlighter: return Strings::toolHighlighter();
    case K::marker: return Strings::toolMarker();
    case K::stickyNote: return Strings::toolNote();
    case K::polygon: return Strings::shapePolyClosed();
    case K::polyline: return Strings::shapePolyOpen();
    case K::text:
    case K::fillText: return Strings::toolText();
    case K::signature: return Strings::toolSignature();
    case K::link: return Strings::toolLink();
    case K::audio: return Strings::toolVoice();
    case K::fileAttach: return Strings::toolAttach();
    case K::editImage: return Strings::toolEditImage();
    case K::eraseText: return Strings::toolEraseText();
    case K::redact: return Strings::toolRedact();
    case K::fillCheckmark: return Strings::toolCheckmark();
    case K::fillCross: return Strings::toolCross();
    case K::measureDistance:
    case K::measurePerimeter:
    case K::measureArea:
    case K::measureAngle: return tool.displayName();
    case K::stamp:
    case K::select:
    case K::multiSelect:
    case K::eraser:
    case K::image:
    case K::stampPicker:
    case K::sticker:
    case K::editText:
    case K::password:
    case K::chart:
    case K::measureScale:
    case K::fillDate: break;
    }
    return std::nullopt;
}

const std::vector<ToolOptionSection>& inspectorCardOrder()
{
    static const std::vector<ToolOptionSection> order{
        S::textColor, S::color,      S::fillColor,  S::borderStyle,   S::hatchPattern,
        S::arrowEnd,  S::thickness,  S::noteIcon,   S::fontName,      S::fontSize,
        S::fontWeight, S::textAlignment, S::measureScale, S::chartEdit, S::opacity};
    return order;
}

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
