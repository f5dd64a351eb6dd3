/*
 * Maps an editor tool to the name of its icon. The kind is looked up first, and the markup or
 * shape type is read just for the two kinds that need it. Several kinds share an icon, so a name
 * can't be mapped back to one tool.
 */
#include "tools/ToolIconID.h"

namespace davu {

QString iconID(const EditorTool& tool)
{
    using K = EditorTool::Kind;
    switch (tool.kind) {
    // Leaving out a default lets compilers warn when a new enumerator isn't handled. A value that
    // matches no inner case leaves through the break and ends at the fallback below.
    case K::textMarkup:
        switch (tool.markupType) {
        case TextMarkupType::highlight: return QStringLiteral("highlight");
        case TextMarkupType::underline: return QStringLiteral("underline");
        case TextMarkupType::strikethrough: return QStringLiteral("strikethrough");
        case TextMarkupType::squiggly: return QStringLiteral("squiggly");
        }
        break;
    // The shape type matters here alone; the polygon and polyline tools are kinds of their own and
    // ignore it.
    case K::shape:
        switch (tool.shapeType) {
        case ShapeType::rectangle: return QStringLiteral("rectangle");
        case ShapeType::circle: return QStringLiteral("circle");
        case ShapeType::line: return QStringLiteral("line");
        case ShapeType::arrow: return QStringLiteral("arrow");
        case ShapeType::cloud: return QStringLiteral("cloud");
        case ShapeType::callout: return QStringLiteral("callout");
        }
        break;
    case K::stamp: return QStringLiteral("stamp");
    case K::select: return QStringLiteral("select");
    case K::multiSelect: return QStringLiteral("multi-select");
    case K::pen: return QStringLiteral("pen");
    case K::highlighter: return QStringLiteral("highlighter");
    // The icon name differs from the enumerator here, as it does for stickyNote, audio and
    // fileAttach, so names can't be derived from the kind.
    case K::marker: return QStringLiteral("brush");
    case K::eraser: return QStringLiteral("eraser");
    case K::stickyNote: return QStringLiteral("note");
    case K::polygon: return QStringLiteral("polygon");
    case K::polyline: return QStringLiteral("polyline");
    case K::text: return QStringLiteral("text");
    case K::image: return QStringLiteral("image");
    // Shares its icon with the stamp kind, so a change of name belongs in both places.
    case K::stampPicker: return QStringLiteral("stamp");
    case K::sticker: return QStringLiteral("sticker");
    case K::signature: return QStringLiteral("signature");
    case K::link: return QStringLiteral("link");
    case K::audio: return QStringLiteral("voice");
    case K::fileAttach: return QStringLiteral("attach");
    case K::editText: return QStringLiteral("edit-text");
    // Editing an image reuses the icon for inserting one, just as eraseText below reuses the
    // eraser.
    case K::editImage: return QStringLiteral("image");
    case K::eraseText: return QStringLiteral("eraser");
    case K::redact: return QStringLiteral("redact");
    case K::password: return QStringLiteral("password");
    case K::chart: return QStringLiteral("chart");
    case K::measureScale: return QStringLiteral("measure-scale");
    case K::measureDistance: return QStringLiteral("measure-distance");
    case K::measurePerimeter: return QStringLiteral("measure-perimeter");
    case K::measureArea: return QStringLiteral("measure-area");
    case K::measureAngle: return QStringLiteral("measure-angle");
    case K::fillText: return QStringLiteral("fill-text");
    case K::fillDate: return QStringLiteral("date");
    case K::fillCheckmark: return QStringLiteral("checkmark");
    case K::fillCross: return QStringLiteral("cross");
    }
    // Reached when no case returned, so the caller still gets a usable name instead of an empty
    // string.
    return QStringLiteral("select");
}

} // namespace davu
