/*
 * Checks what the inspector panel shows for a given tool, selection and lock state: which cards
 * are visible, which swatches and tiles are marked, and how everything fits at small sizes. The
 * usual path is to change the store or the tool state, call reload(), and read the widgets back. A
 * selected annotation decides the cards; with nothing selected the current tool does. The later
 * tests deal with real geometry, so they resize the panel and let the event loop run before
 * measuring.
 */
#include "InspectorPanelFixture.h"

#include "strings/Strings.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

TEST_F(InspectorTest, NothingSelectedWithTheSelectToolShowsTheEmptyState)
{
    open(std::make_shared<AnnotationStore>());
    EXPECT_TRUE(visibleCards().empty());
    EXPECT_FALSE(m_view->emptyState()->isHidden());
    EXPECT_EQ(m_view->emptyState()->titleLabel()->text(), "Nothing selected");
    EXPECT_EQ(m_view->emptyState()->hintLabel()->text(), "Select a tool or annotation to edit its properties.");
    EXPECT_TRUE(m_view->toolChip()->isHidden());
    EXPECT_TRUE(m_view->layoutCard()->isHidden());
    EXPECT_TRUE(m_view->keysCard()->isHidden());

    // The edit-image tool has no cards either, so the empty state stays, but its texts now speak
    // of the tool and the header chip carries the tool's name.
    m_toolState->setCurrentTool(EditorTool::Kind::editImage);
    m_view->reload();
    EXPECT_EQ(m_view->emptyState()->titleLabel()->text(), "Properties: Edit Image");
    EXPECT_TRUE(m_view->emptyState()->hintLabel()->text().startsWith("Click the orange frame"));
    EXPECT_EQ(m_view->toolChip()->name(), "Edit Image");

    // A tool with properties of its own replaces the empty state by cards, though still nothing is
    // selected.
    m_toolState->setCurrentTool(EditorTool::Kind::fileAttach);
    m_view->reload();
    EXPECT_EQ(visibleCards(), (std::vector<S>{S::color, S::opacity}));
    EXPECT_TRUE(m_view->emptyState()->isHidden());
}


