/*
 * Checks the design layer's buttons by driving them as a user would and reading back their state,
 * colours and geometry. Hover is sent as synthetic enter and leave events, while clicks go through
 * the window's own hit testing so that inner labels and icons take part. Sizes are read after
 * showLaidOut(), because a widget has its natural geometry only once it has been shown and
 * adjusted. Tests that switch to the dark appearance leave it on, and the fixture's TearDown puts
 * the light one back.
 */
#include "DesignTestSupport.h"

#include "design/ChromeIconButton.h"
#include "design/ClosureMenuItem.h"
#include "design/DSMenuButton.h"
#include "design/DSButton.h"
#include "design/DesignIcons.h"
#include "design/VexaIconView.h"
#include "design/ViewLayer.h"
#include "design/WidgetText.h"
#include "strings/StringCatalog.h"

#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>

#include <QVBoxLayout>

#include <cstring>

using namespace davu;

namespace {

class ButtonTest : public test::DesignTest {};

// Counts its recolourings.
class CountingButton : public ChromeHoverButton {
public:
    // Empty text and an empty action, since the tests look only at the recolour counter.
    CountingButton() : ChromeHoverButton(QString(), [] {}) {}
    // Replaces the base look instead of extending it, so a call leaves no trace but the count.
    void refreshLook() override { ++looks; }
    int looks = 0;
};

} // namespace

TEST_F(ButtonTest, CatalogueTextsWithAnAmpersandShowItOnButtonsAndMenus)
{
    // Every catalogue text with "&" ("Save & Apply", "Fill & Sign", …): as a
    // widget or menu text a lone "&" marks a mnemonic and disappears.
    std::vector<QString> texts;
    for (const CatalogEntry& entry : StringCatalog::entries()) {
        // The scan runs over raw UTF-8 bytes. That is enough for "&", because bytes of multi-byte
        // characters are all above the ASCII range.
        if (std::strchr(entry.english, '&'))
            texts.push_back(QString::fromUtf8(entry.english));
    }
    // Without this check an empty list would skip the loop and the test would pass without testing
    // anything.
    ASSERT_FALSE(texts.empty());
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // An action without an icon text of its own derives one from its text with the mnemonic
        // markers stripped, so iconText() stands in for what the user would read.
        EXPECT_NE(QAction(text).iconText(), text) << "the raw text loses its ampersand";
        const QString safe = mnemonicSafe(text);
        // An empty sequence means the escaped text defines no Alt shortcut either.
        EXPECT_TRUE(QKeySequence::mnemonic(safe).isEmpty());
        EXPECT_EQ(QAction(safe).iconText(), text);
        EXPECT_EQ(ClosureMenuItem(text, {}).iconText(), text);
        const ClosureButton button(text, {});
        // The button was given the raw text, so the escaping has to happen inside it. Its stored
        // text is passed through an action to strip markers the same way as above.
        EXPECT_EQ(QAction(button.text()).iconText(), text);
        EXPECT_TRUE(QKeySequence::mnemonic(button.text()).isEmpty());
        DSMenuButton menuButton({text}, 0, {});
        // The caller owns the built menu. It is declared after menuButton and is therefore
        // destroyed before it.
        std::unique_ptr<QMenu> menu(menuButton.buildMenu());
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->iconText(), text);
    }
}

TEST_F(ButtonTest, HoverEnabledAndAppearanceEachRecolourOnce)
{
    std::vector<std::unique_ptr<CountingButton>> buttons;
    for (int i = 0; i < 3; ++i)
        buttons.push_back(std::make_unique<CountingButton>());
    CountingButton& b = *buttons[0];
    // Drops recolourings from setup, so the counts below run on from zero: 1 after entering, 2
    // after leaving, 3 after disabling.
    b.looks = 0;
    hover(&b, true);
    EXPECT_TRUE(b.isHovering());
    EXPECT_EQ(b.looks, 1);
    hover(&b, false);
    EXPECT_FALSE(b.isHovering());
    EXPECT_EQ(b.looks, 2);
    b.setEnabled(false);
    EXPECT_EQ(b.looks, 3);

    // The first button stands at 3 by now, so all three start again from zero.
    for (auto& each : buttons)
        each->looks = 0;
    // One switch must reach each button exactly once, including the first one, which is still
    // disabled. A button notified twice would show 2.
    setAppearance(Appearance::dark, false);
    for (auto& each : buttons)
        EXPECT_EQ(each->looks, 1);
}

