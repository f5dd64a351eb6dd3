#include "inspector/SwatchInspectorView.h"

#include "design/DSButton.h"
#include "design/DSLabel.h"
#include "design/DSSectionCard.h"
#include "design/DSSliderCell.h"
#include "design/DSValuePill.h"
#include "design/LayerHelpers.h"
#include "design/ViewLayer.h"
#include "inspector/InspectorGlyphTile.h"
#include "inspector/InspectorToolChip.h"
#include "inspector/SelectionLayoutCard.h"
#include "inspector/SharedColorPanel.h"
#include "inspector/StrokePreviewView.h"
#include "inspector/SwatchButton.h"
#include "inspector/SwatchCustomButton.h"
#include "InspectorFixtures.h"

#include <QColorDialog>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using S = ToolOptionSection;

namespace {

class InspectorTest : public ::testing::Test {
protected:
    // An inspector in its own window over the store, as the editor wires it.
    void open(std::shared_ptr<AnnotationStore> store)
    {
        m_store = std::move(store);
        m_view = std::make_unique<SwatchInspectorView>();
        m_view->setStore(m_store);
        m_view->onChange = [this] { ++m_changes; };
        m_view->resize(300, 900);
        m_view->show();
        m_view->reload();
    }

    std::vector<S> visibleCards() const
    {
        std::vector<S> out;
        for (S s : {S::textColor, S::color, S::fillColor, S::borderStyle, S::hatchPattern, S::arrowEnd, S::thickness,
                    S::noteIcon, S::fontName, S::fontSize, S::fontWeight, S::textAlignment, S::measureScale,
                    S::chartEdit, S::opacity})
            if (!m_view->card(s)->isHidden())
                out.push_back(s);
        return out;
    }

    AnyAnnotation stored() const { return m_store->annotations().front(); }

    // One knob drag over the given values, as the slider reports it.
    static void drag(DSSliderCell* slider, std::initializer_list<double> values)
    {
        slider->setSliderDown(true);
        for (double v : values)
            slider->setValue(int(std::lround(DSSliderCell::fillFraction(slider->minValue(), slider->maxValue(), v) * 10000)));
        slider->setSliderDown(false);
    }

    static int undoSteps(AnnotationStore& store)
    {
        store.undoManager().closeGroup();
        int n = 0;
        while (store.undoManager().canUndo()) {
            store.undoManager().undo();
            ++n;
        }
        return n;
    }

    EnglishLocale m_english;
    std::shared_ptr<AnnotationStore> m_store;
    std::unique_ptr<SwatchInspectorView> m_view;
    int m_changes = 0;
};

} // namespace

TEST_F(InspectorTest, NothingSelectedWithTheSelectToolShowsTheEmptyState)
{
    open(std::make_shared<AnnotationStore>());
    EXPECT_TRUE(visibleCards().empty());
    EXPECT_FALSE(m_view->emptyState()->isHidden());
    EXPECT_EQ(m_view->emptyTitleLabel()->text(), "Nothing selected");
    EXPECT_EQ(m_view->emptyHintLabel()->text(), "Select a tool or annotation to edit its properties.");
    EXPECT_TRUE(m_view->toolChip()->isHidden());
    EXPECT_TRUE(m_view->layoutCard()->isHidden());
    EXPECT_TRUE(m_view->keysCard()->isHidden());

    m_store->setCurrentTool(EditorTool::Kind::editImage);
    m_view->reload();
    EXPECT_EQ(m_view->emptyTitleLabel()->text(), "Properties: Edit Image");
    EXPECT_TRUE(m_view->emptyHintLabel()->text().startsWith("Click the orange frame"));
    EXPECT_EQ(m_view->toolChip()->name(), "Edit Image");

    m_store->setCurrentTool(EditorTool::Kind::fileAttach);
    m_view->reload();
    EXPECT_EQ(visibleCards(), (std::vector<S>{S::color, S::opacity}));
    EXPECT_TRUE(m_view->emptyState()->isHidden());
}

