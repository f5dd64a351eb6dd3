/*
 * Checks the form controls: input fields, text areas, toggles, radio cards, menu buttons and the
 * small tiles, pills and cards around them. Controls that depend on focus or real clicks are
 * placed by host() in an active window next to a second line edit, so that focus can move away and
 * come back. Typing goes through Qt's key events, and recorded callbacks separate edits by the
 * user from writes by code. Simpler parts are built on their own and only have their state,
 * colours and geometry read.
 */
#include "DesignTestSupport.h"

#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSMenuButton.h"
#include "design/DSRadioCard.h"
#include "design/DSSectionCard.h"
#include "design/DSTextArea.h"
#include "design/DSToggleRow.h"
#include "design/DSValuePill.h"
#include "support/KeptClipboard.h"

#include <QAccessible>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>

using namespace davu;

namespace {

class FormTest : public test::DesignTest {
protected:
    // A window holding the control under test and a second focus target.
    QWidget* host(QWidget* control)
    {
        // The layout makes the window the parent of the control and of the line edit. Tests
        // therefore delete only the controls they never pass to this function, and can call it
        // just once each.
        auto* lay = new QVBoxLayout(&window);
        lay->setContentsMargins(10, 10, 10, 10);
        lay->addWidget(control);
        other = new QLineEdit;
        lay->addWidget(other);
        window.show();
        // Keyboard focus is given only within the active window. Without this, setFocus() would
        // merely note the wish and the focus checks would fail.
        QApplication::setActiveWindow(&window);
        settle();
        return control;
    }
    // Being a member, it stays alive through TearDown, so the switch back to the light appearance
    // still runs with the hosted control in place.
    QWidget window;
    QLineEdit* other = nullptr;
};

// Returns a field without a parent: the caller either hosts it or deletes it. A secure field also
// gets an icon, a plain one has none.
DSInputField* makeField(bool secure)
{
    return new DSInputField({.placeholder = "Placeholder",
                             .iconID = secure ? std::optional<QString>("password") : std::nullopt,
                             .secure = secure,
                             .alignment = Qt::AlignLeft});
}

} // namespace

TEST_F(FormTest, SecureFieldRevealsAndConcealsItsText)
{
    auto* field = makeField(true);
    host(field);
    EXPECT_EQ(field->editor()->echoMode(), QLineEdit::Password);
    field->enableReveal("Show", "Hide");
    // Focus changes are followed by settle() throughout, so that pending events are handled before
    // typing or checking.
    field->editor()->setFocus();
    settle();
    QTest::keyClicks(field->editor(), "s3cret");
    EXPECT_EQ(field->text(), "s3cret");

    // Revealing changes the echo mode only. The text stays, and the label, tooltip and accessible
    // name all switch to the opposite action.
    field->revealButton()->click();
    EXPECT_TRUE(field->isRevealed());
    EXPECT_EQ(field->editor()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field->revealButton()->label()->text(), "Hide");
    EXPECT_EQ(field->revealButton()->toolTip(), "Hide");
    EXPECT_EQ(field->revealButton()->accessibleName(), "Hide");
    EXPECT_TRUE(field->editor()->hasFocus());
    // The whole text is selected after the click, so the typing below replaces it: the field ends
    // up with "changed" and not "s3cretchanged".
    EXPECT_EQ(field->editor()->selectedText(), "s3cret");
    QTest::keyClicks(field->editor(), "changed");
    field->revealButton()->click();
    EXPECT_EQ(field->editor()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->text(), "changed");
    EXPECT_EQ(field->revealButton()->label()->text(), "Show");

    auto* plain = makeField(false);
    plain->enableReveal("Show", "Hide");
    // A plain field has nothing to reveal, so the call adds no button and the pointer stays null.
    EXPECT_EQ(plain->revealButton(), nullptr);
    delete plain;
}

