/*
 * Checks the style bar, its toggle buttons and the key handling of the text view, without an
 * editor around them. Style flows two ways: showStyle pushes a family, size, traits and colour
 * into the bar, and the bar's callbacks carry the user's choices out. The bar tests record those
 * callbacks in a counter or a list, so an unwanted call shows up as well as a missing one. The
 * text view is driven first through handleKey, whose result says whether the key was consumed, and
 * then with simulated key presses.
 */
#include "pageedit/InlineBarButton.h"
#include "pageedit/InlineEditStyleBar.h"
#include "pageedit/InlineEditTextView.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

using namespace davu;

TEST(InlineEditStyleBar, showsTheStyleItIsGivenWithoutCallingBack)
{
    InlineEditStyleBar bar;
    EXPECT_EQ(bar.sizeLabel()->text(), "14");
    int calls = 0;
    bar.onFontFamily = [&calls](const QString&) { ++calls; };
    bar.onColor = [&calls](const QColor&) { ++calls; };

    // Halves round up, not to the nearest even number: 12.5 gives 13 and 10.5 gives 11, while
    // 12.49 stays at 12.
    const struct {
        double size;
        const char* label;
    } sizes[] = {{12.5, "13"}, {12.49, "12"}, {10.5, "11"}, {6, "6"}, {72.4, "72"}};
    for (const auto& c : sizes) {
        bar.showStyle(std::nullopt, c.size, false, false, Qt::black);
        EXPECT_EQ(bar.sizeLabel()->text(), c.label) << c.size;
    }

    // Counted before the unlisted family goes in, so that the later count can tell one insertion
    // from two.
    const int families = bar.fontPopup()->count();
    const QString unlisted = QStringLiteral("Not A Real Family 1234");
    bar.showStyle(unlisted, 12, true, false, Qt::red);
    EXPECT_EQ(bar.fontPopup()->itemText(0), unlisted);
    EXPECT_EQ(bar.fontPopup()->currentIndex(), 0);
    bar.showStyle(unlisted, 12, true, false, Qt::red);
    EXPECT_EQ(bar.fontPopup()->count(), families + 1); // inserted once
    EXPECT_TRUE(bar.boldButton()->isOn());
    EXPECT_FALSE(bar.italicButton()->isOn());
    EXPECT_EQ(bar.colorWellColor(), QColor(Qt::red));
    // No family: the menu stays as it is.
    bar.showStyle(std::nullopt, 12, false, false, Qt::black);
    EXPECT_EQ(bar.fontPopup()->currentText(), unlisted);
    // By now showStyle has changed the menu's entry and the colour, and none of that may come back
    // as if the user had chosen it.
    EXPECT_EQ(calls, 0);
}

TEST(InlineEditStyleBar, buttonsReportThroughTheCallbacks)
{
    InlineEditStyleBar bar;
    // One list for all six callbacks checks order and arguments together; a step of -1.0 is noted
    // as "-1".
    std::vector<QString> heard;
    bar.onSizeStep = [&heard](double step) { heard.push_back(QString::number(step)); };
    bar.onBold = [&heard] { heard.push_back("bold"); };
    bar.onItalic = [&heard] { heard.push_back("italic"); };
    bar.onDelete = [&heard] { heard.push_back("delete"); };
    bar.onColor = [&heard](const QColor& c) { heard.push_back(c.name()); };
    bar.onFontFamily = [&heard](const QString& f) { heard.push_back(f); };
    bar.minusButton()->click();
    bar.plusButton()->click();
    bar.boldButton()->click();
    bar.italicButton()->click();
    bar.deleteButton()->click();
    bar.colorChanged(QColor(0, 128, 0));
    // fontChanged takes no argument and reports the menu's current entry, so the family has to be
    // put there first. showStyle itself adds nothing to the list.
    bar.showStyle(QStringLiteral("Chosen Family"), 12, false, false, Qt::black);
    bar.fontChanged();
    EXPECT_EQ(heard, (std::vector<QString>{"-1", "1", "bold", "italic", "delete", "#008000", "Chosen Family"}));
    EXPECT_EQ(bar.preferredSize().height(), 36);
    EXPECT_GT(bar.preferredSize().width(), 140);
}

TEST(InlineEditStyleBar, aToggleOnStaysAccentUnderThePointer)
{
    InlineEditStyleBar bar;
    InlineBarButton* bold = bar.boldButton();
    // Hover is set first, so the on colour has to win over a highlight that is already showing.
    bold->setHovering(true);
    bold->setOn(true);
    const QColor on = bold->layer().backgroundColor();
    EXPECT_NE(on.alpha(), 0);
    EXPECT_EQ(bold->label()->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The pointer is still over the button, so it falls back to the hover colour and not to
    // transparent.
    bold->setOn(false);
    const QColor hovered = bold->layer().backgroundColor();
    EXPECT_NE(hovered, on);
    EXPECT_NE(hovered.alpha(), 0);
    bold->setHovering(false);
    bold->refreshLook();
    EXPECT_EQ(bold->layer().backgroundColor().alpha(), 0);
}

TEST(InlineEditTextView, takesOnlyItsOwnKeys)
{
    InlineEditTextView view;
    std::vector<QString> heard;
    auto wire = [&view, &heard](bool withCallbacks) {
        if (withCallbacks) {
            view.onToggleTrait = [&heard](InlineEditTextView::Trait t) {
                heard.push_back(t == InlineEditTextView::Trait::bold ? "bold" : "italic");
            };
            view.onDone = [&heard] { heard.push_back("done"); };
            view.onCancel = [&heard] { heard.push_back("cancel"); };
        } else {
            view.onToggleTrait = nullptr;
            view.onDone = nullptr;
            view.onCancel = nullptr;
        }
    };
    // Modifiers must match exactly: Ctrl+B is taken, but adding Shift or Alt lets it through.
    // Without callbacks Ctrl+B is still consumed, while Ctrl+Return and Escape are left for others
    // to handle.
    const struct {
        bool callbacks;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool taken;
        const char* heard;
    } cases[] = {
        {true, Qt::Key_B, Qt::ControlModifier, true, "bold"},
        {true, Qt::Key_I, Qt::ControlModifier, true, "italic"},
        {true, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, false, ""},
        {true, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, false, ""},
        {true, Qt::Key_Return, Qt::ControlModifier, true, "done"},
        {true, Qt::Key_Return, Qt::NoModifier, false, ""}, // a line break
        {true, Qt::Key_Escape, Qt::NoModifier, true, "cancel"},
        {false, Qt::Key_B, Qt::ControlModifier, true, ""}, // swallowed without a callback
        {false, Qt::Key_Return, Qt::ControlModifier, false, ""},
        {false, Qt::Key_Escape, Qt::NoModifier, false, ""},
    };
    for (const auto& c : cases) {
        wire(c.callbacks);
        heard.clear();
        EXPECT_EQ(view.handleKey(c.key, c.modifiers), c.taken) << c.key << " " << int(c.modifiers);
        // A null QString equals an empty one, so a row with "" passes when nothing was heard.
        EXPECT_EQ(heard.empty() ? QString() : heard.front(), QString::fromLatin1(c.heard)) << c.key;
    }
    // Return alone reaches the text as a new paragraph.
    wire(true);
    QTest::keyClicks(&view, "ab");
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClicks(&view, "c");
    EXPECT_EQ(view.toPlainText(), "ab\nc");
}