TEST_F(ButtonTest, DisabledIconButtonDropsItsHoverFill)
{
    ChromeIconButton b(QString(), [] {});
    hover(&b, true);
    EXPECT_EQ(b.layer().backgroundColor(), DSPalette::hover().light());
    b.setEnabled(false);
    // Disabling doesn't end the hover state, so the fill has to disappear because the look puts
    // disabled before hovered, not because a leave event arrived.
    EXPECT_TRUE(b.isHovering());
    EXPECT_EQ(b.layer().backgroundColor(), QColor(Qt::transparent));
    EXPECT_DOUBLE_EQ(viewAlpha(&b), 0.35);
    b.setEnabled(true);
    EXPECT_DOUBLE_EQ(viewAlpha(&b), 1.0);
}

TEST_F(ButtonTest, ClicksOnInnerViewsReachTheControlAndPassThroughIcons)
{
    QWidget window;
    // The layout hands the widgets to the window, which deletes them, hence the plain new below.
    auto* lay = new QVBoxLayout(&window);
    int clicks = 0;
    auto* button = new DSButton("Export", QString("ui-download"), DSButton::Style::primary, true, [&] { ++clicks; });
    lay->addWidget(button);
    int below = 0;
    auto* under = new ClosureButton("under", [&] { ++below; });
    under->setFixedSize(80, 40);
    lay->addWidget(under);
    auto* icon = new VexaIconView;
    // Parented directly and not through a layout, so the icon stays where setGeometry() puts it: x
    // 20 to 49 and y 5 to 34, inside the 80 × 40 button.
    icon->setParent(under);
    icon->setGeometry(20, 5, 30, 30);
    showLaidOut(&window);

    const QPoint onLabel = button->label()->mapTo(&window, button->label()->rect().center());
    // childAt() skips views that are transparent to the mouse, so it finds the button although the
    // point lies on its label.
    EXPECT_EQ(window.childAt(onLabel), button);
    clickAt(&window, onLabel);
    const QPoint onIcon = button->iconView()->mapTo(&window, button->iconView()->rect().center());
    clickAt(&window, onIcon);
    EXPECT_EQ(clicks, 2);

    const QPoint onDecoration = icon->mapTo(&window, icon->rect().center());
    EXPECT_EQ(window.childAt(onDecoration), under);
    clickAt(&window, onDecoration);
    EXPECT_EQ(below, 1);
    // The point is in the coordinates of the button's parent, as geometry() is. A point 5 pixels
    // past the bottom right corner gives null.
    EXPECT_EQ(hitTestCollapsingToSelf(button, button->geometry().center()), button);
    EXPECT_EQ(hitTestCollapsingToSelf(button, button->geometry().bottomRight() + QPoint(5, 5)), nullptr);
}

