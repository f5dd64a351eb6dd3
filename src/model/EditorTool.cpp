#include "model/EditorTool.h"

#include "model/ModelText.h"
#include "model/StampRegistry.h"

namespace davu {

bool EditorTool::operator==(const EditorTool& o) const
{
    if (kind != o.kind)
        return false;
    switch (kind) {
    case Kind::textMarkup: return markupType == o.markupType;
    case Kind::shape: return shapeType == o.shapeType;
    case Kind::stamp: return stampAssetName == o.stampAssetName;
    default: return true;
    }
}

QString EditorTool::displayName() const
{
    using K = Kind;
    switch (kind) {
    case K::textMarkup: return davu::displayName(markupType);
    case K::shape: return davu::displayName(shapeType);
    case K::stamp: return StampRegistry::displayName(stampAssetName);
    case K::select: return modelText("Tool Select", "Select");
    case K::multiSelect: return modelText("Tool MultiSelect", "Multi-select");
    case K::pen: return modelText("Tool Pen", "Pen");
    case K::highlighter: return modelText("Tool Highlighter", "Marker");
    case K::marker: return modelText("Tool Marker", "Brush");
    case K::eraser: return modelText("Tool Eraser", "Eraser");
    case K::stickyNote: return modelText("Tool Note", "Note");
    case K::polygon: return modelText("Tool Polygon", "Polygon");
    case K::polyline: return modelText("Tool Polyline", "Polyline");
    case K::text:
    case K::fillText: return modelText("Tool Text", "Text");
    case K::image: return modelText("Tool Image", "Image");
    case K::stampPicker: return modelText("Tool Stamp", "Stamp");
    case K::sticker: return modelText("Tool Sticker", "Sticker");
    case K::signature: return modelText("Tool Signature", "Signature");
    case K::link: return modelText("Tool Link", "Link");
    case K::audio: return modelText("Tool Voice", "Voice");
    case K::fileAttach: return modelText("Tool Attach", "Attach");
    case K::editText: return modelText("Tool EditText", "Edit Text");
    case K::editImage: return modelText("Tool EditImage", "Edit Image");
    case K::eraseText: return modelText("Tool EraseText", "Erase Text");
    case K::redact: return modelText("Tool Redact", "Redact");
    case K::password: return modelText("Tool Password", "Password");
    case K::chart: return modelText("Tool Chart", "Chart");
    case K::measureScale: return modelText("Tool MeasureScale", "Scale");
    case K::measureDistance: return modelText("Tool MeasureDistance", "Distance");
    case K::measurePerimeter: return modelText("Tool MeasurePerimeter", "Perimeter");
    case K::measureArea: return modelText("Tool MeasureArea", "Area");
    case K::measureAngle: return modelText("Tool MeasureAngle", "Angle");
    case K::fillDate: return modelText("Tool Date", "Date");
    case K::fillCheckmark: return modelText("Tool Checkmark", "Checkmark");
    case K::fillCross: return modelText("Tool Cross", "Cross");
    }
    return {};
}

std::vector<ToolOptionSection> EditorTool::optionSections() const
{
    using S = ToolOptionSection;
    using K = Kind;
    switch (kind) {
    case K::textMarkup: return {S::color, S::opacity};
    case K::shape:
        switch (shapeType) {
        case ShapeType::rectangle:
        case ShapeType::circle:
            return {S::color, S::thickness, S::borderStyle, S::hatchPattern, S::fillColor, S::opacity};
        case ShapeType::line:
        case ShapeType::arrow: return {S::color, S::thickness, S::borderStyle, S::arrowEnd, S::opacity};
        case ShapeType::cloud:
        case ShapeType::callout: return {S::color, S::thickness, S::borderStyle, S::fillColor, S::opacity};
        }
        return {};
    case K::stamp:
    case K::fillCheckmark:
    case K::fillCross: return {S::opacity};
    case K::pen:
    case K::highlighter:
    case K::marker: return {S::color, S::thickness, S::opacity};
    case K::stickyNote: return {S::noteIcon, S::color, S::opacity};
    case K::polygon: return {S::color, S::thickness, S::borderStyle, S::fillColor, S::opacity};
    case K::polyline: return {S::color, S::thickness, S::borderStyle, S::opacity};
    case K::text:
    case K::fillText:
        return {S::textColor, S::color,    S::borderStyle, S::fillColor,    S::fontName,
                S::fontSize,  S::fontWeight, S::textAlignment, S::opacity};
    case K::link:
    case K::audio: return {S::color, S::opacity};
    case K::fileAttach: return {S::fileOpen, S::color, S::opacity};
    case K::eraseText:
    case K::redact: return {S::color};
    case K::measureDistance:
    case K::measurePerimeter:
        return {S::color, S::thickness, S::borderStyle, S::measureScale, S::fontSize, S::opacity};
    case K::measureArea:
        return {S::color, S::thickness, S::borderStyle, S::fillColor, S::measureScale, S::fontSize, S::opacity};
    case K::measureAngle: return {S::color, S::thickness, S::borderStyle, S::fontSize, S::opacity};
    default: return {};
    }
}

} // namespace davu
