// Annotations readers hide by their flags (Hidden, NoView) are not drawn, so
// the tools pass over them where they would lie: a click, a marquee and the
// eraser reach the annotation under them, or nothing.
#include "tools/controllers/EraserToolController.h"
#include "tools/controllers/MultiSelectToolController.h"
#include "tools/controllers/SelectToolController.h"

#include "tools/support/SelectFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace davu;
using namespace davu::test;

TEST(UnshownAnnotations, ClicksMarqueesAndTheEraserPassOverThem)
{
    // A shown rectangle at canvas (100, 100, 50, 50) under a hidden one, and
    // a hidden one alone at (300, 100, 50, 50).
    const ShapeAnnotation under = rectangleShape(100, 100, 50, 50);
    const ShapeAnnotation over = rectangleShape(100, 100, 50, 50);
    const ShapeAnnotation alone = rectangleShape(300, 100, 50, 50);
    const auto showing = std::make_shared<AnnotationShowing>();
    showing->hidden = {over.id, alone.id};
    const QPointF onBoth(125, 125), onAlone(325, 125);

    SelectFixture<SelectToolController> select;
    select.load({under, over, alone});
    select.canvas.setShowing(showing);
    ASSERT_TRUE(select.tool.hitAnnotation(0, {125, 792 - 125}));
    EXPECT_EQ(select.tool.hitAnnotation(0, {125, 792 - 125})->id(), under.id);
    EXPECT_FALSE(select.tool.hitAnnotation(0, {325, 792 - 125}));
    select.click(onAlone);
    EXPECT_FALSE(select.store->selectedAnnotationID());
    select.click(onBoth);
    EXPECT_EQ(select.store->selectedAnnotationID(), under.id);

    SelectFixture<MultiSelectToolController> multi;
    multi.load({under, over, alone});
    multi.canvas.setShowing(showing);
    multi.gesture({80, 80}, {400, 200});
    EXPECT_EQ(multi.store->multiSelectedIDs(), QSet<QUuid>{under.id}) << "a marquee over all three";
    multi.store->clearMultiSelection();
    multi.click(onAlone);
    EXPECT_TRUE(multi.store->multiSelectedIDs().isEmpty());
    multi.click(onBoth);
    EXPECT_EQ(multi.store->multiSelectedIDs(), QSet<QUuid>{under.id});

    SelectFixture<SelectToolController> erasing;
    erasing.load({under, over, alone});
    erasing.canvas.setShowing(showing);
    EraserToolController eraser(erasing.context);
    EXPECT_FALSE(eraser.erase({325, 792 - 125}, 0));
    EXPECT_TRUE(eraser.erase({125, 792 - 125}, 0));
    EXPECT_FALSE(erasing.store->annotationWithID(under.id));
    EXPECT_TRUE(erasing.store->annotationWithID(over.id));
    EXPECT_TRUE(erasing.store->annotationWithID(alone.id));
}
