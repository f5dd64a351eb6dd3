/*
 * Checks the context that tools share, and the function that moves annotations. A small click tool
 * reaches the text editor callback and the canvas through the context, first with the callback
 * unset and then with the canvas deleted, to show that either may be missing. The context does not
 * keep the page view alive. The translation test then moves one annotation of several kinds by the
 * same offset and compares the bounds each kind ends up with.
 */
#include "tools/controllers/ToolContext.h"

#include "model/AnnotationStore.h"
#include "model/AnnotationTransforms.h"
#include "tools/controllers/ToolController.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/support/FakePageGeometry.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

// A tool in the shape of the click tools: it asks the editor for a text box
// through the context and otherwise changes the store itself.
class ClickTool : public ToolController {
public:
    using ToolController::ToolController;
    void mouseUp(const ToolMouse& m) override
    {
        // An unset callback is an empty std::function, and calling that would throw.
        if (context().requestTextEditor)
            context().requestTextEditor(std::nullopt, m.pdfPoint, m.pageIndex);
        if (auto* canvas = context().canvas())
            canvas->setNeedsDisplay();
    }
};

} // namespace

TEST(ToolContext, AbsentCallbacksAndViewsAreSkipped)
{
    auto store = std::make_shared<AnnotationStore>();
    auto pages = std::make_shared<test::FakePageGeometry>(std::vector<PageGeometry>{test::letterPage()});
    // The canvas has no parent and is deleted by hand further down, which lets the test end its
    // life while the context still refers to it.
    auto* canvas = new AnnotationCanvasView;
    ToolContext context(store, pages, canvas);
    ClickTool tool(context);
    EXPECT_EQ(&tool.context(), &context);

    ToolMouse mouse;
    mouse.pdfPoint = QPointF(10, 20);
    mouse.pageIndex = 0;
    tool.mouseUp(mouse); // nothing set: nothing happens
    EXPECT_TRUE(store->annotations().empty());

    std::vector<std::pair<QPointF, int>> asked;
    // Set after the tool was built: the tool refers to this very context, so it sees the callback
    // on its next click.
    context.requestTextEditor = [&](const std::optional<FreeTextAnnotation>& existing, QPointF p, int page) {
        EXPECT_FALSE(existing);
        asked.emplace_back(p, page);
    };
    delete canvas; // the editor dropped its canvas
    EXPECT_EQ(context.canvas(), nullptr);
    tool.mouseUp(mouse);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, QPointF(10, 20));

    // This was the only owning pointer, so the page view is destroyed here and the context must
    // report null rather than a dangling pointer.
    pages.reset();
    EXPECT_EQ(context.pdfView(), nullptr) << "the page view is only borrowed";
    EXPECT_EQ(&context.store(), store.get());
}

TEST(AnnotationTranslation, EachKindMovesItsOwnGeometryAndBounds)
{
    TextMarkupAnnotation markup;
    markup.bounds = QRectF(0, 0, 500, 500); // stale: the quads decide
    markup.quads = {QRectF(10, 10, 50, 10), QRectF(10, 30, 80, 10)};
    TextMarkupAnnotation noQuads;
    noQuads.bounds = QRectF(5, 5, 10, 10);
    PolyShapeAnnotation poly;
    poly.lineWidth = 4;
    poly.vertices = {QPointF(0, 0), QPointF(100, 0), QPointF(50, 80)};
    poly.bounds = QRectF(-50, -50, 1, 1);
    PolyShapeAnnotation noVertices;
    noVertices.bounds = QRectF(1, 1, 1, 1);
    MeasureAnnotation measure;
    measure.vertices = {QPointF(0, 0), QPointF(30, 40)};
    measure.bounds = QRectF(-10, -10, 60, 70);
    InkAnnotation ink;
    ink.strokes = {{QPointF(1, 2), QPointF(3, 4)}};
    ink.pointWidths = std::vector<std::vector<double>>{{1, 2}};
    ink.bounds = QRectF(0, 0, 5, 5);
    ink.rotation = 30;

    struct Case {
        const char* name;
        AnyAnnotation annotation;
        QRectF bounds;
    };
    // All cases move by (10, -5). The markup quads unite to (10, 10, 80, 30) and land at (20, 5).
    // The polygon's vertices span (0, 0, 100, 80), move to (10, -5), and grow by half the line
    // width of 4 on each side, giving (8, -7, 104, 84). Measurement and ink just shift the bounds
    // they had.
    const Case cases[] = {
        {"markup bounds are the moved quads", markup, QRectF(20, 5, 80, 30)},
        {"markup without quads", noQuads, QRectF()},
        {"polygon bounds from its vertices and width", poly, QRectF(8, -7, 104, 84)},
        {"polygon without vertices", noVertices, QRectF()},
        {"measurement keeps its bounds' size", measure, QRectF(0, -15, 60, 70)},
        {"ink", ink, QRectF(10, -5, 5, 5)},
    };
    for (const Case& c : cases) {
        const AnyAnnotation moved = translatedAnnotation(c.annotation, 10, -5);
        EXPECT_EQ(moved.bounds(), c.bounds) << c.name;
        EXPECT_EQ(moved.rotation(), c.annotation.rotation()) << c.name;
        EXPECT_EQ(moved.id(), c.annotation.id()) << c.name;
    }
    const auto movedInk = translatedAnnotation(ink, 10, -5);
    EXPECT_EQ(movedInk.as<InkAnnotation>()->strokes[0][1], QPointF(13, -1));
    // Widths belong to the points and not to the page, so a move leaves them alone.
    EXPECT_EQ(movedInk.as<InkAnnotation>()->pointWidths, ink.pointWidths);
    EXPECT_EQ(translatedAnnotation(measure, 10, -5).as<MeasureAnnotation>()->vertices[1], QPointF(40, 35));
}
