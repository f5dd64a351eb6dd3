// Dialogs as the application shows them: each framed one is at least as
// wide as its title needs in the window manager's bar, with the
// application's name after it; frameless panels and dialogs wide enough
// already keep their size.
#include "design/WindowTitleFit.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace davu;

// After install(), showing a dialog is all it takes to have it fitted: nothing below asks for a
// width except the frameless panel and the last dialog, which set their own.
TEST(WindowTitleFitTest, ShownDialogsAreAsWideAsTheirWholeTitle)
{
    WindowTitleFit::install();
    const QString fileTitle = QStringLiteral("locked_user.pdf");
    EXPECT_GT(WindowTitleFit::neededWidth(fileTitle), WindowTitleFit::neededWidth(QStringLiteral("Password")));
    EXPECT_EQ(WindowTitleFit::neededWidth(fileTitle),
              WindowTitleFit::neededWidth(fileTitle + QStringLiteral(" \u2014 ") + QApplication::applicationDisplayName()))
        << "the application's name counts once";

    struct Case {
        const char* name;
        // A factory, so each dialog is built after install() and is gone before the next one is
        // made.
        std::function<QDialog*()> make;
        bool widened;
    };
    const Case cases[] = {
        {"a password prompt named by its file",
         [&] {
             auto* input = new QInputDialog;
             input->setWindowTitle(fileTitle);
             input->setLabelText(QStringLiteral("Password:"));
             return input;
         },
         true},
        {"a message box with a long title and a short text",
         [] {
             return new QMessageBox(QMessageBox::Warning, QStringLiteral("Couldn't export the selected pages"),
                                    QStringLiteral("Try again."));
         },
         true},
        {"a message box without a title",
         [] { return new QMessageBox(QMessageBox::Information, QString(), QStringLiteral("Saved.")); }, true},
        {"a frameless panel",
         [] {
             auto* panel = new QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
             panel->setWindowTitle(QStringLiteral("Current Password"));
             // The width the loop expects back: without a frame there is no title bar to make room
             // for.
             panel->resize(120, 80);
             return panel;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog(c.make());
        dialog->show();
        // Lets pending resizing finish before the width is read.
        QApplication::processEvents();
        const int needed = WindowTitleFit::neededWidth(dialog->windowTitle(), dialog.get());
        if (c.widened) {
            EXPECT_GE(dialog->width(), needed);
        } else {
            // Tied to the panel's resize above; another case with widened false must also be 120
            // wide.
            EXPECT_EQ(dialog->width(), 120);
        }
        // Showing again changes nothing more.
        const int width = dialog->width();
        // Fitting must settle on one width: if it added to the current width, the dialog would
        // grow each time it is shown.
        dialog->hide();
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(dialog->width(), width);
    }

    // A dialog wider than its title keeps its width.
    QInputDialog wide;
    wide.setWindowTitle(QStringLiteral("Go"));
    // 200 pixels more than the title needs, so there is nothing to widen.
    wide.resize(WindowTitleFit::neededWidth(QStringLiteral("Go")) + 200, 120);
    // Read back rather than computed, so any size limit of the dialog's own is already in it.
    const int before = wide.width();
    wide.show();
    QApplication::processEvents();
    EXPECT_EQ(wide.width(), before);
}
