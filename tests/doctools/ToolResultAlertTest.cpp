/*
 * Builds the result alert from hand-made reports and checks its texts, its buttons and which of
 * them answers the keyboard. Button order is read from the screen by the helper, so it covers the
 * layout and not just the set of buttons.
 */
#include "doctools_ui/ToolResultAlert.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>

namespace davu::test {
namespace {

// The buttons as the alert lays them out, left to right.
QStringList resultAlertButtonsInOrder(ToolResultAlert& alert)
{
    // The buttons get their real positions only once the alert is laid out and shown.
    alert.show();
    auto* box = alert.findChild<QDialogButtonBox*>();
    EXPECT_NE(box, nullptr);
    QList<QAbstractButton*> buttons = box ? box->buttons() : QList<QAbstractButton*>();
    // The box's own list need not follow the layout, so the buttons are sorted by their horizontal
    // position on screen.
    std::sort(buttons.begin(), buttons.end(),
              [](QAbstractButton* a, QAbstractButton* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
    QStringList titles;
    for (QAbstractButton* button : buttons)
        titles << button->text();
    alert.hide();
    return titles;
}

TEST(ToolResultAlertTest, ShowsTheReportWithItsButtonsInOrder)
{
    struct Case {
        bool offersEditor;
        QStringList buttons;
    };
    const Case cases[] = {
        {true, {"Show in Folder", "Open in Editor", "Done"}},
        {false, {"Show in Folder", "Done"}},
    };
    for (const Case& c : cases) {
        ToolResultReport report{QStringLiteral("Done"), QStringLiteral("Saved 2 files to your Documents folder."),
                                c.offersEditor};
        ToolResultAlert alert(report);
        EXPECT_EQ(alert.text(), QStringLiteral("Done"));
        EXPECT_EQ(alert.informativeText(), report.text);
        EXPECT_EQ(resultAlertButtonsInOrder(alert), c.buttons);
        EXPECT_EQ(alert.openButton() != nullptr, c.offersEditor);
        // Enter and Escape both land on Done, whether or not the editor button is there.
        EXPECT_EQ(alert.defaultButton(), alert.doneButton());
        EXPECT_EQ(alert.escapeButton(), alert.doneButton());
    }
}

} // namespace
} // namespace davu::test
