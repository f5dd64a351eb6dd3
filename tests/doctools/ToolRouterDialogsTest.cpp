#include "doctools_ui/ToolsRouter.h"

#include "design/WindowTitleFit.h"
#include "strings/Strings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace davu::test {
namespace {

struct ShownRouterDialog {
    QString text;
    QString informative;
    QStringList buttons; // sorted: the desktop decides their order
    QString title;
    int width = 0;
};

// Opens a dialog of the router's desktop hooks, reads what the first modal
// window shows, then dismisses it with its escape answer.
ShownRouterDialog readRouterDialog(const std::function<void()>& open)
{
    ShownRouterDialog shown;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll.stop();
        shown.title = modal->windowTitle();
        shown.width = modal->width();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown.text = box->text();
            shown.informative = box->informativeText();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            shown.text = input->labelText();
        }
        for (QAbstractButton* button : modal->findChild<QDialogButtonBox*>()->buttons())
            shown.buttons << button->text();
        shown.buttons.sort();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->escapeButton())
            box->escapeButton()->click();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    poll.start();
    open();
    return shown;
}

TEST(ToolRouterDialogsTest, AlertsAndThePasswordPromptShowTheCatalogsTextsAndButtons)
{
    QWidget page;
    page.show();
    ToolsRouter router(&page);
    ToolTask unavailable;
    unavailable.id = QStringLiteral("scanToPdf");
    std::optional<QString> typed = QStringLiteral("untouched");

    struct Case {
        const char* name;
        std::function<void()> open;
        ShownRouterDialog expected;
    };
    const Case cases[] = {
        {"error",
         [&] { router.showError(Strings::toolsErrWrite()); },
         {"Error", "Could not write the output file.", {"OK"}}},
        {"unavailable tool", [&] { router.run(unavailable); }, {"This tool isn't available on Linux yet.", {}, {"OK"}}},
        {"password prompt",
         [&] { typed = router.hooks.promptPassword(QStringLiteral("/tmp/Report.pdf")); },
         {"This PDF is locked. Enter its password:", {}, {"Cancel", "OK"}}},
    };
    for (const Case& c : cases) {
        const ShownRouterDialog shown = readRouterDialog(c.open);
        EXPECT_EQ(shown.text, c.expected.text) << c.name;
        EXPECT_EQ(shown.informative, c.expected.informative) << c.name;
        EXPECT_EQ(shown.buttons, c.expected.buttons) << c.name;
    }
    // Cancelling the prompt gives no password, not an empty one.
    EXPECT_EQ(typed, std::nullopt);

    // The prompt names the file in its title, wide enough to show it whole
    // as the application shows its dialogs.
    WindowTitleFit::install();
    const ShownRouterDialog prompt
        = readRouterDialog([&] { typed = router.hooks.promptPassword(QStringLiteral("/tmp/locked_user.pdf")); });
    EXPECT_EQ(prompt.title, QStringLiteral("locked_user.pdf"));
    EXPECT_GE(prompt.width, WindowTitleFit::neededWidth(prompt.title, &page));
}

} // namespace
TEST(ToolRouterDialogsTest, SeveralFilesComeBackInTheOrderTheyWereClicked)
{
    const QStringList chosen{"/d/a.pdf", "/d/b.pdf", "/d/c.pdf", "/d/d.pdf"};
    struct Case {
        const char* name;
        QStringList clicked;
        QStringList expected;
    };
    const Case cases[] = {
        {"clicks in reverse", {"/d/d.pdf", "/d/c.pdf", "/d/b.pdf", "/d/a.pdf"}, {"/d/d.pdf", "/d/c.pdf", "/d/b.pdf", "/d/a.pdf"}},
        {"unclicked files follow as given", {"/d/c.pdf"}, {"/d/c.pdf", "/d/a.pdf", "/d/b.pdf", "/d/d.pdf"}},
        {"clicks on files not chosen count for nothing", {"/d/x.pdf", "/d/b.pdf"}, {"/d/b.pdf", "/d/a.pdf", "/d/c.pdf", "/d/d.pdf"}},
        {"no clicks", {}, chosen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inClickOrder(chosen, c.clicked), c.expected);
    }

    // The desktop panel reports its clicks: the file clicked first comes first.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"a.pdf", "b.pdf"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QWidget page;
    ToolsRouter router(&page);
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel)
            return;
        poll.stop();
        panel->setDirectory(dir.path());
        Q_EMIT panel->currentChanged(dir.filePath("b.pdf"));
        Q_EMIT panel->currentChanged(dir.filePath("a.pdf"));
        panel->selectFile(QStringLiteral("\"a.pdf\" \"b.pdf\""));
        static_cast<QDialog*>(panel)->accept(); // QFileDialog hides it
    });
    poll.start();
    const QStringList picked = router.pickPDFs(true);
    QStringList names;
    for (const QString& path : picked)
        names << QFileInfo(path).fileName();
    EXPECT_EQ(names, (QStringList{"b.pdf", "a.pdf"}));
}

} // namespace davu::test
