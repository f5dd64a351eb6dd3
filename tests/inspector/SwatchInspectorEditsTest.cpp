/*
 * Applies colour, tile, slider and text edits through the inspector and checks where they land. An
 * edit can go to the selected annotation, to the current tool's defaults, or to a text draft that
 * is still being typed; several tests check that one target changes while another stays put. Undo
 * behaviour is followed throughout: a drag makes one step, a refused or purely visual update makes
 * none. Tests open the panel on a store first, and call reload() after changing the selection or
 * tool themselves.
 */
#include "InspectorPanelFixture.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

TEST_F(InspectorTest, ToolDefaultsChangeWhenNothingIsSelected)
{
    auto rect = shape(ShapeType::rectangle);
    auto other = shape(ShapeType::circle);
    open(storeWith(rect, false));
    m_store->addAnnotation(other);
    // Adding the second annotation was itself undoable. Clearing the stack here makes the later
    // canUndo() check speak for the inspector's edits alone.
    m_store->undoManager().removeAllActions();
    m_store->setMultiSelection({rect.id, other.id}); // a group selection is never edited here
    m_toolState->setCurrentTool(EditorTool::shape(ShapeType::rectangle));
    m_view->reload();
    const AnyAnnotation before = stored();

    // The first argument picks the colour row: 1 is the stroke row, while 0 is text and 2 is fill.
    // The tile picks below pass an index, where hatch 3 means diagonal and border 1 means dashed.
    m_view->edits().swatchPicked(1, QString("#7C3AED"));
    m_view->edits().setFillColor(QString("#22C55E"));
    m_view->edits().pickHatchPattern(3);
    m_view->edits().pickBorderStyle(1);
    drag(m_view->sliderRows().thicknessSlider(), {4, 6});
    const ToolDefaults d = m_toolState->currentToolDefaults();
    EXPECT_EQ(d.color, "#7C3AED");
    EXPECT_EQ(d.fillColor, "#22C55E");
    EXPECT_EQ(d.hatchPattern, HatchPattern::diagonal);
    EXPECT_EQ(d.borderStyle, BorderStyle::dashed);
    EXPECT_NEAR(d.lineWidth, 6, 0.01);
    EXPECT_EQ(stored(), before) << "no single annotation is selected";
    EXPECT_FALSE(m_store->undoManager().canUndo());
    // The marks follow the new defaults as well: #7C3AED is the swatch at index 5 of the stroke
    // row.
    EXPECT_TRUE(m_view->colorRows().swatches(1)[5]->isSelected());
    EXPECT_TRUE(m_view->tileRows().hatchTiles()[3]->isSelectedTile());
    // Five edits were made, but the drag may report more than once on its way from 4 to 6, so this
    // is a lower bound.
    EXPECT_GE(m_changes, 5);
}


TEST_F(InspectorTest, SliderDragIsOneUndoStep)
{
    auto ink = annotation<InkAnnotation>();
    ink.opacity = 1;
    open(storeWith(ink));
    // The store sees the intermediate values 0.9 and 0.7 too, but they belong to one continuous
    // change that has ended once the slider is released.
    drag(m_view->sliderRows().opacitySlider(), {0.9, 0.7, 0.5});
    EXPECT_NEAR(stored().opacity(), 0.5, 1e-3);
    EXPECT_NEAR(m_toolState->currentToolDefaults().opacity, 0.5, 1e-3);
    EXPECT_FALSE(m_store->isContinuousChangeRunning());
    EXPECT_EQ(m_view->sliderRows().opacityPill()->text(), "50%");
    // undoSteps() undoes as it counts, which is why the opacity is back at 1 on the next line.
    EXPECT_EQ(undoSteps(*m_store), 1);
    EXPECT_EQ(stored().opacity(), 1);
    EXPECT_NEAR(m_toolState->currentToolDefaults().opacity, 0.5, 1e-3) << "undo leaves tool defaults alone";
}


TEST_F(InspectorTest, DragBackToTheStartRecordsNothingAndKeyboardStepsEachRecordOne)
{
    auto ink = annotation<InkAnnotation>();
    ink.lineWidth = 10.25; // a value the slider's steps hit exactly
    open(storeWith(ink));
    // The drag passes through 8 and 12 and ends on the value it began with, so the net change is
    // nothing and no undo step may remain.
    drag(m_view->sliderRows().thicknessSlider(), {8, 12, 10.25});
    EXPECT_EQ(stored().as<InkAnnotation>()->lineWidth, 10.25);
    EXPECT_FALSE(m_store->undoManager().canUndo());

    auto* slider = m_view->sliderRows().thicknessSlider();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    // Separates the two key presses. Edits made in the same pass of the event loop otherwise share
    // an undo group and would count as one step.
    m_store->undoManager().closeGroup();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_GT(stored().as<InkAnnotation>()->lineWidth, 10.25);
    EXPECT_EQ(undoSteps(*m_store), 2);
}