// The keyboard help wraps at the panel's width and is tall enough for all
// of its lines, however narrow the panel.
TEST_F(InspectorTest, KeyboardHelpShowsEveryWrappedLine)
{
    open(storeWith(shape(ShapeType::rectangle)));
    ASSERT_FALSE(m_view->keysCard()->isHidden());
    DSLabel* hint = nullptr;
    // The help label is found by its text; the assertion below stops the test if the wording no
    // longer comes from the same string.
    for (DSLabel* label : m_view->keysCard()->findChildren<DSLabel*>())
        if (label->text() == Strings::selectionKeysHint())
            hint = label;
    ASSERT_NE(hint, nullptr);
    for (int panelWidth : {300, 240}) {
        SCOPED_TRACE(panelWidth);
        m_view->resize(panelWidth, 900);
        // Lets the layout settle at the new width; until then the label would report its old size.
        QApplication::processEvents();
        // Measures the text at the label's real width. The height of 10000 is just a bound
        // generous enough not to limit the wrapped lines.
        const QRect needed = hint->fontMetrics().boundingRect(QRect(0, 0, hint->contentsRect().width(), 10000),
                                                               Qt::TextWordWrap, hint->text());
        EXPECT_GT(needed.height(), 3 * hint->fontMetrics().lineSpacing()); // it does wrap here
        EXPECT_GE(hint->contentsRect().height(), needed.height());
    }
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
    EXPECT_TRUE(m_view->colorRows().swatches(1)[1]->isSelected()) << "lower case matches #EF4444";
    // The colour was found in the palette, so the custom button must not claim it too.
    EXPECT_FALSE(m_view->colorRows().customButton(1)->customHex());
    EXPECT_TRUE(m_view->colorRows().swatches(2)[0]->isSelected()) << "no fill: the no-colour swatch";
    EXPECT_TRUE(m_view->tileRows().borderTiles()[2]->isSelectedTile());
    EXPECT_EQ(m_view->sliderRows().opacityPill()->text(), "40%");
    EXPECT_EQ(m_view->sliderRows().thicknessPill()->text(), "2.5 pt");
    EXPECT_EQ(m_view->sliderRows().strokePreview()->dash, BorderStyle::dotted);
    EXPECT_DOUBLE_EQ(m_view->sliderRows().opacitySlider()->doubleValue(), 0.4);

    // An arrow has no area, so the fill and hatch cards go and the card for its end appears. Its
    // colour matches no palette swatch and shows up on the custom button instead.
    auto arrow = shape(ShapeType::arrow);
    arrow.color = "#123456";
    arrow.borderStyle = BorderStyle::dashed;
    m_store->addAnnotation(arrow);
    m_store->select(arrow.id);
    m_view->reload();
    EXPECT_EQ(visibleCards(), (std::vector<S>{S::color, S::borderStyle, S::arrowEnd, S::thickness, S::opacity}));
    for (SwatchButton* s : m_view->colorRows().swatches(1))
        EXPECT_FALSE(s->isSelected());
    EXPECT_EQ(m_view->colorRows().customButton(1)->customHex(), "#123456");

    auto stamp = annotation<StampAnnotation>();
    m_store->addAnnotation(stamp);
    m_store->select(stamp.id);
    m_view->reload();
    // A stamp has neither stroke nor colour to edit. The preview must not keep the dashes of the
    // arrow selected before it.
    EXPECT_EQ(visibleCards(), (std::vector<S>{S::opacity}));
    EXPECT_EQ(m_view->sliderRows().strokePreview()->dash, BorderStyle::solid) << "no border card, solid sample";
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
    // No tile stands for justified text, so the first alignment tile is marked.
    EXPECT_TRUE(m_view->tileRows().alignTiles()[0]->isSelectedTile());
    // An absent vertical alignment means middle, which is the tile at index 1.
    EXPECT_TRUE(m_view->tileRows().vAlignTiles()[1]->isSelectedTile());
    // The font is not among those offered, so no font tile may be marked.
    for (InspectorGlyphTile* t : m_view->tileRows().fontTiles())
        EXPECT_FALSE(t->isSelectedTile());
    EXPECT_TRUE(m_view->tileRows().boldTile()->isSelectedTile());
    EXPECT_FALSE(m_view->tileRows().italicTile()->isSelectedTile());

    auto m = measurement(MeasureKind::distance);
    // One millimetre on the page stands for 100 in reality, which the button's title gives as
    // 1:100.
    m.scale.pageValue = 1;
    m.scale.pageUnit = MeasureUnit::mm;
    m.scale.realValue = 100;
    m.scale.realUnit = MeasureUnit::mm;
    m_store->addAnnotation(m);
    m_store->select(m.id);
    m_view->reload();
    EXPECT_TRUE(m_view->measureScaleButton()->label()->text().startsWith("1:100 · "));
    std::optional<bool> asked;
    QObject::connect(m_view.get(), &SwatchInspectorView::measureScaleWanted, [&](bool forSelection) { asked = forSelection; });
    m_view->requestMeasureScale();
    EXPECT_EQ(asked, true);
    // There is no reload() after this: the request has to look at the selection at the moment it
    // is made, and now asks for the tool's scale rather than the annotation's.
    m_store->select(std::nullopt);
    m_view->requestMeasureScale();
    EXPECT_EQ(asked, false);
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
    // The layout card keeps its full strength because it holds the lock switch, the way out of
    // this state.
    EXPECT_DOUBLE_EQ(viewAlpha(m_view->layoutCard()), 1.0);
    EXPECT_FALSE(m_view->sliderRows().opacitySlider()->isEnabled());
    EXPECT_FALSE(m_view->sliderRows().thicknessSlider()->isEnabled());
    EXPECT_FALSE(m_view->layoutCard()->lockedHint()->isHidden());

    // A click over a dimmed swatch reaches the inspector, not the swatch.
    SwatchButton* swatch = m_view->colorRows().swatches(1)[3];
    // A point inside the swatch, in the panel's coordinates. It is kept for the end of the test,
    // where the same point must reach the swatch again.
    const QPoint inView = swatch->mapTo(m_view.get(), QPoint(12, 12));
    EXPECT_EQ(m_view->hitTest(inView), m_view.get());
    QWidget* under = m_view->childAt(inView);
    // Asks Qt's own lookup as well, since that decides which widget a real click goes to. Neither
    // the swatch nor a child of it may be found.
    EXPECT_TRUE(under != swatch && !(under && swatch->isAncestorOf(under)));
    // The lock switch stays reachable.
    QWidget* toggle = reinterpret_cast<QWidget*>(m_view->layoutCard()->lockToggle());
    EXPECT_EQ(m_view->hitTest(toggle->mapTo(m_view.get(), QPoint(5, 5))), toggle);

    // The colour panel still reaches the edits: the default changes, the annotation not.
    m_view->openColorPanel(m_view->colorRows().customButton(1), 1);
    m_view->colorPanelChanged(QColor("#06B6D4"));
    // Sets the slider from code and calls its handler directly, because the disabled slider takes
    // no input. Unlike the colour, the opacity must then reach neither the annotation nor the tool
    // default.
    m_view->sliderRows().opacitySlider()->setDoubleValue(0.5);
    m_view->opacityChanged();
    EXPECT_EQ(stored().color(), "#000000");
    EXPECT_EQ(stored().opacity(), 1);
    EXPECT_EQ(m_toolState->currentToolDefaults().color, "#06B6D4");
    EXPECT_EQ(m_toolState->currentToolDefaults().opacity, 1) << "the opacity slider is inert when locked";
    EXPECT_FALSE(m_store->undoManager().canUndo());

    // Unlocking through the card lifts the dimming.
    m_view->layoutCard()->setLocked(false);
    // The test calls no reload() here; the panel has to notice the card's change by itself.
    EXPECT_FALSE(m_view->isLockDimmed());
    EXPECT_DOUBLE_EQ(viewAlpha(colours), 1.0);
    EXPECT_TRUE(m_view->sliderRows().opacitySlider()->isEnabled());
    EXPECT_EQ(m_view->hitTest(inView), swatch);
}


