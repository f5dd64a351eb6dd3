/*
 * Renders the canvas with a selection, a group or drag feedback and checks what is drawn on top of
 * the annotations. Expected positions mostly come from the frame that selectionHandles returns, so
 * the tests tie the painting to the computed layout and do not repeat its numbers. The images have
 * no picture file, and their overlays are recognised by colour. Where an overlay can't be picked
 * out by colour, as with the drag label, two renders that differ in one setting are compared.
 */
#include "tools/support/CanvasFixture.h"

#include "design/DSPalette.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

ImageAnnotation imageAt(const QRectF& canvasBox)
{
    ImageAnnotation a;
    a.id = QUuid::createUuid();
    // QRectF's bottom is y plus height, so a canvas box from y 300 to 400 gets the page y 392.
    a.bounds = QRectF(canvasBox.x(), 792 - canvasBox.bottom(), canvasBox.width(), canvasBox.height());
    return a;
}

// Resolved for the light appearance, so the colour checks hold only while the fixture renders in
// light mode.
QColor accent() { return DSPalette::accent().resolve(Appearance::light); }

} // namespace

TEST(CanvasOverlays, SelectionShowsFrameHandlesAndKnobWhereTheFrameSays)
{
    CanvasFixture f;
    const auto image = imageAt({200, 300, 100, 100});
    f.store->addAnnotation(image);
    f.store->select(image.id);
    const QImage out = f.render();
    const auto frame = f.canvas.selectionHandles(image, 0).frame;
    // Frame line just inside the frame rectangle, half way along the top edge
    // between two handles.
    EXPECT_TRUE(hasColour(out, {frame.rect.left() + 30, frame.rect.top() + 0.5}, accent(), 30));
    // value() gives a default point for a missing key, so a handle without a centre would be
    // probed at (0, 0) and fail there.
    EXPECT_TRUE(hasColour(out, frame.centers.value(EditFrameHandle::se), Qt::white, 30));
    ASSERT_TRUE(frame.knob);
    // Probes 8 left of the knob's centre to meet its coloured body and not whatever is drawn in
    // the middle.
    EXPECT_TRUE(hasColour(out, *frame.knob + QPointF(-8, 0), accent(), 30));
    // Only the corners of a corners-locked image.
    EXPECT_TRUE(isClear(out, frame.centers.value(EditFrameHandle::e) + QPointF(3, 0)));
}

TEST(CanvasOverlays, LockedSelectionShowsTheBadgeOnTheNortheastCorner)
{
    CanvasFixture f;
    auto image = imageAt({200, 300, 100, 100});
    image.isLocked = true;
    f.store->addAnnotation(image);
    f.store->select(image.id);
    const QImage out = f.render();
    const auto frame = f.canvas.selectionHandles(image, 0).frame;
    // A locked frame shows no handles but still knows their centres, and the badge is placed by
    // one of them. Dropping the centres for locked frames would move it.
    const QPointF badge = frame.centers.value(EditFrameHandle::ne);
    // The badge's surface fill sits between its ring and its symbol.
    EXPECT_TRUE(hasColour(out, badge + QPointF(0, 7), DSPalette::surface().resolve(Appearance::light), 40));
    EXPECT_TRUE(isClear(out, frame.centers.value(EditFrameHandle::se) + QPointF(4, 4))) << "no handles";
}

TEST(CanvasOverlays, SelectedVertexIsFilledOthersAreWhite)
{
    CanvasFixture f;
    PolyShapeAnnotation poly;
    poly.id = QUuid::createUuid();
    // A black outline can't be mistaken for the accent or for white, so those two colours must
    // come from the vertex handles.
    poly.color = QStringLiteral("#000000");
    poly.vertices = {QPointF(100, 692), QPointF(300, 692), QPointF(200, 492)};
    poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, poly.lineWidth);
    f.store->addAnnotation(poly);
    f.store->select(poly.id);
    // Index 2 is the vertex at page (200, 492), which is canvas (200, 300); the white probe at
    // (300, 100) is index 1.
    f.store->setSelectedVertexIndex(2);
    const QImage out = f.render();
    EXPECT_TRUE(hasColour(out, {200, 300}, accent(), 30));
    EXPECT_TRUE(hasColour(out, {300, 100}, Qt::white, 30));
}