TEST_F(FormTest, EditsClearTheErrorAndReport)
{
    auto* field = makeField(false);
    host(field);
    std::vector<QString> changes;
    field->onChange = [&](const QString& t) { changes.push_back(t); };
    field->setShowsError(true);
    field->refreshLook();
    // The ring is shown for the error alone, as the field has no focus yet.
    EXPECT_TRUE(field->focusRing()->isShown());
    EXPECT_EQ(field->layer().borderColor(), QColor::fromRgbF(0.898f, 0.282f, 0.302f));
    field->editor()->setFocus();
    settle();
    // A single typed key is enough to clear the error. Without the shift modifier it enters a
    // lower-case "a".
    QTest::keyClick(field->editor(), Qt::Key_A);
    EXPECT_FALSE(field->showsError());
    EXPECT_EQ(field->layer().borderColor(), DSPalette::accent().light()); // focused look
    EXPECT_EQ(changes, std::vector<QString>{"a"});

    field->setText("written"); // code writes report nothing
    EXPECT_EQ(changes.size(), 1u);

    // Return: handled once with onSubmit, left to the window without it.
    int submits = 0;
    // No onSubmit is set for this first Return, so nothing is counted. Only the second one adds to
    // submits.
    QTest::keyClick(field->editor(), Qt::Key_Return);
    field->onSubmit = [&] { ++submits; };
    QTest::keyClick(field->editor(), Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    EXPECT_TRUE(field->isFocused()); // the ring stays after Return

    other->setFocus();
    settle();
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(field->focusRing()->isShown());
    EXPECT_EQ(field->layer().borderColor(), DSPalette::border().light());
}

TEST_F(FormTest, ClearButtonEmptiesTheFieldAndKeepsTheFocus)
{
    auto* field = makeField(false);
    host(field);
    int cleared = 0, changes = 0;
    field->onChange = [&](const QString&) { ++changes; };
    field->enableClearButton("Clear", [&] { ++cleared; });
    // An empty field offers nothing to clear. The button appears with the first character.
    EXPECT_FALSE(field->clearButton()->isVisible());
    field->editor()->setFocus();
    settle();
    QTest::keyClick(field->editor(), Qt::Key_X);
    EXPECT_TRUE(field->clearButton()->isVisible());
    EXPECT_EQ(field->clearButton()->size(), QSize(18, 18));
    // Moves the focus away first, so the check below proves that the click on the clear button
    // brought it back.
    other->setFocus();
    settle();
    field->clearButton()->click();
    settle();
    EXPECT_EQ(field->text(), "");
    // Clearing empties the field, which hides the button again.
    EXPECT_FALSE(field->clearButton()->isVisible());
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(changes, 1); // only the typed key
    EXPECT_TRUE(field->editor()->hasFocus());
    // Text written by code makes the button appear as well, although it isn't reported as a
    // change.
    field->setText("code");
    EXPECT_TRUE(field->clearButton()->isVisible());

    // The last accessory enabled is the one in the row.
    auto* secure = makeField(true);
    secure->enableReveal("Show", "Hide");
    secure->enableClearButton("Clear", [] {});
    // The reveal button still exists but is hidden, so its pointer stays valid after it has been
    // replaced.
    EXPECT_EQ(secure->trailingView(), secure->clearButton());
    EXPECT_TRUE(secure->revealButton()->isHidden());
    delete secure;
}

TEST_F(FormTest, FocusRingFollowsTheFieldAndTheAppearance)
{
    auto* field = makeField(false);
    host(field);
    field->editor()->setFocus();
    settle();
    ASSERT_TRUE(field->focusRing()->isShown());
    // The ring reaches 3 points past the field on every side. geometry() is relative to the
    // parent, so the comparison holds only while both are placed in the same coordinates.
    EXPECT_EQ(field->focusRing()->geometry(), field->geometry().adjusted(-3, -3, 3, 3));
    EXPECT_EQ(field->focusRing()->cornerRadius(), 11);
    EXPECT_EQ(field->focusRing()->color(), DSPalette::accentSoft().light());
    // The wider window stretches the field through its layout, and the ring has to follow without
    // any new focus event.
    window.resize(window.width() + 40, window.height());
    settle();
    EXPECT_EQ(field->focusRing()->geometry(), field->geometry().adjusted(-3, -3, 3, 3));
    // The field keeps its focus during the switch, so ring, fill and border must all be recoloured
    // in the focused look.
    setAppearance(Appearance::dark, false);
    EXPECT_EQ(field->focusRing()->color(), DSPalette::accentSoft().dark());
    EXPECT_EQ(field->layer().backgroundColor(), DSPalette::surface().dark());
    EXPECT_EQ(field->layer().borderColor(), DSPalette::accent().dark());
}

TEST_F(FormTest, TextAreaPlaceholderRingAndPlainText)
{
    // Created before the test writes to the clipboard further down and, as the first local,
    // destroyed after all others.
    const test::KeptClipboard keptClipboard;
    auto* area = new DSTextArea(QString(), "Write a note", 120);
    host(area);
    std::vector<QString> changes;
    area->onChange = [&](const QString& t) { changes.push_back(t); };
    EXPECT_FALSE(area->placeholderLabel()->isHidden());
    area->textView()->setFocus();
    settle();
    EXPECT_TRUE(area->focusRing()->isShown());
    EXPECT_EQ(area->layer().borderColor(), DSPalette::accent().light());
    QTest::keyClick(area->textView(), Qt::Key_H);
    EXPECT_TRUE(area->placeholderLabel()->isHidden());
    // Deleting the last character brings the placeholder back and is reported as a change to an
    // empty text.
    QTest::keyClick(area->textView(), Qt::Key_Backspace);
    EXPECT_FALSE(area->placeholderLabel()->isHidden());
    EXPECT_EQ(changes, (std::vector<QString>{"h", ""}));

    // Styled text pastes as plain text; undo takes it back.
    auto* mime = new QMimeData;
    // Both forms are offered, so an area that accepted rich text would take the bold one.
    mime->setHtml("<b>bold</b>");
    mime->setText("bold");
    // The clipboard takes ownership of the data, so it isn't deleted here.
    QApplication::clipboard()->setMimeData(mime);
    area->textView()->paste();
    EXPECT_EQ(area->textView()->toPlainText(), "bold");
    // toHtml() writes bold text out with this weight. Its absence shows that the style was dropped
    // and not just left out of the plain text.
    EXPECT_FALSE(area->textView()->document()->toHtml().contains("font-weight:700"));
    // One undo takes back the whole paste and returns to the empty area.
    area->textView()->undo();
    EXPECT_EQ(area->textView()->toPlainText(), "");

    other->setFocus();
    settle();
    EXPECT_FALSE(area->focusRing()->isShown());
    EXPECT_EQ(area->layer().borderColor(), DSPalette::border().light());

    // Text given at construction hides the placeholder without any edit.
    DSTextArea filled("Hello", "Write", 100);
    EXPECT_TRUE(filled.placeholderLabel()->isHidden());
}

TEST_F(FormTest, ToggleFlipsByClickRowTextAndAccessibility)
{
    std::vector<bool> changes;
    auto* row = new DSToggleRow("Snap", QString("Snap to the grid"), false, false, [&](bool on) { changes.push_back(on); });
    host(row);
    DSToggle* toggle = row->toggle();
    EXPECT_EQ(toggle->size(), QSize(36, 22));
    // The knob keeps a gap of 2 on all sides: 22 - 2 × 2 = 18. Switched on it moves to 36 - 18 - 2
    // = 16.
    EXPECT_EQ(toggle->knobRect(), QRectF(2, 2, 18, 18));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->knobRect().x(), 16);
    EXPECT_EQ(toggle->accessibilityValue(), 1);
    EXPECT_EQ(changes, std::vector<bool>{true});

    // The row's texts act as part of the switch, so a click on the subtitle turns it off again.
    // The point is mapped to the window because the click goes through its hit testing.
    const QPoint onSubtitle = row->subtitleLabel()->mapTo(&window, row->subtitleLabel()->rect().center());
    clickAt(&window, onSubtitle);
    EXPECT_FALSE(toggle->isOn());
    // The empty space between text and switch isn't part of the target, and the list of changes
    // stays as it was.
    const QPoint onSpacer = row->spacer()->mapTo(&window, row->spacer()->rect().center());
    clickAt(&window, onSpacer);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // Neither a click on the disabled switch nor a tap on its row may flip it.
    toggle->setEnabled(false);
    clickAt(&window, toggle->mapTo(&window, toggle->rect().center()));
    row->tapped();
    EXPECT_EQ(changes.size(), 2u);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    // The press action reaches the switch without a mouse event and reports through the same
    // callback, which adds the third entry.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(iface->state().checked);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true}));

    DSToggleRow leading("Lead", std::nullopt, true, true, [](bool) {});
    // In this form the row has no spacer, and without a subtitle there is no label for it. Both
    // pointers are null, so callers must check them.
    EXPECT_EQ(leading.spacer(), nullptr);
    EXPECT_EQ(leading.subtitleLabel(), nullptr);
}