TEST_F(InspectorTest, AReleasedStoreLeavesThePanelAsItWas)
{
    auto ink = annotation<InkAnnotation>();
    open(storeWith(ink));
    const auto cards = visibleCards();
    // From here on the panel has no store to work on. Reloading and editing must then neither fail
    // nor count as a change, and the cards stay as they were last shown.
    m_store.reset();
    m_view->reload();
    m_view->edits().swatchPicked(1, QString("#EF4444"));
    m_view->opacityChanged();
    EXPECT_EQ(visibleCards(), cards);
    EXPECT_EQ(m_changes, 0);
    EXPECT_EQ(m_view->resolvedValues(), storelessResolvedValues());
}


TEST_F(InspectorTest, WheelOverDimmedCardsStillScrollsThePanel)
{
    auto rect = shape(ShapeType::rectangle);
    rect.isLocked = true;
    open(storeWith(rect));
    // Low enough that the cards overflow; the two assertions below make sure there is room to
    // scroll and that it starts at the top.
    m_view->resize(300, 250);
    QCoreApplication::processEvents();
    QScrollBar* bar = m_view->scrollView()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    const QPoint over = m_view->card(S::color)->mapTo(m_view.get(), QPoint(20, 20));
    // An angle of -120 is one notch of the wheel towards the user, which scrolls down.
    QWheelEvent wheel(over, m_view->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the panel itself, as hits over dimmed cards land there and not on the cards. The
    // panel has to pass the wheel on to its scroll view.
    QApplication::sendEvent(m_view.get(), &wheel);
    EXPECT_GT(bar->value(), 0);
}

// A calibrated scale reads longer than the panel is wide. At the panel's
// default and narrowest widths, with its scroll bar showing, nothing of the
// measuring tools' cards reaches past the panel's right edge and the scale
// button shows every line of its title; at the default width one-line texts
// (the header chip's tool name among them) show whole.
TEST_F(InspectorTest, MeasuringCardsFitThePanelWithACalibratedScale)
{
    auto store = std::make_shared<AnnotationStore>();
    // Put on the store before the panel opens, so the first layout already has the long scale
    // text.
    store->applyMeasureScale(MeasureScale{1, MeasureUnit::mm, 10.7987, MeasureUnit::mm, 2}, false);
    open(store);
    using K = EditorTool::Kind;
    for (K tool : {K::measureDistance, K::measureArea, K::measurePerimeter, K::measureAngle}) {
        m_toolState->setCurrentTool(tool);
        m_view->reload();
        for (int width : {240, 230}) {
            SCOPED_TRACE(EditorTool(tool).displayName().toStdString() + " at " + std::to_string(width));
            // The height of 360 forces the vertical scroll bar to appear, which takes away width
            // from the cards; the assertion below confirms it.
            m_view->resize(width, 360);
            // Layout requests climb one level per turn of the event loop.
            for (int turn = 0; turn < 4; ++turn)
                QApplication::processEvents();
            QWidget* viewport = m_view->scrollView()->viewport();
            ASSERT_TRUE(m_view->scrollView()->verticalScrollBar()->isVisible());
            for (QWidget* w : m_view->scrollView()->widget()->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(m_view.get()))
                    continue;
                // This x is one past the widget's last pixel, in viewport coordinates, so being
                // equal to the viewport's width still fits.
                const int right = w->mapTo(viewport, QPoint(w->width(), 0)).x();
                EXPECT_LE(right, viewport->width()) << w->metaObject()->className();
                auto* label = dynamic_cast<DSLabel*>(w);
                // Wrapping labels may be narrower than their text, and at 230 one-line labels are
                // allowed to be cut short.
                if (label && label->lineBreak() != DSLabel::LineBreak::wrap && width == 240) {
                    EXPECT_GE(label->width(), label->naturalWidth()) << label->text().toStdString();
                }
            }
            if (tool != K::measureAngle) {
                DSLabel* title = m_view->measureScaleButton()->label();
                // The ratio is shortened to 10.8 while the tooltip's equation keeps the full
                // 10.7987.
                EXPECT_EQ(m_view->measureScaleButton()->toolTip(), "1:10.8 · 1 mm = 10.7987 mm");
                EXPECT_GE(title->height(), title->heightForWidth(title->width()));
                // Proves that the title takes more than one line; if it did not, the height check
                // above would say little about wrapping.
                EXPECT_GT(title->height(), title->fontMetrics().height()) << "wraps here";
            }
        }
    }
}

