/*
 * Checks the selection controls of the design layer, the slider's drawing and the popover that
 * sizes itself to its content. Clicks are triggered on the controls directly, and recorded
 * callbacks show which changes are reported to the owner and which stay silent. Looks are compared
 * with palette entries, mostly with hover and selection combined, since the order in which these
 * states win is what tends to break. The slider is drawn into an image and probed pixel by pixel,
 * and the popover uses a small controller that counts how often its content is built.
 */
#include "DesignTestSupport.h"

#include "design/CheckCircleView.h"
#include "design/DSSegmentedView.h"
#include "design/DSSliderCell.h"
#include "design/OptionCardButton.h"
#include "design/RoundIconButton.h"
#include "design/SelectablePillButton.h"
#include "design/SolidPopoverController.h"
#include "design/ToolGridTile.h"

#include <QAccessible>
#include <QVBoxLayout>

using namespace davu;

namespace {

class ControlsTest : public test::DesignTest {};

// One segment with an icon and no count, one with a count of zero and one with a count of 12. Zero
// and absent are different cases for the badge.
std::vector<DSSegmentedView::Item> threeItems()
{
    return {{"Grid", std::nullopt, QString("sf:square.grid.2x2")}, {"Pages", 0, std::nullopt}, {"Marked", 12, std::nullopt}};
}

} // namespace

TEST_F(ControlsTest, SegmentsSelectByClickAndByOwner)
{
    DSSegmentedView control(threeItems(), false, false);
    std::vector<int> reported;
    control.onSelect = [&](int i) { reported.push_back(i); };
    EXPECT_EQ(control.selectedIndex(), 0);
    EXPECT_TRUE(control.buttons()[0]->isSelectedSegment());

    control.buttons()[2]->click();
    control.buttons()[2]->click();
    // The second click hits a segment that is already selected and is still reported.
    EXPECT_EQ(reported, (std::vector<int>{2, 2}));
    EXPECT_FALSE(control.buttons()[0]->isSelectedSegment());
    EXPECT_TRUE(control.buttons()[2]->isSelectedSegment());

    control.setSelectedIndex(1);
    // A selection made by the owner isn't reported back, so the count stays at 2.
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_TRUE(control.buttons()[1]->isSelectedSegment());
    // The three segments have the indexes 0 to 2. With 5 no segment matches, so none stays
    // selected.
    control.setSelectedIndex(5);
    for (auto* s : control.buttons())
        EXPECT_FALSE(s->isSelectedSegment());

    // Badges: 0 shows "0", none hides the box; owners update counts.
    EXPECT_TRUE(control.buttons()[0]->badgeBox()->isHidden());
    EXPECT_EQ(control.buttons()[1]->badge()->text(), "0");
    control.buttons()[1]->setCount(std::nullopt);
    EXPECT_TRUE(control.buttons()[1]->badgeBox()->isHidden());
    control.buttons()[0]->setCount(4);
    EXPECT_FALSE(control.buttons()[0]->badgeBox()->isHidden());
    EXPECT_EQ(control.buttons()[0]->badge()->text(), "4");
    // Stops the test here if the segment has no icon view, as the next line goes through the
    // pointer.
    ASSERT_NE(control.buttons()[0]->iconView(), nullptr);
    EXPECT_FALSE(control.buttons()[0]->iconView()->image().isNull());
}