TEST_F(InspectorTest, SelectedAnnotationDecidesCardsChipAndMarks)
{
    auto rect = shape(ShapeType::rectangle);
    rect.color = "#ef4444";
    rect.fillColor = std::nullopt;
    rect.opacity = 0.4;
    rect.lineWidth = 2.5;
    rect.borderStyle = BorderStyle::dotted;
    open(storeWith(rect));
    EXPECT_EQ(visibleCards(),
              (std::vector<S>{S::color, S::fillColor, S::borderStyle, S::hatchPattern, S::thickness, S::opacity}));
    EXPECT_EQ(m_view->toolChip()->name(), "Rectangle");
    EXPECT_FALSE(m_view->keysCard()->isHidden());
    EXPECT_FALSE(m_view->layoutCard()->isHidden());
    EXPECT_TRUE(m_view->swatches(1)[1]->isSelected()) << "lower case matches #EF4444";
    EXPECT_FALSE(m_view->customButton(1)->customHex());
    EXPECT_TRUE(m_view->swatches(2)[0]->isSelected()) << "no fill: the no-colour swatch";
    EXPECT_TRUE(m_view->borderTiles()[2]->isSelectedTile());
    EXPECT_EQ(m_view->opacityPill()->text(), "40%");
    EXPECT_EQ(m_view->thicknessPill()->text(), "2.5 pt");
    EXPECT_EQ(m_view->strokePreview()->dash, BorderStyle::dotted);
    EXPECT_DOUBLE_EQ(m_view->opacitySlider()->doubleValue(), 0.4);

    auto arrow = shape(ShapeType::arrow);
    arrow.color = "#123456";
    arrow.borderStyle = BorderStyle::dashed;
    m_store->addAnnotation(arrow);
    m_store->select(arrow.id);
    m_view->reload();
    EXPECT_EQ(visibleCards(), (std::vector<S>{S::color, S::borderStyle, S::arrowEnd, S::thickness, S::opacity}));
    for (SwatchButton* s : m_view->swatches(1))
        EXPECT_FALSE(s->isSelected());
    EXPECT_EQ(m_view->customButton(1)->customHex(), "#123456");

    auto stamp = annotation<StampAnnotation>();
    m_store->addAnnotation(stamp);
    m_store->select(stamp.id);
    m_view->reload();
    EXPECT_EQ(visibleCards(), (std::vector<S>{S::opacity}));
    EXPECT_EQ(m_view->strokePreview()->dash, BorderStyle::solid) << "no border card, solid sample";
}

TEST_F(InspectorTest, TextBoxMarksAndMeasureScaleButton)
{
    auto text = annotation<FreeTextAnnotation>();
    text.textAlignment = TextAlignmentCode::justified;
    text.verticalAlignment = std::nullopt;
    text.fontName = "Comic Neue";
    text.fontWeight = FontWeight::bold;
    open(storeWith(text));
    EXPECT_TRUE(m_view->isText());
    EXPECT_TRUE(m_view->alignTiles()[0]->isSelectedTile());
    EXPECT_TRUE(m_view->vAlignTiles()[1]->isSelectedTile());
    for (InspectorGlyphTile* t : m_view->fontTiles())
        EXPECT_FALSE(t->isSelectedTile());
    EXPECT_TRUE(m_view->boldTile()->isSelectedTile());
    EXPECT_FALSE(m_view->italicTile()->isSelectedTile());

    auto m = measurement(MeasureKind::distance);
    m.scale.pageValue = 1;
    m.scale.pageUnit = MeasureUnit::mm;
    m.scale.realValue = 100;
    m.scale.realUnit = MeasureUnit::mm;
    m_store->addAnnotation(m);
    m_store->select(m.id);
    m_view->reload();
    EXPECT_TRUE(m_view->measureScaleButton()->label()->text().startsWith("1:100 · "));
    std::optional<bool> asked;
    m_view->onRequestMeasureScale = [&](bool forSelection) { asked = forSelection; };
    m_view->requestMeasureScale();
    EXPECT_EQ(asked, true);
    m_store->select(std::nullopt);
    m_view->requestMeasureScale();
    EXPECT_EQ(asked, false);
}