TEST_F(FormTest, RadioCardLooksAndClicks)
{
    int clicks = 0;
    auto* card = new DSRadioCard("Balanced", "Good quality at a smaller size", [&] { ++clicks; });
    host(card);
    hover(card, true);
    EXPECT_EQ(card->layer().backgroundColor(), DSPalette::hover().light());
    hover(card, false);
    // Leaving restores the white fill, so the card isn't stuck in its hover look when it gets
    // selected.
    EXPECT_EQ(card->layer().backgroundColor(), QColor(Qt::white));
    card->setSelectedOption(true);
    card->refreshLook();
    hover(card, true);
    // Selected wins over hovered here too, as on the option cards.
    EXPECT_EQ(card->layer().backgroundColor(), DSPalette::accentSoft().light());
    EXPECT_EQ(card->layer().borderWidth(), 1.5);
    EXPECT_TRUE(card->radio()->isOn());
    EXPECT_EQ(card->titleLabel()->textColor(), DSPalette::accent());

    // Clicks on the radio mark and on the description both count as clicks on the card.
    clickAt(&window, card->radio()->mapTo(&window, card->radio()->rect().center()));
    clickAt(&window, card->descLabel()->mapTo(&window, card->descLabel()->rect().center()));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(card->radio()->geometry().topLeft(), QPoint(12, 12));
}