TEST_F(InspectorTest, ReloadWritesSlidersWithoutEditing)
{
    auto ink = annotation<InkAnnotation>();
    ink.opacity = 0.3;
    ink.lineWidth = 7;
    open(storeWith(ink));
    auto other = annotation<InkAnnotation>();
    other.opacity = 0.9;
    m_store->addAnnotation(other);
    m_store->undoManager().removeAllActions();
    m_store->select(other.id);
    // Reloading moves the sliders from the first ink's values to the second's. If those
    // programmatic moves counted as edits, they would write to an annotation and leave something
    // to undo.
    m_view->reload();
    EXPECT_DOUBLE_EQ(m_view->sliderRows().opacitySlider()->doubleValue(), 0.9);
    EXPECT_EQ(m_store->annotations().front().opacity(), 0.3);
    EXPECT_FALSE(m_store->undoManager().canUndo());
}


TEST_F(InspectorTest, DiscreteEditsReachTheSelectionOnePerStep)
{
    auto text = annotation<FreeTextAnnotation>(QRectF(50, 50, 300, 40));
    text.text = "Hello";
    text.autoSize = true;
    text.fontWeight = FontWeight::bold;
    open(storeWith(text));
    m_toolState->setCurrentTool(EditorTool::Kind::text);

    m_view->edits().swatchPicked(1, QString("#EC4899")); // the box's border, not its text
    EXPECT_EQ(stored().as<FreeTextAnnotation>()->borderColor, "#EC4899");
    EXPECT_EQ(stored().color(), text.color);
    EXPECT_EQ(m_toolState->currentToolDefaults().textBorderColor, "#EC4899");

    // Middle is stored as an absent value in the annotation, but spelled out in the tool defaults.
    // Index 0, picked next, is stored explicitly as top.
    m_view->edits().pickVerticalAlignment(1);
    EXPECT_FALSE(stored().as<FreeTextAnnotation>()->verticalAlignment);
    EXPECT_EQ(m_toolState->currentToolDefaults().verticalAlignment, TextVerticalAlignment::middle);
    m_view->edits().pickVerticalAlignment(0);
    EXPECT_EQ(stored().as<FreeTextAnnotation>()->verticalAlignment, TextVerticalAlignment::top);

    // The box starts out bold, so toggling makes it regular. The lettering changes width with
    // that, hence the refit checked below.
    m_view->edits().toggleBold();
    const FreeTextAnnotation after = *stored().as<FreeTextAnnotation>();
    EXPECT_EQ(after.fontWeight, FontWeight::regular);
    EXPECT_EQ(after.bounds, after.fittedBounds()) << "an auto-sized box is refitted";
    EXPECT_EQ(undoSteps(*m_store), 1) << "all in one pass of the event loop";
}


TEST_F(InspectorTest, FillOnlyReachesAreaMeasurementsAndFontSizeSteps)
{
    auto distance = measurement(MeasureKind::distance);
    open(storeWith(distance));
    // A distance has no area to fill, so the colour must not be written to it, even though it is
    // the selected annotation.
    m_view->edits().setFillColor(QString("#22C55E"));
    EXPECT_FALSE(stored().as<MeasureAnnotation>()->fillColor);

    auto area = measurement(MeasureKind::area);
    m_store->addAnnotation(area);
    m_store->select(area.id);
    m_view->reload();
    m_view->edits().setFillColor(QString("#22C55E"));
    EXPECT_EQ(m_store->annotationWithID(area.id)->as<MeasureAnnotation>()->fillColor, "#22C55E");

    // The sizes stop at both ends: a step up from 72 stays at 72, and a step down from 8.4 lands
    // on 8.
    m_view->sliderRows().fontSizeSlider()->setDoubleValue(72);
    m_view->stepFontSize(+1);
    EXPECT_EQ(m_view->sliderRows().fontSizeSlider()->doubleValue(), 72);
    m_view->sliderRows().fontSizeSlider()->setDoubleValue(8.4);
    m_view->stepFontSize(-1);
    EXPECT_EQ(m_view->sliderRows().fontSizeSlider()->doubleValue(), 8);
    const MeasureAnnotation m = *m_store->annotationWithID(area.id)->as<MeasureAnnotation>();
    EXPECT_EQ(m.labelFontSize, 8);
    // The label size plays into the measurement's bounds, so they must be recomputed along with
    // it.
    EXPECT_EQ(m.bounds, m.computedBounds());
}


