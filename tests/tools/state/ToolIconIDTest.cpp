#include "tools/state/ToolIconID.h"

#include "design/DesignIcons.h"

#include <gtest/gtest.h>

using namespace davu;
using K = EditorTool::Kind;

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
        {K::select, "select"}, {K::multiSelect, "multi-select"}, {K::pen, "pen"},
        {K::highlighter, "highlighter"}, {K::marker, "brush"}, {K::eraser, "eraser"},
        {K::stickyNote, "note"}, {K::polygon, "polygon"}, {K::polyline, "polyline"}, {K::text, "text"},
        {K::image, "image"}, {K::stampPicker, "stamp"}, {K::sticker, "sticker"}, {K::signature, "signature"},
        {K::link, "link"}, {K::audio, "voice"}, {K::fileAttach, "attach"}, {K::editText, "edit-text"},
        {K::editImage, "image"}, {K::eraseText, "eraser"}, {K::redact, "redact"}, {K::password, "password"},
        {K::chart, "chart"}, {K::measureScale, "measure-scale"}, {K::measureDistance, "measure-distance"},
        {K::measurePerimeter, "measure-perimeter"}, {K::measureArea, "measure-area"},
        {K::measureAngle, "measure-angle"}, {K::fillText, "fill-text"}, {K::fillDate, "date"},
        {K::fillCheckmark, "checkmark"}, {K::fillCross, "cross"},
    };
    for (const auto& [tool, id] : cases) {
        EXPECT_EQ(iconID(tool), QString::fromLatin1(id)) << id;
        // Every tool shows a picture, plain and selected.
        EXPECT_FALSE(toolIconImage(iconID(tool), false).isNull()) << id;
        EXPECT_FALSE(toolIconImage(iconID(tool), true).isNull()) << id;
    }
}