TEST_F(ControlsTest, SegmentLooksAndSizes)
{
    DSSegmentedView control(threeItems(), true, false);
    DSSegmentButton* unselected = control.buttons()[1];
    EXPECT_EQ(unselected->label()->textColor(), DSPalette::textSecondary());
    // Hovering an unselected segment changes only its text colour, and its background stays
    // transparent.
    hover(unselected, true);
    EXPECT_EQ(unselected->label()->textColor(), DSPalette::textPrimary());
    EXPECT_EQ(unselected->layer().backgroundColor(), QColor(Qt::transparent));
    DSSegmentButton* selected = control.buttons()[0];
    EXPECT_EQ(selected->layer().backgroundColor(), DSPalette::segmentSelected().light());
    EXPECT_DOUBLE_EQ(selected->layer().shadowOpacity(), 0.14);
    EXPECT_EQ(*selected->iconView()->tintColor(), DSPalette::textPrimary());

    showLaidOut(&control);
    EXPECT_EQ(control.height(), 34);
    // Each segment is 6 lower than its control: 34 and 28 here, 32 and 26 in the small one below.
    EXPECT_EQ(control.buttons()[0]->height(), 28);
    // Equal widths while the content allows it.
    EXPECT_EQ(control.buttons()[0]->width(), control.buttons()[2]->width());

    DSSegmentedView small({{"A", std::nullopt, std::nullopt}, {"B", std::nullopt, std::nullopt}}, false, true);
    showLaidOut(&small);
    EXPECT_EQ(small.height(), 32);
    EXPECT_EQ(small.buttons()[0]->height(), 26);

    // Qt returns null for objects it has no interface for, so the pointer is checked before its
    // role is read.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::PageTabList);

    // With no items the index is still 0 although there is no button for it, so it must not be
    // used to index buttons() unchecked.
    DSSegmentedView empty({}, false, false);
    EXPECT_EQ(empty.selectedIndex(), 0);
    EXPECT_TRUE(empty.buttons().empty());
}

TEST_F(ControlsTest, OptionCardsAndCheckMarks)
{
    CheckCircleView check;
    check.resize(17, 17);
    EXPECT_DOUBLE_EQ(check.tickLineWidth(), 1.6);
    EXPECT_TRUE(check.outerRing());
    // The mark lets mouse events through to whatever lies beneath it, which keeps a card clickable
    // under its tick.
    EXPECT_TRUE(check.testAttribute(Qt::WA_TransparentForMouseEvents));

    int clicks = 0;
    // The pointer is kept so that the preview's border can be read after the card has changed it.
    auto* preview = new PagePreviewView(DSColor::fixed(Qt::white), DSPalette::border());
    OptionCardButton themeCard("Light", std::nullopt, preview, [&] { ++clicks; });
    EXPECT_FALSE(themeCard.tick()->outerRing());
    EXPECT_TRUE(themeCard.tick()->isHidden());
    themeCard.setSelectedOption(true);
    // The look is refreshed explicitly after each change of the flag, so the test doesn't rely on
    // the setter to do it.
    themeCard.refreshLook();
    hover(&themeCard, true);
    // Selected wins over hovered: the card has the pointer inside but shows the soft accent.
    EXPECT_EQ(themeCard.layer().backgroundColor(), DSPalette::accentSoft().light());
    EXPECT_EQ(themeCard.layer().borderWidth(), 1.5);
    EXPECT_EQ(preview->borderColor(), DSPalette::accent());
    EXPECT_FALSE(themeCard.tick()->isHidden());
    EXPECT_TRUE(themeCard.tick()->isChecked());
    themeCard.setSelectedOption(false);
    themeCard.refreshLook();
    EXPECT_EQ(preview->borderColor(), DSPalette::border());
    // The pointer never left, so the hover fill reappears as soon as the selection is gone.
    EXPECT_EQ(themeCard.layer().backgroundColor(), DSPalette::hover().light());

    // Neither an icon nor a preview is given, and the card still has a picture of 30 × 38.
    OptionCardButton bare("None", std::nullopt, nullptr, [] {});
    bare.resize(90, 84);
    showLaidOut(&bare);
    EXPECT_EQ(bare.height(), 84);
    EXPECT_EQ(bare.picture()->size(), QSize(30, 38));
    EXPECT_EQ(bare.picture()->y(), 11);
    OptionCardButton iconCard("Vertical", QString("ui-pdf"), nullptr, [] {});
    iconCard.resize(90, 84);
    showLaidOut(&iconCard);
    // Centred across the card's actual width, which is read back because showLaidOut() may have
    // adjusted it. At a width of 90 the left edge would be (90 - 32) / 2 = 29.
    EXPECT_EQ(iconCard.picture()->geometry(), QRect((iconCard.width() - 32) / 2, 14, 32, 32));
    // The offset of 23 is the tick's own width of 17 plus a margin of 6, the same as at the top.
    EXPECT_EQ(iconCard.tick()->geometry(), QRect(iconCard.width() - 23, 6, 17, 17));
}