TEST_F(FormTest, MenuButtonChoices)
{
    const QStringList items{"Name", "Date", "Size"};
    // An index outside the list is moved to the nearest end at construction: 7 becomes the last
    // entry and -1 the first.
    const struct {
        int index;
        const char* shown;
    } builds[] = {{7, "Size"}, {-1, "Name"}, {1, "Date"}};
    for (const auto& b : builds) {
        DSMenuButton button(items, b.index, [](int) {});
        EXPECT_EQ(button.label()->text(), b.shown);
        EXPECT_EQ(button.accessibleName(), b.shown);
    }
    std::vector<int> picked;
    DSMenuButton button(items, 1, [&](int i) { picked.push_back(i); });
    // The menu belongs to the caller and is deleted below, once its actions have been triggered.
    QMenu* menu = button.buildMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    // Choosing the entry that is already checked is still reported, so 1 comes before 2.
    menu->actions()[1]->trigger();
    menu->actions()[2]->trigger();
    EXPECT_EQ(picked, (std::vector<int>{1, 2}));
    delete menu;
    // With false as the second argument the choice changes silently, and picked doesn't grow.
    button.select(0, false);
    EXPECT_EQ(button.label()->text(), "Name");
    // Unlike at construction, an index past the end is ignored here: the valid ones are 0 to 2, so
    // the choice stays at 0 and nothing is reported although reporting was asked for.
    button.select(3, true);
    EXPECT_EQ(button.selectedIndex(), 0);
    EXPECT_EQ(picked.size(), 2u);
    button.setEnabled(false);
    EXPECT_DOUBLE_EQ(viewAlpha(&button), 0.45);

    // With no entries the index of 4 falls back to 0 and the label stays empty.
    DSMenuButton empty({}, 4, [](int) {});
    EXPECT_EQ(empty.selectedIndex(), 0);
    EXPECT_EQ(empty.label()->text(), "");
}

