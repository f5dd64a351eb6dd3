/*
 * Checks the parts of the editor's chrome: the panel resize handle, stored panel widths, tool
 * tiles, category tabs, the document status, the save button and the divider. Handle drags are fed
 * in as hand-made mouse events, and the callbacks record what was reported and in which order. The
 * stored layout is tested by writing values into the shared settings and reading them back through
 * the helper functions. The other tests change state or hover and then compare colours and sizes
 * with the palette and with sums spelled out in the test.
 */
#include "DesignTestSupport.h"

#include "design/CategoryTabsView.h"
#include "design/ChromeDivider.h"
#include "design/ChromeSaveButton.h"
#include "design/DesignIcons.h"
#include "design/DocumentStatusView.h"
#include "design/PanelResizeHandle.h"
#include "design/ToolTileButton.h"
#include "platform/core/Settings.h"
#include "strings/Strings.h"

#include <QMouseEvent>

using namespace davu;

namespace {

class ChromeTest : public test::DesignTest {};

// Sends one mouse event straight to the widget, without hit testing, so the widget need not be
// shown. Only the window and global x vary while the local position stays at (1, 1), so a handle
// that measured the drag by local positions would see no movement.
void mouse(QWidget* w, QEvent::Type type, qreal windowX)
{
    const QPointF local(1, 1);
    // On release the button that went up is the left one, but none is held any more, as in the
    // events Qt itself delivers.
    QMouseEvent e(type, local, QPointF(windowX, 1), QPointF(windowX, 1), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST_F(ChromeTest, HandleReportsTheWidthTheDragAsksFor)
{
    struct Case {
        PanelResizeHandle::Edge edge;
        qreal to;
        qreal expected;
    };
    // Each drag starts at x 300 with a width of 240. Moving to 340 gives 240 + 40 = 280 for the
    // left panel and 240 - 40 = 200 for the right one, which grows towards the left. Half points
    // are kept: 240 - 0.5 = 239.5.
    const Case cases[] = {
        {PanelResizeHandle::Edge::leftPanel, 340, 280},
        {PanelResizeHandle::Edge::rightPanel, 340, 200},
        {PanelResizeHandle::Edge::leftPanel, 10, -50}, // no limits: the owner applies them
        {PanelResizeHandle::Edge::rightPanel, 300.5, 239.5},
    };
    for (const Case& c : cases) {
        PanelResizeHandle handle(c.edge);
        // The handle keeps no width of its own between drags but asks the owner for it. The press
        // below takes this value as the start width.
        handle.currentWidth = [] { return 240.0; };
        std::vector<qreal> asked;
        int ended = 0;
        handle.onResize = [&](qreal w) { asked.push_back(w); };
        handle.onResizeEnded = [&] { ++ended; };
        mouse(&handle, QEvent::MouseButtonPress, 300);
        EXPECT_TRUE(handle.isDragging());
        EXPECT_EQ(handle.dragStartWidth(), 240);
        mouse(&handle, QEvent::MouseMove, c.to);
        mouse(&handle, QEvent::MouseButtonRelease, c.to);
        // Only the move asks for a width. The release at the same place ends the drag without
        // asking again.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_DOUBLE_EQ(asked[0], c.expected);
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(handle.isDragging());
    }
}

TEST_F(ChromeTest, DoubleClickResetsAndHoverDrawsTheLine)
{
    PanelResizeHandle handle(PanelResizeHandle::Edge::leftPanel);
    handle.resize(6, 100);
    std::vector<std::string> calls;
    handle.onReset = [&] { calls.push_back("reset"); };
    handle.onResizeEnded = [&] { calls.push_back("ended"); };
    // The sequence Qt delivers for a double click: the second press arrives as a double-click
    // event, followed by a release of its own. Both releases report an end, so "reset" sits
    // between two "ended".
    mouse(&handle, QEvent::MouseButtonPress, 50);
    mouse(&handle, QEvent::MouseButtonRelease, 50);
    mouse(&handle, QEvent::MouseButtonDblClick, 50);
    mouse(&handle, QEvent::MouseButtonRelease, 50);
    EXPECT_EQ(calls, (std::vector<std::string>{"ended", "reset", "ended"}));

    EXPECT_TRUE(handle.lineRect().isEmpty());
    hover(&handle, true);
    // The 2-point line lies on the right edge of the left panel's handle: 6 - 2 = 4. The handle of
    // the right panel draws it at x 0.
    EXPECT_EQ(handle.lineRect(), QRectF(4, 0, 2, 100));
    EXPECT_DOUBLE_EQ(handle.lineAlpha(), 0.7);
    // A press during hover raises the line from 0.7 to full strength.
    mouse(&handle, QEvent::MouseButtonPress, 50);
    EXPECT_DOUBLE_EQ(handle.lineAlpha(), 1.0);
    mouse(&handle, QEvent::MouseButtonRelease, 50);
    hover(&handle, false);
    EXPECT_TRUE(handle.lineRect().isEmpty());

    PanelResizeHandle right(PanelResizeHandle::Edge::rightPanel);
    right.resize(6, 100);
    hover(&right, true);
    EXPECT_EQ(right.lineRect(), QRectF(0, 0, 2, 100));
}

TEST_F(ChromeTest, StoredLayoutIsClampedWhenRead)
{
    const QString nav = "editor.navigatorWidth";
    EXPECT_EQ(storedPanelWidth(nav, 232, 200, 400), 232); // absent
    // Both limits, 200 and 400, are allowed values. Anything outside is pulled to the nearer one,
    // and fractions such as 250.5 aren't rounded.
    const struct {
        double stored;
        double read;
    } cases[] = {{150, 200}, {200, 200}, {500, 400}, {300, 300}, {400, 400}, {250.5, 250.5}};
    for (const auto& c : cases) {
        Settings::shared().setNumber(nav, c.stored);
        EXPECT_EQ(storedPanelWidth(nav, 232, 200, 400), c.read) << c.stored;
    }
    Settings::shared().setInteger(nav, 320); // integers are numbers too
    EXPECT_EQ(storedPanelWidth(nav, 232, 200, 400), 320);
    // A value of the wrong type counts as absent, so the default of 240 is returned.
    Settings::shared().setString("editor.inspectorWidth", "wide");
    EXPECT_EQ(storedPanelWidth("editor.inspectorWidth", 240, 230, 420), 240);

    // With nothing stored the inspector is visible.
    EXPECT_TRUE(storedInspectorVisible());
    Settings::shared().setBoolean("editor.inspectorVisible", false);
    EXPECT_FALSE(storedInspectorVisible());
    // Replaces the stored false with an integer, so the default applies again.
    Settings::shared().setInteger("editor.inspectorVisible", 0);
    EXPECT_TRUE(storedInspectorVisible()); // not a boolean
}

TEST_F(ChromeTest, ToolTileLooksFollowStateToggleAndLabel)
{
    // The two tiles differ only in the toggle flag. Both are switched on and hovered below, so
    // each difference in their looks comes from that flag.
    ToolTileButton toggle("ui-trash", "Erase", true, std::nullopt, [] {});
    ToolTileButton plain("ui-trash", "Erase", false, std::nullopt, [] {});
    for (ToolTileButton* tile : {&toggle, &plain}) {
        tile->setState(true);
        hover(tile, true);
    }
    EXPECT_EQ(toggle.label()->textColor(), DSPalette::textPrimary());
    EXPECT_EQ(toggle.label()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(toggle.tile()->layer().backgroundColor(), QColor(Qt::transparent)); // on: no hover fill
    EXPECT_EQ(plain.label()->textColor(), DSPalette::textSecondary());
    EXPECT_EQ(plain.label()->font().weight(), QFont::Medium);
    EXPECT_EQ(plain.tile()->layer().backgroundColor(), DSPalette::hover().light());

    showLaidOut(&toggle);
    EXPECT_EQ(toggle.height(), 56);
    EXPECT_GE(toggle.sizeHint().width(), 54);
    // The new height must hold at once, without another layout pass: 56 with the label, 40 without
    // it.
    toggle.setShowsLabel(false);
    EXPECT_TRUE(toggle.label()->isHidden());
    EXPECT_EQ(toggle.height(), 40);
    EXPECT_EQ(toggle.sizeHint().width(), 42);
    toggle.setShowsLabel(true);
    EXPECT_EQ(toggle.height(), 56);
    // The tile is at least 54 wide, and wider when the label needs it: a natural width of 60 asks
    // for 68.
    EXPECT_GE(toggle.sizeHint().width(), std::max(54, toggle.label()->naturalWidth() + 8));

    // A chip keeps the icon it was built with and draws a border.
    ToolTileButton chip("ui-trash", "Scale", true, QString("1:100"), [] {});
    // Kept from before the state change, to compare with the icon afterwards.
    const IconImage first = chip.iconView()->image();
    chip.setState(true);
    EXPECT_EQ(chip.iconView()->image(), first);
    EXPECT_EQ(chip.tile()->layer().borderWidth(), 1);
    EXPECT_EQ(chip.tile()->layer().borderColor(), DSPalette::border().light());
}

TEST_F(ChromeTest, TabsSelectReportAndFold)
{
    // The third value is an optional tooltip, set here only for the second tab.
    CategoryTabsView tabs({{"Annotate", "ui-trash", std::nullopt},
                           {"Shapes", "ui-pdf", QString("Shapes and lines")},
                           {"Measure", "ui-close", std::nullopt}});
    std::vector<int> reported;
    tabs.onSelect = [&](int i) { reported.push_back(i); };
    EXPECT_TRUE(tabs.buttons()[0]->isSelectedTab());
    EXPECT_EQ(tabs.buttons()[1]->toolTip(), "Shapes and lines");

    tabs.buttons()[2]->click();
    tabs.buttons()[2]->click();
    tabs.setSelectedIndex(1);
    // A click on the selected tab reports again, while setSelectedIndex() selects without
    // reporting, so index 1 is missing here.
    EXPECT_EQ(reported, (std::vector<int>{2, 2}));
    EXPECT_TRUE(tabs.buttons()[1]->isSelectedTab());
    EXPECT_FALSE(tabs.buttons()[2]->isSelectedTab());

    showLaidOut(&tabs);
    EXPECT_EQ(tabs.height(), 36);
    EXPECT_EQ(tabs.width(), int(tabs.widthWithAllLabels()));

    tabs.setLabelMode(CategoryTabsView::LabelMode::selectedOnly);
    tabs.setSelectedIndex(2);
    settle();
    tabs.adjustSize();
    EXPECT_TRUE(tabs.buttons()[1]->compact());
    EXPECT_FALSE(tabs.buttons()[2]->compact());
    EXPECT_EQ(tabs.buttons()[1]->width(), 36);
    // A tab with its label adds 48 to the label's width, while a compact one is always 36 wide.
    EXPECT_EQ(tabs.buttons()[2]->width(), tabs.buttons()[2]->labelWidth() + 48);

    tabs.setLabelMode(CategoryTabsView::LabelMode::none);
    tabs.adjustSize();
    // Three compact tabs, two gaps of 2 and 6 for both ends together: 108 + 4 + 6 = 118.
    EXPECT_EQ(tabs.width(), 3 * 36 + 2 * 2 + 6);

    // The measures, from the labels' natural widths.
    int sum = 0, widest = 0;
    for (auto* t : tabs.buttons()) {
        sum += t->labelWidth() + 48;
        widest = std::max(widest, t->labelWidth() + 48);
    }
    // The labels are hidden at this point, so the measure must not depend on the current label
    // mode.
    EXPECT_EQ(tabs.widthWithAllLabels(), sum + 2 * 2 + 6);
    // Swaps one compact tab for the widest labelled one, so the result is enough whichever tab is
    // selected.
    EXPECT_EQ(tabs.widthWithSelectedLabel(), 3 * 36 + 2 * 2 + 6 - 36 + widest);
    CategoryTabsView none({});
    // Without tabs there are no gaps to count, and just the 6 for the ends remain.
    EXPECT_EQ(none.widthWithAllLabels(), 6);
}

TEST_F(ChromeTest, StatusChipSaveButtonAndDivider)
{
    DocumentStatusView chip("Report.pdf");
    EXPECT_EQ(chip.statusLabel()->text(), Strings::commonSaved());
    EXPECT_EQ(chip.dot()->layer().backgroundColor(), DSPalette::success().light());
    chip.setEdited(true);
    EXPECT_EQ(chip.statusLabel()->text(), Strings::toolbarUnsaved());
    EXPECT_EQ(chip.dot()->layer().backgroundColor(), DSPalette::warning().light());
    // The chip is still marked as edited, so its dot must move to the dark variant of the same
    // warning colour.
    setAppearance(Appearance::dark, false);
    EXPECT_EQ(chip.dot()->layer().backgroundColor(), DSPalette::warning().dark());
    setAppearance(std::nullopt, false);

    // 64 characters, too long for the label's limit of 220. The tooltip keeps the full name for
    // the reader.
    const QString longName = QString(60, QChar('x')) + ".pdf";
    DocumentStatusView longChip(longName);
    showLaidOut(&longChip);
    EXPECT_LE(longChip.nameLabel()->width(), 220);
    EXPECT_EQ(longChip.nameLabel()->toolTip(), longName);
    // A smaller limit takes effect right away, without a new call to showLaidOut().
    longChip.setNameMaxWidth(110);
    EXPECT_LE(longChip.nameLabel()->width(), 110);

    ChromeSaveButton save([] {});
    showLaidOut(&save);
    EXPECT_GE(save.width(), 76);
    EXPECT_EQ(save.height(), 30);
    EXPECT_EQ(save.toolTip(), Strings::commonSave() + " (Ctrl+S)");
    hover(&save, false); // the new window may have come up under the pointer
    EXPECT_EQ(save.layer().backgroundColor(), DSPalette::fill().light());
    save.setHot(true);
    hover(&save, true);
    EXPECT_EQ(save.layer().backgroundColor(), DSPalette::accent().light());
    EXPECT_EQ(save.label()->resolvedTextColor(), QColor(Qt::white));
    // The pointer is still inside, so the button falls back to the hover fill and not to its
    // resting one.
    save.setHot(false);
    EXPECT_EQ(save.layer().backgroundColor(), DSPalette::hover().light());

    ChromeDivider divider(18, 6);
    showLaidOut(&divider);
    // The width is the margin on both sides plus the line: 6 + 1 + 6 = 13, which puts the line at
    // x 6.
    EXPECT_EQ(divider.size(), QSize(13, 18));
    EXPECT_EQ(divider.line()->geometry(), QRect(6, 0, 1, 18));
    EXPECT_EQ(divider.line()->layer().backgroundColor(), DSPalette::border().light());
}