TEST_F(ControlsTest, ToolGridTileMarksTheCurrentTool)
{
    // The label is long on purpose: it has to wrap in a tile 84 wide, which makes the two-line
    // limit below meaningful.
    ToolGridTile current("ui-trash", "Erase everything on the page at once", true, [] {});
    ToolGridTile other("ui-trash", "Erase", false, [] {});
    EXPECT_EQ(current.label()->textColor(), DSPalette::accent());
    EXPECT_EQ(current.label()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(current.box()->layer().backgroundColor(), QColor(Qt::transparent));
    EXPECT_EQ(other.box()->layer().backgroundColor(), DSPalette::subtleBackground().light());
    EXPECT_EQ(other.label()->textColor(), DSPalette::textSecondary());
    current.resize(84, 88);
    showLaidOut(&current);
    // The box is centred across the tile: (84 - 44) / 2 = 20.
    EXPECT_EQ(current.box()->geometry(), QRect(20, 6, 44, 44));
    EXPECT_EQ(current.iconView()->size(), QSize(40, 40));
    // At most two lines of text, with one pixel of tolerance.
    EXPECT_LE(current.label()->height(), current.label()->fontMetrics().lineSpacing() * 2 + 1);
}

TEST_F(ControlsTest, PillsChipsAndRoundButtons)
{
    SelectablePillButton chip("100%", std::nullopt, SelectablePillButton::Kind::chip, [] {});
    SelectablePillButton pill("Fit width", QString("ui-pdf"), SelectablePillButton::Kind::pill, [] {});
    EXPECT_EQ(chip.layer().cornerRadius(), 12);
    EXPECT_EQ(pill.layer().cornerRadius(), 9);
    showLaidOut(&chip);
    showLaidOut(&pill);
    EXPECT_EQ(chip.height(), 24);
    EXPECT_EQ(pill.height(), 34);
    EXPECT_EQ(pill.iconView()->size(), QSize(20, 20));
    // The free pixels between icon and text. right() is the icon's last pixel, so an icon ending
    // at 29 and a label starting at 36 leave 36 - 29 - 1 = 6.
    EXPECT_EQ(pill.label()->x() - pill.iconView()->geometry().right() - 1, 6);
    EXPECT_EQ(*pill.iconView()->tintColor(), DSPalette::textSecondary());

    hover(&chip, true);
    hover(&pill, true);
    // The two kinds differ in their hover fill but share the selected one, which the loop below
    // checks while both are still hovered.
    EXPECT_EQ(chip.layer().backgroundColor(), DSPalette::border().light());
    EXPECT_EQ(pill.layer().backgroundColor(), DSPalette::hover().light());
    for (SelectablePillButton* b : {&chip, &pill}) {
        b->setSelectedPill(true);
        b->refreshLook();
        EXPECT_EQ(b->layer().backgroundColor(), DSPalette::accentSoft().light());
    }
    // A chip has no border even when selected, while a pill takes on the accent colour.
    EXPECT_EQ(chip.layer().borderWidth(), 0);
    EXPECT_EQ(pill.layer().borderColor(), DSPalette::accent().light());

    RoundIconButton round("plus", "Zoom in", [] {}, 28);
    EXPECT_EQ(round.size(), QSize(28, 28));
    // Half the side of 28, which makes the square button a circle. The icon is centred in it: (28
    // - 12) / 2 = 8.
    EXPECT_EQ(round.layer().cornerRadius(), 14);
    EXPECT_EQ(round.iconView()->geometry(), QRect(8, 8, 12, 12));
    EXPECT_EQ(round.toolTip(), "Zoom in");
    hover(&round, true);
    EXPECT_EQ(round.layer().backgroundColor(), DSPalette::hover().light());
    round.setEnabled(false);
    // The button is still hovered, but being disabled wins and brings back the white fill.
    EXPECT_EQ(round.layer().backgroundColor(), QColor(Qt::white));
    EXPECT_DOUBLE_EQ(viewAlpha(&round), 0.4);
}

TEST_F(ControlsTest, SliderFillsUpToItsValue)
{
    // The first case is (5.5 - 1) / 9 = 0.5. Values outside the range are held at 0 or 1, and an
    // empty range from 3 to 3 gives 0 instead of a division by zero.
    const struct {
        double min, max, value, fraction;
    } cases[] = {{1, 10, 5.5, 0.5}, {1, 10, 12, 1.0}, {1, 10, -3, 0.0}, {3, 3, 3, 0.0}, {0, 1, 0.25, 0.25}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(DSSliderCell::fillFraction(c.min, c.max, c.value), c.fraction);

    // Drawn: half of the track in the accent colour.
    DSSliderCell slider;
    slider.setRange(1, 10);
    slider.setDoubleValue(5.5);
    QImage img(200, 20, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so an alpha of 0 afterwards shows that nothing was painted there.
    img.fill(Qt::transparent);
    {
        // The painter lives only in this block, so drawing has finished before the pixels are
        // read.
        QPainter p(&img);
        slider.drawBar(p, QRectF(0, 0, 200, 20));
    }
    // At half of the range the fill ends near x 100. The samples at 50 and 150 lie well to either
    // side of that.
    EXPECT_EQ(img.pixelColor(50, 10).rgb(), DSPalette::accent().light().rgb());
    EXPECT_EQ(img.pixelColor(150, 10).rgb(), DSPalette::track().light().rgb());
    EXPECT_EQ(img.pixelColor(100, 2).alpha(), 0); // a 4-point track
    double reported = -1;
    QObject::connect(&slider, &DSSliderCell::doubleValueChanged, [&](double v) { reported = v; });
    // Moves the slider by its integer position. The signal must carry the value in the range set
    // above, so the top position reports 10.
    slider.setValue(slider.maximum());
    EXPECT_DOUBLE_EQ(reported, 10.0);
}

namespace {
// Content that fits 300 × 200.
class FixedPopover : public SolidPopoverController {
public:
    void buildContent(QWidget* container) override
    {
        auto* lay = new QVBoxLayout(container);
        // Without margins the container needs exactly the size of the box, and the sizes below can
        // be compared directly.
        lay->setContentsMargins(0, 0, 0, 0);
        auto* box = new QWidget;
        box->setFixedSize(300, 200);
        lay->addWidget(box);
        ++builds;
    }
    int builds = 0;
};
} // namespace

TEST_F(ControlsTest, PopoverFollowsItsContent)
{
    FixedPopover controller;
    QWidget* v = controller.view();
    // Before it is shown, the controller asks for 26 more than the content in each direction. Once
    // the popover is up and events have run, this settles to the exact 300 × 200.
    EXPECT_EQ(controller.preferredContentSize(), QSize(326, 226));
    EXPECT_EQ(controller.builds, 1);
    auto* popover = new SolidPopover(&controller);
    QWidget anchor;
    anchor.resize(40, 20);
    anchor.show();
    popover->showRelativeTo(&anchor);
    settle();
    EXPECT_EQ(controller.preferredContentSize(), QSize(300, 200));
    EXPECT_EQ(popover->size(), QSize(300, 200));

    // The appearance check needs the view's layer, so the cast also verifies that the view is a
    // layered one.
    auto* layered = dynamic_cast<DSLayerView*>(v);
    ASSERT_NE(layered, nullptr);
    EXPECT_EQ(layered->layer().backgroundColor(), DSPalette::surface().light());
    setAppearance(Appearance::dark, false);
    EXPECT_EQ(layered->layer().backgroundColor(), DSPalette::surface().dark());
    popover->close();
    settle();
    // Asking for the view, showing, recolouring and closing together build the content just once.
    EXPECT_EQ(controller.builds, 1);
}