TEST_F(InspectorTest, ToolDefaultsChangeWhenNothingIsSelected)
{
    auto rect = shape(ShapeType::rectangle);
    auto other = shape(ShapeType::circle);
    open(storeWith(rect, false));
    m_store->addAnnotation(other);
    m_store->undoManager().removeAllActions();
    m_store->setMultiSelection({rect.id, other.id}); // a group selection is never edited here
    m_store->setCurrentTool(EditorTool::shape(ShapeType::rectangle));
    m_view->reload();
    const AnyAnnotation before = stored();

    m_view->swatchPicked(1, QString("#7C3AED"));
    m_view->setFillColor(QString("#22C55E"));
    m_view->pickHatchPattern(3);
    m_view->pickBorderStyle(1);
    drag(m_view->thicknessSlider(), {4, 6});
    const ToolDefaults d = m_store->currentToolDefaults();
    EXPECT_EQ(d.color, "#7C3AED");
    EXPECT_EQ(d.fillColor, "#22C55E");
    EXPECT_EQ(d.hatchPattern, HatchPattern::diagonal);
    EXPECT_EQ(d.borderStyle, BorderStyle::dashed);
    EXPECT_NEAR(d.lineWidth, 6, 0.01);
    EXPECT_EQ(stored(), before) << "no single annotation is selected";
    EXPECT_FALSE(m_store->undoManager().canUndo());
    EXPECT_TRUE(m_view->swatches(1)[5]->isSelected());
    EXPECT_TRUE(m_view->hatchTiles()[3]->isSelectedTile());
    EXPECT_GE(m_changes, 5);
}

TEST_F(InspectorTest, SliderDragIsOneUndoStep)
{
    auto ink = annotation<InkAnnotation>();
    ink.opacity = 1;
    open(storeWith(ink));
    drag(m_view->opacitySlider(), {0.9, 0.7, 0.5});
    EXPECT_NEAR(stored().opacity(), 0.5, 1e-3);
    EXPECT_NEAR(m_store->currentToolDefaults().opacity, 0.5, 1e-3);
    EXPECT_FALSE(m_store->isContinuousChangeRunning());
    EXPECT_EQ(m_view->opacityPill()->text(), "50%");
    EXPECT_EQ(undoSteps(*m_store), 1);
    EXPECT_EQ(stored().opacity(), 1);
    EXPECT_NEAR(m_store->currentToolDefaults().opacity, 0.5, 1e-3) << "undo leaves tool defaults alone";
}

TEST_F(InspectorTest, DragBackToTheStartRecordsNothingAndKeyboardStepsEachRecordOne)
{
    auto ink = annotation<InkAnnotation>();
    ink.lineWidth = 10.25; // a value the slider's steps hit exactly
    open(storeWith(ink));
    drag(m_view->thicknessSlider(), {8, 12, 10.25});
    EXPECT_EQ(stored().as<InkAnnotation>()->lineWidth, 10.25);
    EXPECT_FALSE(m_store->undoManager().canUndo());

    auto* slider = m_view->thicknessSlider();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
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
    m_view->reload();
    EXPECT_DOUBLE_EQ(m_view->opacitySlider()->doubleValue(), 0.9);
    EXPECT_EQ(m_store->annotations().front().opacity(), 0.3);
    EXPECT_FALSE(m_store->undoManager().canUndo());
}