TEST_F(FormTest, TilesPillsCardsAndBuilders)
{
    // The icon is inset equally on all sides: 34 - 2 × 3 = 28, 28 - 2 × 3 = 22 and 52 - 2 × 5 =
    // 42.
    const struct {
        qreal size;
        qreal radius;
        QRect icon;
    } tiles[] = {{34, 10, QRect(3, 3, 28, 28)}, {28, 8, QRect(3, 3, 22, 22)}, {52, 15, QRect(5, 5, 42, 42)}};
    for (const auto& t : tiles) {
        DSIconTile tile("ui-pdf", DSPalette::subtleBackground(), t.size);
        EXPECT_EQ(tile.layer().cornerRadius(), t.radius);
        EXPECT_EQ(tile.icon()->geometry(), t.icon);
        EXPECT_EQ(tile.layer().backgroundColor(), DSPalette::subtleBackground().light());
        EXPECT_TRUE(tile.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // Hidden while empty, shown with the text, in place; one made before it
    // is placed (as the inspector makes its pills) never shows as a window of
    // its own, and shows with the widget it is placed in when it has text.
    const struct {
        const char* first;
        const char* then;
        bool shown;
    } pills[] = {{"", "1:100", true}, {"2 pt", "16 pt", true}, {"2 pt", "", false}, {"", "", false}};
    // Each pair is run twice, once for a pill created inside its parent and once for one placed
    // later.
    for (const auto& c : pills) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.then);
        QWidget placed;
        DSValuePill inPlace(c.first, &placed);
        // isHidden() reads the pill's own flag. isVisible() would be false in any case, because
        // the parent is never shown.
        EXPECT_EQ(inPlace.isHidden(), QString(c.first).isEmpty());
        inPlace.setText(c.then);
        EXPECT_EQ(inPlace.isHidden(), !c.shown);

        // Has no parent until the layout below takes it, so showing it too early would open a
        // separate window.
        auto* loose = new DSValuePill(c.first);
        loose->setText(c.then);
        EXPECT_FALSE(loose->isVisible());
        // This flag is set once a native window has been made, so it also catches a pill that was
        // shown and hidden again.
        EXPECT_FALSE(loose->testAttribute(Qt::WA_WState_Created));
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        // Hands the pill to the host, which deletes it at the end of the round.
        layout->addWidget(loose);
        host.show();
        // Showing the host shows its children too, except those hidden explicitly, which is how an
        // empty pill stays out of sight.
        EXPECT_EQ(loose->isVisible(), c.shown);
    }

    DSSectionCard subtle({.title = QString("Stroke"), .subtle = true, .spacing = 6});
    EXPECT_EQ(subtle.layer().borderWidth(), 0);
    EXPECT_EQ(subtle.layer().backgroundColor(), DSPalette::subtleBackground().light());
    DSSectionCard bordered({.inset = 14, .spacing = 8});
    EXPECT_EQ(bordered.layer().borderWidth(), 1);
    EXPECT_EQ(bordered.layer().borderColor(), DSPalette::border().light());
    // With neither title nor accessory there is no caption row at all, and the pointer is null.
    EXPECT_EQ(bordered.captionRow(), nullptr);
    auto* accessory = new QWidget;
    accessory->setFixedSize(20, 20);
    // An accessory alone is enough to create the caption row, which then has no title label.
    DSSectionCard withAccessory({.accessory = accessory});
    ASSERT_NE(withAccessory.captionRow(), nullptr);
    EXPECT_EQ(withAccessory.titleLabel(), nullptr);

    // A full-width row is as wide as the stack's content.
    DSStackView stack(DSStackView::Orientation::vertical);
    stack.setEdgeInsets(QMargins(12, 0, 12, 0));
    auto* row = new QWidget;
    addFullWidthArrangedSubview(row, &stack);
    stack.resize(300, 100);
    showLaidOut(&stack);
    // showLaidOut() shrinks the stack to its size hint, so the width of 300 has to be set again
    // before measuring.
    stack.resize(300, 100);
    settle();
    // The insets of 12 on the left and right come off the stack's width, leaving 276.
    EXPECT_EQ(row->width(), 300 - 24);

    // Both helpers return labels without a parent, which is why they are deleted at the end.
    DSLabel* caption = makeCaptionLabel("SIZE");
    EXPECT_EQ(caption->textColor(), DSPalette::textTertiary());
    EXPECT_EQ(caption->font().weight(), QFont::DemiBold);
    DSLabel* number = makeMonospacedLabel("12", 14, QFont::Bold);
    EXPECT_EQ(number->textColor(), DSPalette::textPrimary());
    EXPECT_EQ(number->font().weight(), QFont::Bold);
    delete caption;
    delete number;
}

// A plain test without the fixture: it reads only sizes, so it needs neither a set appearance nor
// a hosted window.
TEST(DSLabelTest, AWrappedLabelInANarrowColumnGetsTheHeightOfAllItsLines)
{
    // Text first, wrapping after: the order in which the inspector's cards set
    // up their hints.
    QWidget column;
    // Narrow enough to break the sentence below into more than two lines.
    column.setFixedWidth(120);
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new DSLabel(QStringLiteral("Shift adds to the selection, arrow keys move it by one point"));
    label->setFont(DSFont::system(12));
    label->setLineBreak(DSLabel::LineBreak::wrap);
    layout->addWidget(label);
    // The stretch takes up spare height, so the label gets only what it asks for and isn't
    // enlarged by the layout.
    layout->addStretch(1);
    column.show();
    QCoreApplication::processEvents();
    const QFontMetrics metrics(label->font());
    // Measures the wrapped text at the width the label really received. The height of 10000 is
    // just large enough not to limit the result.
    const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
    EXPECT_GT(needed.height(), 2 * metrics.lineSpacing()); // it does wrap
    EXPECT_GE(label->height(), needed.height());
    // The layout asks a widget for a height that depends on its width only if its size policy says
    // so. Without the flag, the label could be given the height of a single line.
    EXPECT_TRUE(label->sizePolicy().hasHeightForWidth());
}
