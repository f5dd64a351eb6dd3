/*
 * Runs the router's real desktop dialogs and answers them from timers. A modal dialog blocks its
 * caller in an event loop of its own, so each helper starts a polling timer first, and the timer
 * then reads or operates the dialog from inside that loop. One group of checks compares the texts
 * and buttons of alerts and the password prompt. The others pick files in the Qt file panel and
 * follow their order into the returned list and, for merge, into the pages of the output.
 */
#include "doctools_ui/ToolsRouter.h"

#include "design/WindowTitleFit.h"
#include "strings/Strings.h"

#include "ScriptedToolUser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QInputDialog>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace davu::test {
namespace {

// Serves both as what was read and as what is expected. The table below leaves title and width at
// their defaults and does not compare them.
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
        // Null until the dialog is up, in which case the next tick, 10 ms later, looks again.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before anything else, so that one call reads and answers one dialog only.
        poll.stop();
        shown.title = modal->windowTitle();
        shown.width = modal->width();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            shown.text = box->text();
            shown.informative = box->informativeText();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            shown.text = input->labelText();
        }
        // Every dialog read here must contain a button box, as message boxes and input dialogs do.
        for (QAbstractButton* button : modal->findChild<QDialogButtonBox*>()->buttons())
            shown.buttons << button->text();
        shown.buttons.sort();
        // A message box is answered through its escape button and any other dialog by reject,
        // which an input dialog takes as Cancel. Without an answer open() would not return.
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->escapeButton())
            box->escapeButton()->click();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    // Must run before open(), which blocks until the dialog is dismissed. The timer fires in the
    // dialog's own event loop.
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
    // Starts with a value, so that finding it empty afterwards proves the cancelled prompt gave an
    // answer.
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
    // The title is the file's name without its folder.
    EXPECT_EQ(prompt.title, QStringLiteral("locked_user.pdf"));
    EXPECT_GE(prompt.width, WindowTitleFit::neededWidth(prompt.title, &page));
}

// How the files are picked in the desktop's panel: each clicked in turn (the
// later ones with Ctrl), or the first one's name typed (the panel completes
// and selects it) and the later ones Ctrl-clicked.
enum class PanelPick { click, typeName };