TEST_F(InspectorTest, LockedSelectionDimsTheCardsAndRefusesEdits)
{
    auto rect = shape(ShapeType::rectangle);
    rect.isLocked = true;
    rect.color = "#000000";
    rect.opacity = 1;
    open(storeWith(rect));
    EXPECT_TRUE(m_view->isLockDimmed());
    DSSectionCard* colours = m_view->card(S::color);
    EXPECT_DOUBLE_EQ(viewAlpha(colours), 0.4);
    EXPECT_DOUBLE_EQ(viewAlpha(m_view->layoutCard()), 1.0);
    EXPECT_FALSE(m_view->opacitySlider()->isEnabled());
    EXPECT_FALSE(m_view->thicknessSlider()->isEnabled());
    EXPECT_FALSE(m_view->layoutCard()->lockedHint()->isHidden());

    // A click over a dimmed swatch reaches the inspector, not the swatch.
    SwatchButton* swatch = m_view->swatches(1)[3];
    const QPoint inView = swatch->mapTo(m_view.get(), QPoint(12, 12));
    EXPECT_EQ(m_view->hitTest(inView), m_view.get());
    QWidget* under = m_view->childAt(inView);
    EXPECT_TRUE(under != swatch && !(under && swatch->isAncestorOf(under)));
    // The lock switch stays reachable.
    QWidget* toggle = reinterpret_cast<QWidget*>(m_view->layoutCard()->lockToggle());
    EXPECT_EQ(m_view->hitTest(toggle->mapTo(m_view.get(), QPoint(5, 5))), toggle);

    // The colour panel still reaches the edits: the default changes, the annotation not.
    m_view->openColorPanel(m_view->customButton(1), 1);
    m_view->colorPanelChanged(QColor("#06B6D4"));
    m_view->opacitySlider()->setDoubleValue(0.5);
    m_view->opacityChanged();
    EXPECT_EQ(stored().color(), "#000000");
    EXPECT_EQ(stored().opacity(), 1);
    EXPECT_EQ(m_store->currentToolDefaults().color, "#06B6D4");
    EXPECT_EQ(m_store->currentToolDefaults().opacity, 1) << "the opacity slider is inert when locked";
    EXPECT_FALSE(m_store->undoManager().canUndo());

    // Unlocking through the card lifts the dimming.
    m_view->layoutCard()->setLocked(false);
    EXPECT_FALSE(m_view->isLockDimmed());
    EXPECT_DOUBLE_EQ(viewAlpha(colours), 1.0);
    EXPECT_TRUE(m_view->opacitySlider()->isEnabled());
    EXPECT_EQ(m_view->hitTest(inView), swatch);
}

TEST_F(InspectorTest, DiscreteEditsReachTheSelectionOnePerStep)
{
    auto text = annotation<FreeTextAnnotation>(QRectF(50, 50, 300, 40));
    text.text = "Hello";
    text.autoSize = true;
    text.fontWeight = FontWeight::bold;
    open(storeWith(text));
    m_store->setCurrentTool(EditorTool::Kind::text);

    m_view->swatchPicked(1, QString("#EC4899")); // the box's border, not its text
    EXPECT_EQ(stored().as<FreeTextAnnotation>()->borderColor, "#EC4899");
    EXPECT_EQ(stored().color(), text.color);
    EXPECT_EQ(m_store->currentToolDefaults().textBorderColor, "#EC4899");

    m_view->pickVerticalAlignment(1);
    EXPECT_FALSE(stored().as<FreeTextAnnotation>()->verticalAlignment);
    EXPECT_EQ(m_store->currentToolDefaults().verticalAlignment, TextVerticalAlignment::middle);
    m_view->pickVerticalAlignment(0);
    EXPECT_EQ(stored().as<FreeTextAnnotation>()->verticalAlignment, TextVerticalAlignment::top);

    m_view->toggleBold();
    const FreeTextAnnotation after = *stored().as<FreeTextAnnotation>();
    EXPECT_EQ(after.fontWeight, FontWeight::regular);
    EXPECT_EQ(after.bounds, after.fittedBounds()) << "an auto-sized box is refitted";
    EXPECT_EQ(undoSteps(*m_store), 1) << "all in one pass of the event loop";
}

