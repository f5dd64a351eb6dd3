/*
 * Checks the path from a tool to its picture: iconID turns the tool into an id, and toolIconImage
 * must turn that id into a non-null image in both states. A changed id and an absent picture
 * therefore fail at different checks.
 */
#include "tools/state/ToolIconID.h"

#include "design/DesignIcons.h"

#include <gtest/gtest.h>

using namespace davu;
using TK = EditorTool::Kind;

TEST(ToolIconID, EveryToolHasItsIcon)
{
    // Ids need not be unique: stamp and stampPicker share "stamp", image and editImage share
    // "image", eraser and eraseText share "eraser". The table is written by hand, so a new tool is
    // covered only once it has a row here.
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
        {TK::select, "select"}, {TK::multiSelect, "multi-select"}, {TK::pen, "pen"},
        {TK::highlighter, "highlighter"}, {TK::marker, "brush"}, {TK::eraser, "eraser"},
        {TK::stickyNote, "note"}, {TK::polygon, "polygon"}, {TK::polyline, "polyline"}, {TK::text, "text"},
        {TK::image, "image"}, {TK::stampPicker, "stamp"}, {TK::sticker, "sticker"}, {TK::signature, "signature"},
        {TK::link, "link"}, {TK::audio, "voice"}, {TK::fileAttach, "attach"}, {TK::editText, "edit-text"},
        {TK::editImage, "image"}, {TK::eraseText, "eraser"}, {TK::redact, "redact"}, {TK::password, "password"},
        {TK::chart, "chart"}, {TK::measureScale, "measure-scale"}, {TK::measureDistance, "measure-distance"},
        {TK::measurePerimeter, "measure-perimeter"}, {TK::measureArea, "measure-area"},
        {TK::measureAngle, "measure-angle"}, {TK::fillText, "fill-text"}, {TK::fillDate, "date"},
        {TK::fillCheckmark, "checkmark"}, {TK::fillCross, "cross"},
    };
    for (const auto& [tool, id] : cases) {
        EXPECT_EQ(iconID(tool), QString::fromLatin1(id)) << id;
        // Every tool shows a picture, plain and selected.
        EXPECT_FALSE(toolIconImage(iconID(tool), false).isNull()) << id;
        // The image is looked up with the result of iconID, not with the expected id, so it tests
        // what the tool would really show.
        EXPECT_FALSE(toolIconImage(iconID(tool), true).isNull()) << id;
    }
}