TEST_F(InspectorTest, WhileTypingTheDraftChangesAndTheStoreDoesNot)
{
    auto rect = shape(ShapeType::rectangle);
    rect.isLocked = true;
    open(storeWith(rect));
    auto draft = annotation<FreeTextAnnotation>();
    draft.color = "#2D5BFF";
    draft.borderColor = "#EF4444";
    int applied = 0;
    // The view gets a copy of the draft here; its changes come back as functions through
    // applyToTextDraft, which run on the local draft. Both lambdas capture locals by reference and
    // must not be called after this test returns.
    m_view->subject().textDraft = [&] { return std::optional(draft); };
    m_view->subject().applyToTextDraft = [&](const SwatchInspectorView::TextDraftChange& change) {
        ++applied;
        change(draft);
    };
    m_view->reload();
    EXPECT_FALSE(m_view->isLockDimmed()) << "the draft is the subject, not the locked rectangle";
    EXPECT_TRUE(m_view->layoutCard()->isHidden());
    EXPECT_TRUE(m_view->keysCard()->isHidden());
    EXPECT_TRUE(m_view->colorRows().swatches(0)[4]->isSelected()) << "text colour from the draft's colour";
    EXPECT_TRUE(m_view->colorRows().swatches(1)[1]->isSelected()) << "stroke colour from its border";

    // Index 4 is dash-dot-dot. The row serves four annotation kinds and hands the draft a change
    // for each, though the draft takes on the style just once in effect.
    m_view->edits().pickBorderStyle(4);
    EXPECT_EQ(applied, 4) << "once for each kind of the row";
    EXPECT_EQ(draft.borderStyle, BorderStyle::dashDotDot);
    EXPECT_EQ(stored().as<ShapeAnnotation>()->borderStyle, rect.borderStyle);
    EXPECT_FALSE(m_store->undoManager().canUndo());
}


TEST_F(InspectorTest, ChartButtonAsksForTheSelectedChart)
{
    auto chart = annotation<ChartAnnotation>();
    open(storeWith(chart));
    EXPECT_EQ(visibleCards(), (std::vector<S>{S::chartEdit, S::opacity}));
    // Stays empty unless the signal arrives, so the comparison also proves that it was sent.
    // Asking for the chart editor edits nothing, hence no counted change.
    std::optional<QUuid> asked;
    QObject::connect(m_view.get(), &SwatchInspectorView::chartEditWanted, [&](const ChartAnnotation& c) { asked = c.id; });
    m_view->requestChartEdit();
    EXPECT_EQ(asked, chart.id);
    EXPECT_EQ(m_changes, 0);
}


TEST_F(InspectorTest, ColourPanelShowsTheRowsColourAndAppliesChanges)
{
    auto rect = shape(ShapeType::rectangle);
    rect.fillColor = "#22C55E";
    open(storeWith(rect));
    // Pressing the fill row's custom button makes that row the target of the shared colour panel
    // and loads its present colour.
    m_view->colorRows().customButton(2)->onClick();
    QColorDialog* panel = SharedColorPanel::panel();
    EXPECT_EQ(panel->currentColor(), QColor("#22C55E"));
    EXPECT_FALSE(panel->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(stored().as<ShapeAnnotation>()->fillColor, "#22C55E") << "showing the colour applies nothing";

    panel->setCurrentColor(QColor("#7C3AED"));
    EXPECT_EQ(stored().as<ShapeAnnotation>()->fillColor, "#7C3AED");
    EXPECT_EQ(m_view->colorRows().customButton(2)->customHex(), std::nullopt) << "a palette colour marks its swatch";
    // This colour is not in the palette, so no swatch can carry the mark and the custom button
    // shows the hex value instead.
    panel->setCurrentColor(QColor("#010203"));
    EXPECT_EQ(m_view->colorRows().customButton(2)->customHex(), "#010203");

    // The panel keeps serving the fill row until another custom button is pressed.
    m_view->colorRows().customButton(1)->onClick();
    // The stroke row is now the target: its colour changes, while the fill keeps the last value it
    // was given.
    panel->setCurrentColor(QColor("#EF4444"));
    EXPECT_EQ(stored().color(), "#EF4444");
    EXPECT_EQ(stored().as<ShapeAnnotation>()->fillColor, "#010203");
    // The panel is shared, so it is put away rather than left open for whatever runs next.
    panel->hide();
}

