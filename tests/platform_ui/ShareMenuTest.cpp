// The share menu's file copy as file managers paste it, its three items, and
// what Email says when nothing can send mail.
#include "platform/ui/ShareMenu.h"
#include "support/KeptClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace davu;

// Checks both clipboard forms of one copy: the URL list that Qt reads back, and the raw bytes that
// another program would parse. The decoded paths have to match exactly, and the bytes have to be
// percent-encoded.
TEST(ShareMenuTest, CopyFilePutsUriListAndFileManagerCopyOnTheClipboard)
{
    const test::KeptClipboard keptClipboard;
    // The names are awkward on purpose: spaces, a dash outside ASCII, and a "#", which would begin
    // a URL fragment and cut the path to /tmp/a if left unencoded.
    const QStringList paths{QStringLiteral("/home/ann/My Files/Report – final.pdf"), QStringLiteral("/tmp/a#b.pdf")};
    ShareMenu::copyFiles(paths);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasUrls());
    const QList<QUrl> urls = data->urls();
    // An assertion that stops the test, because the next lines index into the list.
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].toLocalFile(), paths[0]);
    EXPECT_EQ(urls[1].toLocalFile(), paths[1]);
    // Encoded, so spaces and "#" survive another program's parsing.
    const QByteArray uriList = data->data(QStringLiteral("text/uri-list"));
    EXPECT_TRUE(uriList.contains("My%20Files")) << uriList.constData();
    EXPECT_TRUE(uriList.contains("a%23b.pdf")) << uriList.constData();
    // In this format the first line names the action and the URIs follow one per line, so a paste
    // needs the leading "copy" to know that the files are not being moved.
    EXPECT_TRUE(data->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\nfile:///home/ann/My%20Files/"));
}

TEST(ShareMenuTest, MenuOffersMailCopyAndShowInFolder)
{
    const ShareMenuTitles titles{QStringLiteral("Email…"), QStringLiteral("Copy File"), QStringLiteral("Show in Folder")};
    // The menu is made with no parent widget, so the test owns it and has to delete it.
    std::unique_ptr<QMenu> menu(ShareMenu::make({QStringLiteral("/tmp/x.pdf")}, titles, nullptr));
    QStringList shown;
    for (const QAction* action : menu->actions())
        shown << action->text();
    // The order matters as well as the texts: the tests below pick actions by position, Email at
    // 0, Copy File at 1 and Show in Folder at 2.
    EXPECT_EQ(shown, (QStringList{titles.email, titles.copyFile, titles.showInFolder}));
}

// Cuts off both ways of reaching a mail program through the environment, calls email directly to
// confirm that it fails, then triggers the menu item and inspects the alert.
TEST(ShareMenuTest, EmailWithoutAMailProgramSaysSo)
{
    // No xdg-email on the path and no session bus for the portal.
    QTemporaryDir emptyBin;
    ASSERT_TRUE(emptyBin.isValid());
    const QByteArray savedPath = qgetenv("PATH");
    const QByteArray savedBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // An empty directory as the whole search path means that no helper program can be found by
    // name.
    qputenv("PATH", QFile::encodeName(emptyBin.path()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(emptyBin.filePath("no-bus")));
    // Changing the bus address does not affect a connection that this process has already opened,
    // so a direct call first finds out whether mail can still be started.
    const bool started = ShareMenu::email({QStringLiteral("/tmp/x.pdf")});
    if (started) {
        // The environment is restored here too, because the skip returns from the test at once.
        qputenv("PATH", savedPath);
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
        GTEST_SKIP() << "a session bus was already open in this process";
    }

    const ShareMenuTitles titles{QStringLiteral("Email…"), QStringLiteral("Copy File"), QStringLiteral("Show in Folder"),
                                 QStringLiteral("No mail program could be started.")};
    // Declared before the menu so that it is destroyed after it.
    QWidget window;
    window.show();
    std::unique_ptr<QMenu> menu(ShareMenu::make({QStringLiteral("/tmp/x.pdf")}, titles, &window));
    menu->actions().front()->trigger();
    // Restored before the assertions, since a failing ASSERT returns early and would leave the
    // changed environment to later tests.
    qputenv("PATH", savedPath);
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedBus);
    // The alert is open over the window the menu belongs to, not waiting in a loop of its own.
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), titles.emailUnavailable);
    // Closing it removes it.
    QPointer<QMessageBox> watched(box);
    box->accept();
    // No event loop runs in the test, so the deferred deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

// Covers the form of make that takes a function for the files and another for showing them. The
// first must not run while the menu is built, and an empty result must leave the clipboard as it
// was.
TEST(ShareMenuTest, FilesAreAskedForOnlyWhenAnEntryIsChosen)
{
    const test::KeptClipboard keptClipboard;
    const ShareMenuTitles titles{QStringLiteral("Email…"), QStringLiteral("Copy File"), QStringLiteral("Show in Folder")};
    struct Case {
        const char* name;
        QStringList files; // empty: they could not be made
    };
    for (const Case& c : {Case{"made", {QStringLiteral("/home/ann/Report (1).pdf")}}, Case{"not made", {}}}) {
        SCOPED_TRACE(c.name);
        int asked = 0;
        QStringList shown;
        // The menu's callbacks refer to the counter and the list by reference, so both are
        // declared before it and outlive it in each round.
        std::unique_ptr<QMenu> menu(ShareMenu::make(
            [&] {
                ++asked;
                return c.files;
            },
            titles, nullptr, [&shown](const QStringList& paths) { shown << paths; }));
        EXPECT_EQ(asked, 0);
        // Puts a known file on the clipboard, so that a copy which does nothing can be told from
        // one that clears it.
        ShareMenu::copyFiles({QStringLiteral("/before.pdf")});
        menu->actions()[1]->trigger(); // Copy File
        menu->actions()[2]->trigger(); // Show in Folder
        // One request per chosen entry: the answer given to Copy File is not reused for Show in
        // Folder.
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(shown, c.files);
        const QList<QUrl> onClipboard = QApplication::clipboard()->mimeData()->urls();
        ASSERT_EQ(onClipboard.size(), 1);
        EXPECT_EQ(onClipboard.front().toLocalFile(), c.files.isEmpty() ? QStringLiteral("/before.pdf") : c.files.front());
    }
}