// The area tool's cards are one card taller than the distance tool's. Where
// the usual spacing would leave the scale and opacity cards below the panel's
// bottom but a tighter one fits them, the panel tightens and shows every card
// without scrolling; with room to spare, or where even the tighter spacing
// would not fit, it keeps the usual spacing.
TEST_F(InspectorTest, AreaCardsTightenOnlyWhereThatSparesScrolling)
{
    open(std::make_shared<AnnotationStore>());
    m_toolState->setCurrentTool(EditorTool::Kind::measureArea);
    m_view->reload();
    // Resizes and then waits several turns, because switching the spacing sets off further layout
    // passes.
    auto settle = [this](int height) {
        m_view->resize(240, height);
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
    };
    QWidget* viewport = m_view->scrollView()->viewport();
    QScrollBar* bar = m_view->scrollView()->verticalScrollBar();
    // The usual measures are taken with ample height, before any tightening; the heights tried
    // below are derived from them.
    settle(2000);
    ASSERT_FALSE(m_view->isCompact());
    const int usualBottom = m_view->card(S::opacity)->geometry().bottom();
    const int usualInset = m_view->card(S::opacity)->layout()->contentsMargins().top();
    EXPECT_EQ(usualInset, 12);

    // Heights 40 and 20 below the usual bottom are short enough to need tightening and still fit
    // when tightened, while 300 is too low either way. The order matters: the panel leaves the
    // compact state and must enter it again at the end, so the result may depend on the height
    // alone and not on the state before.
    struct Case {
        int height;
        bool compact;
    };
    for (const Case& c : {Case{usualBottom - 40, true}, Case{300, false}, Case{2000, false}, Case{usualBottom - 20, true}}) {
        SCOPED_TRACE(c.height);
        settle(c.height);
        EXPECT_EQ(m_view->isCompact(), c.compact);
        EXPECT_EQ(m_view->card(S::opacity)->layout()->contentsMargins().top(), c.compact ? 8 : usualInset);
        // Without scrolling, the cards fit either with the usual spacing in a tall enough viewport
        // or by being tightened. At 300 neither holds, so the scroll bar must have a range.
        const bool fits = viewport->height() >= usualBottom || c.compact;
        EXPECT_EQ(bar->maximum() == 0, fits);
        if (fits) {
            for (S s : visibleCards()) {
                // The card's rectangle in viewport coordinates, so that a card pushed below the
                // visible edge fails the containment check.
                const QRect shown(m_view->card(s)->mapTo(viewport, QPoint(0, 0)), m_view->card(s)->size());
                EXPECT_TRUE(viewport->rect().contains(shown)) << int(s);
            }
        }
    }
}
