#include "tools/state/ToolIconID.h"

#include "design/DesignIcons.h"

#include <gtest/gtest.h>

using namespace davu;
using ToolKind = EditorTool::Kind;

TEST(ToolIconID, EveryToolHasItsIcon)
{
    const std::pair<EditorTool, const char*> cases[] = {
        {EditorTool::textMarkup(TextMarkupType::highlight), "highlight"},
        {EditorTool::textMarkup(TextMarkupType::underline), "underline"},
        {EditorTool::textMarkup(TextMarkupType::strikethrough), "strikethrough"},
        {EditorTool::textMarkup(TextMarkupType::squiggly), "squiggly"},
        {EditorTool::shape(ShapeType::rectangle), "rectangle"},
        {EditorTool::shape(ShapeType::circle), "circle"},
        {EditorTool::shape(ShapeType::line), "line"},
        {EditorTool::shape(ShapeType::arrow), "arrow"},
        {EditorTool::shape(ShapeType::cloud), "cloud"},
        {EditorTool::shape(ShapeType::callout), "callout"},
        {EditorTool::stamp(QStringLiteral("approved")), "stamp"},
        {ToolKind::select, "select"}, {ToolKind::multiSelect, "multi-select"}, {ToolKind::pen, "pen"},
        {ToolKind::highlighter, "highlighter"}, {ToolKind::marker, "brush"}, {ToolKind::eraser, "eraser"},
        {ToolKind::stickyNote, "note"}, {ToolKind::polygon, "polygon"}, {ToolKind::polyline, "polyline"}, {ToolKind::text, "text"},
        {ToolKind::image, "image"}, {ToolKind::stampPicker, "stamp"}, {ToolKind::sticker, "sticker"}, {ToolKind::signature, "signature"},
        {ToolKind::link, "link"}, {ToolKind::audio, "voice"}, {ToolKind::fileAttach, "attach"}, {ToolKind::editText, "edit-text"},
        {ToolKind::editImage, "image"}, {ToolKind::eraseText, "eraser"}, {ToolKind::redact, "redact"}, {ToolKind::password, "password"},
        {ToolKind::chart, "chart"}, {ToolKind::measureScale, "measure-scale"}, {ToolKind::measureDistance, "measure-distance"},
        {ToolKind::measurePerimeter, "measure-perimeter"}, {ToolKind::measureArea, "measure-area"},
        {ToolKind::measureAngle, "measure-angle"}, {ToolKind::fillText, "fill-text"}, {ToolKind::fillDate, "date"},
        {ToolKind::fillCheckmark, "checkmark"}, {ToolKind::fillCross, "cross"},
    };
    for (const auto& [tool, id] : cases) {
        EXPECT_EQ(iconID(tool), QString::fromLatin1(id)) << id;
        // Every tool shows a picture, plain and selected.
        EXPECT_FALSE(toolIconImage(iconID(tool), false).isNull()) << id;
        EXPECT_FALSE(toolIconImage(iconID(tool), true).isNull()) << id;
    }
}
