// The share menu's file copy as file managers paste it, and its three items.
#include "platform/ui/ShareMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace davu;

TEST(ShareMenuTest, CopyFilePutsUriListAndFileManagerCopyOnTheClipboard)
{
    const QStringList paths{QStringLiteral("/home/ann/My Files/Report – final.pdf"), QStringLiteral("/tmp/a#b.pdf")};
    ShareMenu::copyFiles(paths);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasUrls());
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].toLocalFile(), paths[0]);
    EXPECT_EQ(urls[1].toLocalFile(), paths[1]);
    // Encoded, so spaces and "#" survive another program's parsing.
    const QByteArray uriList = data->data(QStringLiteral("text/uri-list"));
    EXPECT_TRUE(uriList.contains("My%20Files")) << uriList.constData();
    EXPECT_TRUE(uriList.contains("a%23b.pdf")) << uriList.constData();
    EXPECT_TRUE(data->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\nfile:///home/ann/My%20Files/"));
}

TEST(ShareMenuTest, MenuOffersMailCopyAndShowInFolder)
{
    const ShareMenuTitles titles{QStringLiteral("Email…"), QStringLiteral("Copy File"), QStringLiteral("Show in Folder")};
    std::unique_ptr<QMenu> menu(ShareMenu::make({QStringLiteral("/tmp/x.pdf")}, titles, nullptr));
    QStringList shown;
    for (const QAction* action : menu->actions())
        shown << action->text();
    EXPECT_EQ(shown, (QStringList{titles.email, titles.copyFile, titles.showInFolder}));
}