TEST_F(ButtonTest, ContentDecidesTheSize)
{
    struct Case {
        QString title;
        std::optional<QString> icon;
        bool chevron;
        int leading, trailing;
    };
    // An icon narrows the leading margin from 14 to 8. A chevron leaves both margins as they are.
    const Case cases[] = {
        {"Title", std::nullopt, false, 14, 12},
        {"Title", QString("ui-trash"), false, 8, 12},
        {"Title", std::nullopt, true, 14, 12},
    };
    for (const Case& c : cases) {
        DSButton b(c.title, c.icon, DSButton::Style::secondary, c.chevron, [] {}, 32);
        showLaidOut(&b);
        EXPECT_EQ(b.height(), 32);
        const QRect row = b.stack()->geometry();
        EXPECT_EQ(row.left(), c.leading) << c.title.toStdString();
        // QRect::right() is the last pixel inside the row, so one more is taken off: with a width
        // of 100 and a right of 87, the margin is 100 - 87 - 1 = 12.
        EXPECT_EQ(b.width() - row.right() - 1, c.trailing);
        if (c.icon) {
            EXPECT_EQ(b.iconView()->size(), QSize(20, 20));
        }
        if (c.chevron) {
            EXPECT_EQ(b.chevron()->size(), QSize(10, 10));
        }
    }
    // With no title, icon or chevron the button becomes a square with the side of its given
    // height.
    DSButton empty(QString(), std::nullopt, DSButton::Style::ghost, false, [] {}, 28);
    showLaidOut(&empty);
    EXPECT_EQ(empty.size(), QSize(28, 28));
}

TEST_F(ButtonTest, StylesFollowTheirLookTable)
{
    // Disabled primary: the plain accent at 0.4 even while hovered.
    DSButton primary("Go", std::nullopt, DSButton::Style::primary, false, [] {});
    hover(&primary, true);
    // The hovered fill has to differ from the plain accent first, or the check after disabling
    // would prove nothing.
    EXPECT_NE(primary.layer().backgroundColor(), DSPalette::accent().light());
    primary.setEnabled(false);
    EXPECT_EQ(primary.layer().backgroundColor(), DSPalette::accent().light());
    EXPECT_DOUBLE_EQ(viewAlpha(&primary), 0.4);

    // Disabled outline keeps its border and surface.
    DSButton outline("Go", std::nullopt, DSButton::Style::outline, false, [] {});
    outline.setEnabled(false);
    EXPECT_EQ(outline.layer().borderWidth(), 1);
    EXPECT_EQ(outline.layer().borderColor(), DSPalette::border().light());
    EXPECT_EQ(outline.layer().backgroundColor(), QColor(Qt::white));

    // A coloured icon keeps its colours on secondary; primary paints it white.
    DSButton secondary("Doc", QString("ui-pdf"), DSButton::Style::secondary, false, [] {});
    // No tint means that the icon is drawn in its own colours.
    EXPECT_FALSE(secondary.iconView()->tintColor().has_value());
    DSButton primaryIcon("Doc", QString("ui-pdf"), DSButton::Style::primary, false, [] {});
    ASSERT_TRUE(primaryIcon.iconView()->tintColor().has_value());
    EXPECT_EQ(primaryIcon.iconView()->tintColor()->light(), QColor(Qt::white));

    // Chevrons: secondary text colour on ordinary styles, the text colour on hud.
    DSButton ghost("More", std::nullopt, DSButton::Style::ghost, true, [] {});
    // This compares the palette entry itself, which covers both appearances, while light()
    // compares only the resolved light colour.
    EXPECT_EQ(*ghost.chevron()->tintColor(), DSPalette::textSecondary());
    DSButton hud("More", std::nullopt, DSButton::Style::hud, true, [] {});
    EXPECT_EQ(hud.chevron()->tintColor()->light(), QColor(Qt::white));

    // The appearance recolours outline fill and border; danger text stays fixed.
    DSButton danger("Delete", std::nullopt, DSButton::Style::danger, false, [] {});
    // Taken before the switch, so the same label can be compared with itself in the dark
    // appearance.
    const QColor dangerLight = danger.label()->resolvedTextColor();
    setAppearance(Appearance::dark, false);
    EXPECT_EQ(outline.layer().backgroundColor(), DSPalette::surface().dark());
    EXPECT_EQ(outline.layer().borderColor(), DSPalette::border().dark());
    EXPECT_EQ(danger.label()->resolvedTextColor(), dangerLight);
    EXPECT_EQ(dangerLight, QColor::fromRgbF(0.898f, 0.282f, 0.302f));
}
