// The home window: sidebar selection, kept and fresh pages, the dashboard's
// reload when an editor closes, and the reuse of library cells.
#include "doctools_ui/ToolsViewController.h"
#include "home/BrowserGridItem.h"
#include "home/DashboardViewController.h"
#include "home/FileBrowserViewController.h"
#include "home/FileBrowserWindowController.h"
#include "home/HomeViewController.h"
#include "home/PlaceholderViewController.h"
#include "home/SidebarItemView.h"
#include "home/library/ThumbnailProvider.h"

#include "design/DSLabel.h"
#include "design/VexaIconView.h"
#include "strings/Strings.h"

#include "HomeTestSupport.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "../strings/QStringPrinter.h"
#include "support/EventWait.h"

using namespace davu;
using namespace davu::test;

namespace {

// Checks how the home window switches pages and how its library cells are reused. Selecting a
// section either keeps the current page, brings up a kept one or builds a new placeholder, and the
// sidebar highlight follows on its own. The later tests work one level down, on a single
// BrowserGridItem and the shared ThumbnailProvider, where configure may be called again and again
// on the same cell.
class HomeWindowTest : public ::testing::Test {
protected:
    TempEnvironment env;
};

TEST_F(HomeWindowTest, SectionsAreKnownByTheirRawValues)
{
    // The result is an optional, so an empty one fails the comparison too. 7 and -1 are the
    // nearest values outside the range at either end.
    for (int raw = 0; raw <= 6; ++raw)
        EXPECT_EQ(HomeViewController::sectionFromRawValue(raw), HomeViewController::Section(raw));
    EXPECT_FALSE(HomeViewController::sectionFromRawValue(7));
    EXPECT_FALSE(HomeViewController::sectionFromRawValue(-1));
}

TEST_F(HomeWindowTest, SelectingSectionsShowsKeptOrFreshPages)
{
    using Section = HomeViewController::Section;
    HomeViewController home({});
    EXPECT_EQ(home.current(), home.dashboard());
    EXPECT_TRUE(home.itemView(Section::dashboard)->isSelected);

    home.select(Section::documents);
    QWidget* browser = home.current();
    home.select(Section::recent); // the highlight moves, the page stays
    EXPECT_EQ(home.current(), browser);
    EXPECT_TRUE(home.itemView(Section::recent)->isSelected);
    EXPECT_FALSE(home.itemView(Section::documents)->isSelected);

    home.select(Section::starred);
    QPointer<QWidget> first = home.current();
    ASSERT_TRUE(dynamic_cast<PlaceholderViewController*>(first.data()));
    home.select(Section::starred); // a new placeholder replaces the old one
    // Compared before the deferred deletion below. While the old placeholder is still alive, the
    // new one cannot have been given the same address.
    EXPECT_NE(home.current(), first.data());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // QPointer turns null when its widget is destroyed, so this shows that the replaced page is
    // not leaked.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(home.itemView(Section::starred), nullptr); // no sidebar entry
}

TEST_F(HomeWindowTest, SidebarEntriesSelectOnThePress)
{
    HomeViewController home({});
    SidebarItemView* tools = home.itemView(HomeViewController::Section::tools);
    // No release follows, so the selection must come from the press alone.
    QTest::mousePress(tools, Qt::LeftButton);
    EXPECT_EQ(home.selectedSection(), HomeViewController::Section::tools);
    EXPECT_TRUE(dynamic_cast<ToolsViewController*>(home.current()));
}

TEST_F(HomeWindowTest, AnEditorClosingReloadsTheDashboardOffScreen)
{
    QStringList recents;
    HomeServices services;
    // Captures the list by reference, so a file appended later is seen at the next request. The
    // list is declared before the window and outlives it.
    services.recentDocuments = [&] { return recents; };
    FileBrowserWindowController window(services);
    window.home()->select(HomeViewController::Section::documents);
    recents.append(writeFile(QDir(env.documents()).filePath("fresh.pdf")));
    window.refreshRecents();
    EXPECT_EQ(window.home()->dashboard()->shownPaths(), recents);
}

TEST_F(HomeWindowTest, ReusedCellsKeepTheirNewEntryAndViews)
{
    const QString folder = QDir(env.documents()).filePath("cells");
    for (const char* name : {"one.txt", "two.txt", "three.txt", ".hidden1", ".hidden2"})
        writeFile(QDir(folder).filePath(QString::fromLatin1(name)));
    const QString a = writeFile(QDir(env.documents()).filePath("a.txt"));
    const QString b = writeFile(QDir(env.documents()).filePath("b.txt"));

    BrowserGridItem item;
    item.resize(300, 58);
    item.configure({folder, true, std::nullopt}, BrowserGridItem::Style::folderCard);
    // Five files were written, but the two whose names begin with a dot are not counted.
    EXPECT_EQ(item.metaField()->text(), Strings::format(Strings::fbFileCountFormat(), 3));
    QWidget* thumbParent = item.thumb()->parentWidget();
    // Configuring again with the same style must keep the built views, so the thumbnail stays
    // under the same parent.
    item.configure({folder, true, std::nullopt}, BrowserGridItem::Style::folderCard);
    EXPECT_EQ(item.thumb()->parentWidget(), thumbParent);

    item.configure({a, false, std::nullopt}, BrowserGridItem::Style::listRow);
    EXPECT_EQ(item.builtStyle(), BrowserGridItem::Style::listRow);
    EXPECT_FALSE(item.sizeField()->isHidden());
    item.prepareForReuse();
    item.configure({b, false, std::nullopt}, BrowserGridItem::Style::listRow);
    const IconImage shown = item.thumb()->image();
    // The cell shows b by now, so an image that names a must be dropped.
    item.applyThumbnail(QImage(4, 4, QImage::Format_ARGB32), a); // late, for the old entry
    EXPECT_EQ(item.thumb()->image(), shown);
}

TEST_F(HomeWindowTest, ThumbnailsAreAskedForOncePerPath)
{
    ThumbnailProvider& provider = ThumbnailProvider::shared();
    // The provider is shared by the whole process; clearing it makes the counts below start from
    // zero.
    provider.clearForTesting();
    const QString file = writeFile(QDir(env.documents()).filePath("note.txt"));
    BrowserGridItem item;
    item.configure({file, false, std::nullopt}, BrowserGridItem::Style::docCard);
    EXPECT_EQ(provider.requestCount(), 1);
    test::waitFor([&] { return provider.cached(file).has_value(); });
    // The image is cached by now, so this second configure must not add a request.
    item.configure({file, false, std::nullopt}, BrowserGridItem::Style::docCard);
    EXPECT_EQ(provider.requestCount(), 1);
}

} // namespace
