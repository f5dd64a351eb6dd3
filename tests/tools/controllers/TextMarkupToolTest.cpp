/*
 * Drives the text markup tool with simulated mouse gestures and checks what each gesture leaves
 * behind. While the button is down the result shows as preview quads on the canvas; the release
 * turns it into one annotation and clears the preview. A drag over text gives one quad per line,
 * and a drag over a page without text gives the dragged rectangle itself. The fixture feeds the
 * tool pages of a PDF built in memory, while the last test sends mouse events to a tool that has
 * neither canvas nor page lookup.
 */
#include "platform/pdf/PdfDocument.h"
#include "tools/controllers/TextMarkupToolController.h"
#include "tools/support/ToolDriver.h"
#include "support/PdfFixtureBuilder.h"

#include <gtest/gtest.h>

using namespace davu;
using davu::test::ToolDriver;

namespace {

// Page 0 holds three lines of text at the top; the rest of the page is empty.
struct MarkupFixture : ToolDriver {
    PdfDocument document;
    // The lookup captures this and reads document at each call, so the tool sees the PDF that the
    // constructor body assigns only after this member has been built.
    TextMarkupToolController tool{context, [this](int i) { return document.page(i); }};
    MarkupFixture()
    {
        test::FixturePage page;
        page.lines = {"First line of text", "Second line here", "Third and last"};
        page.fontSize = 14;
        auto opened = PdfDocument::openData(test::PdfFixtureBuilder().addPage(page).addPage(test::FixturePage{}).build());
        if (opened)
            document = opened.value();
        useTool(EditorTool::textMarkup(TextMarkupType::highlight));
        use(tool);
    }
    PdfPage page() const { return document.page(0); }
    // Centre of the character at an index of the page text.
    QPointF charCentre(int index) const { return page().characterBounds(index).center(); }
};

} // namespace

TEST(TextMarkupTool, DragAcrossThreeLinesMarksOneQuadPerLine)
{
    MarkupFixture f;
    ASSERT_FALSE(f.page().isNull());
    const QString text = f.page().string();
    ASSERT_TRUE(text.startsWith("First line")) << text.toStdString();
    const QPointF from = f.charCentre(0);
    const QPointF to = f.charCentre(int(text.size()) - 1);
    f.toolState().setCurrentTextMarkupType(TextMarkupType::underline);
    f.press(f.at(from));
    f.drag(f.at(to));
    // The preview quads are optional, so their presence is asserted before they are dereferenced.
    ASSERT_TRUE(f.canvas.textMarkupPreviewQuads);
    EXPECT_EQ(f.canvas.textMarkupPreviewQuads->size(), 3u);
    EXPECT_EQ(f.canvas.textMarkupPreviewType, TextMarkupType::underline);
    f.toolState().setCurrentTextMarkupType(TextMarkupType::strikethrough); // the type at release counts
    f.release(f.at(to));
    const auto marks = f.all<TextMarkupAnnotation>();
    ASSERT_EQ(marks.size(), 1u);
    const auto& m = marks[0];
    EXPECT_EQ(m.markupType, TextMarkupType::strikethrough);
    ASSERT_EQ(m.quads.size(), 3u);
    // In line order, top line first, and the bounds are their union.
    EXPECT_GT(m.quads[0].center().y(), m.quads[1].center().y());
    // Page y grows upwards, so a line further up the page has the larger y.
    EXPECT_GT(m.quads[1].center().y(), m.quads[2].center().y());
    EXPECT_EQ(m.bounds, m.quads[0].united(m.quads[1]).united(m.quads[2]));
    EXPECT_FALSE(f.canvas.textMarkupPreviewQuads);
    EXPECT_FALSE(f.canvas.textMarkupPreviewPage);
    EXPECT_EQ(f.undoSteps(), 1);
}

TEST(TextMarkupTool, WithoutTextTheDraggedRectangleIsMarked)
{
    struct Case {
        QPointF from, to;
        std::optional<QRectF> quad;
    };
    // The third drag is 3 across and 4 up, a distance of exactly 5. In the last, x = 800 is cut to
    // the page width, 612 - 500 = 112, and the downward drag from y 100 to 50 is normalised to
    // start at 50.
    const std::vector<Case> cases = {
        {{100, 100}, {200, 160}, QRectF(100, 100, 100, 60)},
        {{100, 100}, {200, 100.5}, std::nullopt}, // height 1 or less: nothing
        {{100, 100}, {103, 104}, std::nullopt},   // exactly 5 points: no markup
        {{500, 100}, {800, 50}, QRectF(500, 50, 112, 50)}, // the release is clamped
    };
    for (const auto& c : cases) {
        // A new fixture per case keeps the marks of one drag out of the next count.
        MarkupFixture f;
        f.dragLine(f.at(c.from, 1), f.at(c.to, 1)); // page 1 has no text
        const auto marks = f.all<TextMarkupAnnotation>();
        ASSERT_EQ(marks.size(), c.quad ? 1u : 0u) << c.to.x();
        if (c.quad) {
            EXPECT_EQ(marks[0].quads, std::vector<QRectF>{*c.quad});
            EXPECT_EQ(marks[0].pageIndex, 1);
        }
    }
}

TEST(TextMarkupTool, QuadsOfTheFreeFunction)
{
    MarkupFixture f;
    // Whitespace-only selections count as no text; a null page has none.
    EXPECT_EQ(textMarkupQuads(PdfPage(), {10, 10}, {50, 60}), std::vector<QRectF>{QRectF(10, 10, 40, 50)});
    EXPECT_TRUE(textMarkupQuads(PdfPage(), {10, 10}, {10.5, 60}).empty());
    // Characters 0 and 4 are the ends of the word "First", so one line and one quad are expected.
    const QPointF a = f.charCentre(0), b = f.charCentre(4);
    const auto quads = textMarkupQuads(f.page(), a, b);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(quads[0].contains(a));
    EXPECT_TRUE(quads[0].contains(b));
}

TEST(TextMarkupTool, WithoutCanvasTheReleaseStillMarks)
{
    auto store = std::make_shared<AnnotationStore>();
    auto pages = std::make_shared<test::FakePageGeometry>(std::vector<PageGeometry>{test::letterPage()});
    // Without a canvas there is nowhere to preview, and the empty page lookup below would throw if
    // it were called, so the tool has to test both before using them.
    ToolContext context(store, pages, nullptr);
    TextMarkupToolController tool(context, {});
    ToolMouse m;
    m.page = test::letterPage();
    m.pdfPoint = {100, 100};
    tool.mouseDown(m);
    m.pdfPoint = {200, 200};
    tool.mouseDragged(m);
    tool.mouseUp(m);
    EXPECT_EQ(store->annotations().size(), 1u);
}