TEST_F(InspectorTest, FillOnlyReachesAreaMeasurementsAndFontSizeSteps)
{
    auto distance = measurement(MeasureKind::distance);
    open(storeWith(distance));
    m_view->setFillColor(QString("#22C55E"));
    EXPECT_FALSE(stored().as<MeasureAnnotation>()->fillColor);

    auto area = measurement(MeasureKind::area);
    m_store->addAnnotation(area);
    m_store->select(area.id);
    m_view->reload();
    m_view->setFillColor(QString("#22C55E"));
    EXPECT_EQ(m_store->annotationWithID(area.id)->as<MeasureAnnotation>()->fillColor, "#22C55E");

    m_view->fontSizeSlider()->setDoubleValue(72);
    m_view->stepFontSize(+1);
    EXPECT_EQ(m_view->fontSizeSlider()->doubleValue(), 72);
    m_view->fontSizeSlider()->setDoubleValue(8.4);
    m_view->stepFontSize(-1);
    EXPECT_EQ(m_view->fontSizeSlider()->doubleValue(), 8);
    const MeasureAnnotation m = *m_store->annotationWithID(area.id)->as<MeasureAnnotation>();
    EXPECT_EQ(m.labelFontSize, 8);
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
    m_view->textDraft = [&] { return std::optional(draft); };
    m_view->applyToTextDraft = [&](const SwatchInspectorView::TextDraftChange& change) {
        ++applied;
        change(draft);
    };
    m_view->reload();
    EXPECT_FALSE(m_view->isLockDimmed()) << "the draft is the subject, not the locked rectangle";
    EXPECT_TRUE(m_view->layoutCard()->isHidden());
    EXPECT_TRUE(m_view->keysCard()->isHidden());
    EXPECT_TRUE(m_view->swatches(0)[4]->isSelected()) << "text colour from the draft's colour";
    EXPECT_TRUE(m_view->swatches(1)[1]->isSelected()) << "stroke colour from its border";

    m_view->pickBorderStyle(4);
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
    std::optional<QUuid> asked;
    m_view->onRequestChartEdit = [&](const ChartAnnotation& c) { asked = c.id; };
    m_view->requestChartEdit();
    EXPECT_EQ(asked, chart.id);
    EXPECT_EQ(m_changes, 0);
}

TEST_F(InspectorTest, AReleasedStoreLeavesThePanelAsItWas)
{
    auto ink = annotation<InkAnnotation>();
    open(storeWith(ink));
    const auto cards = visibleCards();
    m_store.reset();
    m_view->reload();
    m_view->swatchPicked(1, QString("#EF4444"));
    m_view->opacityChanged();
    EXPECT_EQ(visibleCards(), cards);
    EXPECT_EQ(m_changes, 0);
    EXPECT_EQ(m_view->resolvedValues(), storelessResolvedValues());
}

TEST_F(InspectorTest, ColourPanelShowsTheRowsColourAndAppliesChanges)
{
    auto rect = shape(ShapeType::rectangle);
    rect.fillColor = "#22C55E";
    open(storeWith(rect));
    m_view->customButton(2)->onClick();
    QColorDialog* panel = SharedColorPanel::panel();
    EXPECT_EQ(panel->currentColor(), QColor("#22C55E"));
    EXPECT_FALSE(panel->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(stored().as<ShapeAnnotation>()->fillColor, "#22C55E") << "showing the colour applies nothing";

    panel->setCurrentColor(QColor("#7C3AED"));
    EXPECT_EQ(stored().as<ShapeAnnotation>()->fillColor, "#7C3AED");
    EXPECT_EQ(m_view->customButton(2)->customHex(), std::nullopt) << "a palette colour marks its swatch";
    panel->setCurrentColor(QColor("#010203"));
    EXPECT_EQ(m_view->customButton(2)->customHex(), "#010203");

    // The panel keeps serving the fill row until another custom button is pressed.
    m_view->customButton(1)->onClick();
    panel->setCurrentColor(QColor("#EF4444"));
    EXPECT_EQ(stored().color(), "#EF4444");
    EXPECT_EQ(stored().as<ShapeAnnotation>()->fillColor, "#010203");
    panel->hide();
}

TEST_F(InspectorTest, WheelOverDimmedCardsStillScrollsThePanel)
{
    auto rect = shape(ShapeType::rectangle);
    rect.isLocked = true;
    open(storeWith(rect));
    m_view->resize(300, 250);
    QCoreApplication::processEvents();
    QScrollBar* bar = m_view->scrollView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    const QPoint over = m_view->card(S::color)->mapTo(m_view.get(), QPoint(20, 20));
    QWheelEvent wheel(over, m_view->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view.get(), &wheel);
    EXPECT_GT(bar->value(), 0);
}