TEST(CanvasOverlays, DragLabelStaysInsideTheCanvas)
{
    struct Case {
        const char* name;
        QRectF box;
        AnnotationCanvasView::DragLabelKind kind;
        std::function<void(const QRect& label, const SelectionHandleLayout::Frame&)> check;
    };
    const std::vector<Case> cases = {
        {"size label under the selection", {200, 300, 100, 100}, AnnotationCanvasView::DragLabelKind::size,
         [](const QRect& label, const SelectionHandleLayout::Frame& frame) {
             // The label goes 8 below whichever is lower, the frame or the knob. Here the knob is
             // above the frame, so the frame's bottom counts.
             EXPECT_NEAR(label.top(), frame.knob->y() > frame.rect.bottom() ? frame.knob->y() + 8 : frame.rect.bottom() + 8, 2);
             EXPECT_NEAR(label.center().x(), frame.rect.center().x(), 2);
         }},
        {"size label moves above near the bottom", {200, 730, 100, 50}, AnnotationCanvasView::DragLabelKind::size,
         [](const QRect& label, const SelectionHandleLayout::Frame& frame) {
             // Below the box, which ends at 780, a label 8 away and 22 high would reach 810, past
             // the canvas's 792. It therefore goes above the knob, not merely above the frame.
             EXPECT_LT(label.bottom(), frame.knob->y() - 8 + 1);
         }},
        {"angle label left of a knob at the right edge", {560, 300, 50, 50},
         AnnotationCanvasView::DragLabelKind::angle,
         [](const QRect& label, const SelectionHandleLayout::Frame& frame) {
             // The knob is centred over the box at x 585. A label starting 20 to its right would
             // have just 7 points before the edge at 612, so it is put on the left at the same
             // distance.
             EXPECT_LE(label.right(), frame.knob->x() - 20 + 1);
             EXPECT_NEAR(label.center().y(), frame.knob->y(), 2);
         }},
    };
    for (const Case& c : cases) {
        CanvasFixture f;
        const auto image = imageAt(c.box);
        f.store->addAnnotation(image);
        const auto frame = f.canvas.selectionHandles(image, 0).frame;
        const QImage without = f.render();
        f.store->select(image.id);
        const QImage selected = f.render();
        f.canvas.setDragLabel(QStringLiteral("120 × 80 pt"), c.kind);
        const QImage labelled = f.render();
        // Finds the label as the bounding box of all pixels that differ from the render without
        // it. This works only if setting the label changes nothing else on the canvas.
        QRect label;
        for (int y = 0; y < labelled.height(); ++y)
            for (int x = 0; x < labelled.width(); ++x)
                if (labelled.pixelColor(x, y) != selected.pixelColor(x, y))
                    label |= QRect(x, y, 1, 1);
        ASSERT_FALSE(label.isEmpty()) << c.name;
        EXPECT_TRUE(QRect(0, 0, 612, 792).contains(label)) << c.name;
        EXPECT_EQ(label.height(), 22) << c.name;
        c.check(label, frame);
        (void)without;
    }
}

TEST(CanvasOverlays, DragLabelWithoutSelectionNeedsTheMultiSelectTool)
{
    CanvasFixture f;
    const auto image = imageAt({200, 300, 100, 100});
    f.store->addAnnotation(image);
    f.store->setMultiSelection({image.id});
    const QImage group = f.render();
    f.canvas.setDragLabel(QStringLiteral("45°"), AnnotationCanvasView::DragLabelKind::angle);
    // The label is set but not drawn: a group without a single selected annotation needs the
    // multi-select tool as well. The whole images are compared, so a stray pixel would fail.
    EXPECT_EQ(f.render(), group) << "another tool: no label";
    f.toolState->setCurrentTool(EditorTool(EditorTool::Kind::multiSelect));
    EXPECT_NE(f.render(), group);
}

TEST(CanvasOverlays, ClearingDragFeedbackForgetsLabelKindAndGuides)
{
    CanvasFixture f;
    f.canvas.setDragLabel(QStringLiteral("10°"), AnnotationCanvasView::DragLabelKind::angle);
    // A one-pixel line at x 10.5 fills pixel column 10 exactly; at a whole number it would be
    // spread over two columns and look paler.
    f.canvas.snapGuideSegments = {{QPointF(10.5, 0), QPointF(10.5, 500)}};
    const QImage guides = f.render();
    EXPECT_TRUE(hasColour(guides, {10.5, 250}, AnnotationCanvasView::snapGuideColor(), 40));
    f.canvas.clearDragFeedback();
    EXPECT_FALSE(f.canvas.dragLabel());
    // The kind goes back to size, so an angle label from one drag does not decide where the next
    // drag's label is placed.
    EXPECT_EQ(f.canvas.dragLabelKind(), AnnotationCanvasView::DragLabelKind::size);
    EXPECT_TRUE(f.canvas.snapGuideSegments.empty());
    // The canvas holds no annotation, so once the feedback is cleared there must be nothing
    // painted at all.
    EXPECT_TRUE(paintedBox(f.render()).isEmpty());
}

TEST(CanvasOverlays, GroupMembersOutlinedInTheirLockColour)
{
    CanvasFixture f;
    auto open = imageAt({100, 100, 100, 100});
    auto locked = imageAt({300, 100, 100, 100});
    locked.isLocked = true;
    f.store->addAnnotation(open);
    f.store->addAnnotation(locked);
    f.store->setMultiSelection({open.id, locked.id});
    const QImage out = f.render();
    // Outlines lie 2 points outside each member: along the bottom edges,
    // away from the group frame, count the pixels of each colour.
    auto count = [&](int left, const QColor& colour) {
        int n = 0;
        // Leaves out 10 points at either end, away from the corners. The members end at y 200, as
        // does the group frame, so the outline is looked for in the two rows beneath.
        for (int x = left + 10; x < left + 90; ++x)
            for (int y = 201; y <= 202; ++y) {
                const QColor c = out.pixelColor(x, y);
                // The low alpha limit lets antialiased pixels count, while the colour itself must
                // match within 20 per channel.
                n += c.alpha() > 60 && std::abs(c.red() - colour.red()) < 20 &&
                     std::abs(c.green() - colour.green()) < 20 && std::abs(c.blue() - colour.blue()) < 20;
            }
        return n;
    };
    // At most 160 pixels are examined, and more than 20 suffice, so the outline need not be solid.
    // The zero checks show that a member does not also get the other colour.
    EXPECT_GT(count(100, accent()), 20);
    EXPECT_EQ(count(100, AnnotationCanvasView::lockColor()), 0);
    EXPECT_GT(count(300, AnnotationCanvasView::lockColor()), 20);
    EXPECT_EQ(count(300, accent()), 0);
}