// Answers the next file panel: opens `folder`, picks `names` in that order
// as `how` says and presses Open.
struct PanelUser {
    // Only starts the polling, so it must be made before the call that opens the panel. It must
    // also outlive that call, because the timer's function uses this object.
    PanelUser(const QString& folder, QStringList names, PanelPick how)
    {
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this, folder, names, how] {
            // Finds Qt's own file dialog only. A native panel is not a QFileDialog widget that
            // could be operated this way.
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!panel)
                return;
            // Changing the folder starts a new reading of it, so the picking waits for a later
            // tick.
            if (panel->directory() != QDir(folder)) {
                panel->setDirectory(folder);
                return;
            }
            // The names "listView" and "fileNameEdit" are those Qt gives to the widgets inside its
            // file dialog.
            auto* view = panel->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            const QModelIndex root = view ? view->rootIndex() : QModelIndex();
            // The file model fills in the background. Clicking before all the names could be
            // listed would miss some.
            if (!view || view->model()->rowCount(root) < names.size())
                return; // still reading the folder
            poll.stop();
            // Gives the middle of the named row in viewport coordinates, which is what the click
            // below expects, or a point outside the viewport when no row has that name.
            auto at = [view, root](const QString& name) {
                for (int row = 0; row < view->model()->rowCount(root); ++row) {
                    const QModelIndex index = view->model()->index(row, 0, root);
                    if (index.data().toString() == name)
                        return view->visualRect(index).center();
                }
                return QPoint(-1, -1);
            };
            for (qsizetype i = 0; i < names.size(); ++i) {
                // Typing stands in for the first click only. The loop goes on with Ctrl-clicks,
                // which add to the selection the typed name has made.
                if (i == 0 && how == PanelPick::typeName) {
                    auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    edit->setFocus();
                    QTest::keyClicks(edit, names[0]);
                    continue;
                }
                // A plain click starts a new selection and Ctrl adds to it. Without Ctrl the
                // second click would drop the first file.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                                  at(names[i]));
            }
            // QFileDialog's own accept is protected, and the call through the base class still
            // reaches it because accept is virtual.
            static_cast<QDialog*>(panel)->accept(); // QFileDialog hides it
        });
        poll.start();
    }
    // A member, so the polling ends with the object even if no panel ever opened.
    QTimer poll;
};

} // namespace
// First tests the ordering rule alone on made-up paths, then the real panel, which has to record
// the picks for that rule.
TEST(ToolRouterDialogsTest, SeveralFilesComeBackInTheOrderTheyWereClicked)
{
    const QStringList chosen{"/d/a.pdf", "/d/b.pdf", "/d/c.pdf", "/d/d.pdf"};
    struct Case {
        const char* name;
        QStringList clicked;
        QStringList expected;
    };
    // Chosen files that were clicked come first in click order, and the rest follow in the order
    // given. One click on c turns a, b, c, d into c, a, b, d. A clicked path that was not chosen,
    // such as x, is dropped.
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

    // The desktop panel tells the order however the files are picked.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Empty files are enough, since they are picked and not opened.
    for (const char* name : {"a.pdf", "b.pdf"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (const PanelPick how : {PanelPick::click, PanelPick::typeName}) {
        SCOPED_TRACE(how == PanelPick::click ? "clicked" : "typed");
        QWidget page;
        ToolsRouter router(&page);
        // Picks b before a, so a result sorted by name would fail.
        PanelUser user(dir.path(), {QStringLiteral("b.pdf"), QStringLiteral("a.pdf")}, how);
        EXPECT_EQ(fileNames(router.pickPDFs(true)), (QStringList{"b.pdf", "a.pdf"}));
    }
}

TEST(ToolRouterDialogsTest, MergeKeepsTheOrderOfAPlainFilePickedBeforeALockedOne)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    {
        // The inner block closes both files at its end, so their content is on disk before the
        // router reads them.
        QFile plain(dir.filePath("text12.pdf"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write(labelledPdf(2, {612, 792}, 0, QStringLiteral("T")));
        PdfWriteOptions lock;
        lock.encryption = PdfEncryption::Aes256;
        // The user and owner passwords are the same, so the one scripted answer opens the file
        // either way.
        lock.userPassword = lock.ownerPassword = QStringLiteral("user");
        QFile locked(dir.filePath("locked_user.pdf"));
        ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
        locked.write(openPdf(labelledPdf(1, {612, 792}, 0, QStringLiteral("L"))).writeToData(lock).value());
    }
    for (const PanelPick how : {PanelPick::click, PanelPick::typeName}) {
        SCOPED_TRACE(how == PanelPick::click ? "clicked" : "typed");
        QWidget page;
        ToolsRouter router(&page);
        // Each way of picking gets its own output folder, so the second merge does not meet the
        // first one's file and the expected name stays the same.
        router.outputFolder = dir.filePath(how == PanelPick::click ? "clicked" : "typed");
        ScriptedToolUser user;
        user.attach(router);
        // The files come from the desktop's panel; the rest is scripted.
        ToolsRouter desktop(&page);
        // Must come after attach, which sets up the scripted answers. The hook is taken from a
        // second router, which has to live until the merge is done.
        router.hooks.pickFiles = desktop.hooks.pickFiles;
        user.passwords.insert(QStringLiteral("locked_user.pdf"), QStringLiteral("user"));
        // One options sheet is answered, with no values changed.
        user.sheets.push_back(ToolOptionValues());
        PanelUser picker(dir.path(), {QStringLiteral("text12.pdf"), QStringLiteral("locked_user.pdf")}, how);
        user.use(router, QStringLiteral("merge"));

        // The plain file must not cause a prompt, and the locked one must cause just one.
        EXPECT_EQ(user.prompts, QStringList{"locked_user.pdf"});
        ASSERT_EQ(user.shownSheets.size(), 1);
        // The locked file sorts first by name but was picked second. Neither sorting nor its
        // detour through the password prompt may move it ahead.
        EXPECT_EQ(fileNames(user.shownSheets.front().rows.at(0).files), (QStringList{"text12.pdf", "locked_user.pdf"}));
        ASSERT_EQ(user.outputs.size(), 1);
        EXPECT_EQ(QFileInfo(user.outputs.front()).fileName(), QStringLiteral("text12 \u2013 merged.pdf"));
        // The merged file opens with the locked input's password, and the two T pages come before
        // the single L page, as picked.
        EXPECT_EQ(pageTexts(openPdfFile(user.outputs.front(), QStringLiteral("user"))), (QStringList{"T1", "T2", "L1"}));
    }
}

} // namespace davu::test
