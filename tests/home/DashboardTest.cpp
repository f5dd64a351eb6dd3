// The dashboard: greeting, recent rows and their texts, the search over
// Documents, and what each of its actions opens.
#include "home/DashboardTexts.h"
#include "home/DashboardViewController.h"

#include "design/AdaptiveCardGrid.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSStackView.h"
#include "design/ToolCardView.h"
#include "strings/Strings.h"

#include "HomeTestSupport.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "../strings/QStringPrinter.h"

using namespace davu;
using namespace davu::test;

namespace {

// Each test gets a fresh fixture, and with it its own Documents folder, so files made by one test
// do not show up in the counts of another.
class DashboardTest : public ::testing::Test {
protected:
    TempEnvironment env;
    // Writes a file below Documents and returns its path. One byte is enough, since these tests
    // depend on names, places and dates and not on PDF content.
    QString doc(const QString& relative, const QByteArray& bytes = "x")
    {
        return writeFile(QDir(env.documents()).filePath(relative), bytes);
    }
};

TEST_F(DashboardTest, GreetingFollowsTheHour)
{
    // The hours sit on both sides of every change: 4 and 5, 10 and 11, 13 and 14, 17 and 18.
    // Midnight checks that evening runs on through the night until 5.
    const std::pair<int, QString> cases[] = {
        {4, Strings::dashGreetEvening()},    {5, Strings::dashGreetMorning()}, {10, Strings::dashGreetMorning()},
        {11, Strings::dashGreetNoon()},      {13, Strings::dashGreetNoon()},   {14, Strings::dashGreetAfternoon()},
        {17, Strings::dashGreetAfternoon()}, {18, Strings::dashGreetEvening()}, {0, Strings::dashGreetEvening()},
    };
    for (const auto& [hour, text] : cases)
        EXPECT_EQ(DashboardTexts::dashboardGreeting(hour), text) << hour;
}

TEST_F(DashboardTest, RowDatesReadTodayYesterdayOrTheDay)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(15, 0));
    const QString file = doc(QStringLiteral("dated.pdf"));
    // Days are compared by calendar and not by elapsed hours: 18:30 on the 12th is only 20.5 hours
    // before `now`, yet reads Yesterday. Older dates put the day before the month and drop the
    // time.
    const std::pair<QDateTime, QString> cases[] = {
        {QDateTime(QDate(2026, 12, 13), QTime(9, 5)), QStringLiteral("Today, 09:05")},
        {QDateTime(QDate(2026, 12, 12), QTime(18, 30)), QStringLiteral("Yesterday, 18:30")},
        {QDateTime(QDate(2024, 2, 3), QTime(8, 0)), QStringLiteral("03/02/2024")},
    };
    for (const auto& [when, text] : cases) {
        // The text is read from the file's modification time, so one file is re-dated for each
        // case.
        setModified(file, when);
        EXPECT_EQ(DashboardTexts::recentDateText(file, now), text);
    }
    // A file that cannot be found gives an em dash in both columns.
    EXPECT_EQ(DashboardTexts::recentDateText(QStringLiteral("/no/such.pdf"), now), QString(QChar(0x2014)));
    EXPECT_EQ(DashboardTexts::recentSizeText(QStringLiteral("/no/such.pdf")), QString(QChar(0x2014)));
}

TEST_F(DashboardTest, RowsListExistingRecentsOrSearchMatchesWithinTheirLimits)
{
    QStringList recents;
    for (int i = 0; i < 7; ++i)
        recents.append(doc(QStringLiteral("recent%1.pdf").arg(i)));
    // Only a path, with no file behind it, placed first so that it would take a row if missing
    // files were counted.
    recents.insert(0, QDir(env.documents()).filePath("deleted.pdf"));
    const QStringList shown = DashboardTexts::recentRows(recents, QStringLiteral("   "), env.documents());
    // Of eight entries the missing one is skipped and the next six are shown, so it costs no row.
    // A query of spaces counts as no search.
    EXPECT_EQ(shown, recents.mid(1, 6));

    const QString don = doc(QString::fromUtf8("sub/Đơn hàng.pdf"));
    const QString donation = doc(QStringLiteral("DONATION.pdf"));
    doc(QStringLiteral("other.pdf"));
    // Both spellings must find both files, so case and Vietnamese marks are ignored in the query
    // as well as in the name. Unicode normalisation does not split đ into d and a mark, so that
    // letter needs a mapping of its own.
    for (const char* query : {"don", "đơn"}) {
        // The file is passed as a recent and also lies in Documents, so the walk meets it a second
        // time; a size of 2 shows it was not repeated.
        QStringList found = DashboardTexts::recentRows({donation}, QString::fromUtf8(query), env.documents());
        EXPECT_EQ(found.size(), 2) << query;
        EXPECT_EQ(found.first(), donation) << query; // a recent document is listed once, in its place
        EXPECT_TRUE(found.contains(don)) << query;
    }
    // More matches than the search limit of 25, which is separate from the six rows of the plain
    // list.
    for (int i = 0; i < 30; ++i)
        doc(QStringLiteral("match%1.pdf").arg(i));
    EXPECT_EQ(DashboardTexts::recentRows({}, QStringLiteral("match"), env.documents()).size(), 25);
}

TEST_F(DashboardTest, DocumentsWalkIsCappedAndSkipsLinksAndHiddenItems)
{
    for (int i = 0; i < 320; ++i)
        doc(QStringLiteral("many/f%1.pdf").arg(i));
    doc(QStringLiteral(".hidden/secret.pdf"));
    // A link back up the tree must not loop.
    QFile::link(env.documents(), QDir(env.documents()).filePath("many/loop"));
    const QStringList pdfs = DashboardTexts::documentsFolderPDFs(env.documents());
    // The walk ends one past its cap. The 320 files must be enough to reach that, so raising the
    // cap above 319 means raising the loop count too.
    EXPECT_EQ(pdfs.size(), DashboardTexts::documentsWalkCap + 1);
    for (const QString& path : pdfs)
        EXPECT_FALSE(path.contains(QStringLiteral("secret")) || path.contains(QStringLiteral("loop")));
}

TEST_F(DashboardTest, QuickToolsDropsAndNewDocumentsOpenWithTheirActions)
{
    DashboardViewController page;
    std::vector<std::pair<QString, std::optional<EditorLaunchAction>>> opened;
    page.onOpenPDF = [&](const QString& path, std::optional<EditorLaunchAction> action) {
        opened.emplace_back(path, action);
    };
    const QString chosen = doc(QStringLiteral("chosen.pdf"));
    // Supplies the choice directly, so pressing a card opens no dialog.
    page.choosePDFPath = [&] { return std::optional<QString>(chosen); };

    const auto& cards = page.toolsGrid()->cards();
    ASSERT_EQ(cards.size(), 5u);
    // Covers cards 1 to 4, hence the index `i - 1`; card 0 makes a new document and is tested
    // apart below.
    const std::optional<EditorLaunchAction> expected[] = {std::nullopt, EditorLaunchAction::pageManager(),
                                                          EditorLaunchAction::pageManager(),
                                                          EditorLaunchAction::signature()};
    for (int i = 1; i < 5; ++i) {
        opened.clear();
        QTest::mousePress(cards[i], Qt::LeftButton); // cards act on the press
        ASSERT_EQ(opened.size(), 1u) << i;
        EXPECT_EQ(opened[0].first, chosen);
        EXPECT_EQ(opened[0].second, expected[i - 1]) << i;
    }

    opened.clear();
    // The plain name is taken beforehand, so the new document has to move on to the numbered one.
    doc(QStringLiteral("New Document.pdf"));
    QTest::mousePress(cards[0], Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QFileInfo(opened[0].first).fileName(), QStringLiteral("New Document 1.pdf"));

    opened.clear();
    // These paths do not exist: dropped files are passed on one by one, in order.
    page.openDroppedFiles({QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf"), QStringLiteral("/c.pdf")});
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].first, QStringLiteral("/c.pdf"));
}

TEST_F(DashboardTest, SearchPlaceholderShowsWholeAtTheDefaultWindowWidth)
{
    DashboardViewController page;
    page.resize(947, 700); // the home window's default width less its sidebar
    page.show();
    // Lets the pending layout run; before that the field's width is not the one the user sees.
    QApplication::processEvents();
    const QLineEdit* editor = page.searchField()->editor();
    EXPECT_GE(editor->contentsRect().width() - 4,
              QFontMetrics(editor->font()).horizontalAdvance(editor->placeholderText()));
}

TEST_F(DashboardTest, SearchSwitchesTheListTitleAndEmptyTexts)
{
    DashboardViewController page;
    const QString recent = doc(QStringLiteral("Quarterly.pdf"));
    // The callback is asked again at each reload, which is why the test can swap it further down
    // without building a new page.
    page.recentDocuments = [&] { return QStringList{recent}; };
    page.reloadRecents(QString());
    EXPECT_EQ(page.recentTitle()->text(), Strings::dashRecentTitle());
    EXPECT_EQ(page.shownPaths(), QStringList{recent});
    page.reloadRecents(QStringLiteral("xyz"));
    EXPECT_EQ(page.recentTitle()->text(), Strings::dashSearchResults());
    EXPECT_TRUE(page.shownPaths().isEmpty());
    page.recentDocuments = [] { return QStringList(); };
    page.reloadRecents(QString());
    EXPECT_TRUE(page.shownPaths().isEmpty());
}

TEST_F(DashboardTest, SearchRowsShowWhenTheDocumentWasOpenedNotWhenItChanged)
{
    DashboardViewController page;
    const QString opened = doc(QStringLiteral("Quarterly.pdf"));
    const QString neverOpened = doc(QStringLiteral("Quarterly notes.pdf"));
    setModified(opened, QDateTime(QDate(2024, 2, 3), QTime(8, 0)));
    setModified(neverOpened, QDateTime(QDate(2024, 2, 3), QTime(8, 0)));
    // Uses the real current date because the page compares with the clock itself; unlike
    // `recentDateText()` above, no `now` is passed in.
    const QDateTime openedAt(QDate::currentDate(), QTime(0, 5));
    page.recentDocuments = [&] { return QStringList{opened}; };
    // An empty answer stands for a document that was never opened, and its search row then shows
    // an em dash, not the date it changed.
    page.recentOpenedDate = [&](const QString& path) -> std::optional<QDateTime> {
        return path == opened ? std::optional<QDateTime>(openedAt) : std::nullopt;
    };
    const auto dateColumn = [&page] {
        QStringList dates;
        for (QWidget* row : page.recentStack()->arrangedSubviews()) {
            const QList<QLabel*> labels = row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
            // A row is expected to have three labels of its own, the date second. With any other
            // number the date becomes an empty string, so a changed row layout fails the
            // comparison instead of reading out of range.
            dates << (labels.size() == 3 ? labels[1]->text() : QString());
        }
        return dates;
    };
    page.reloadRecents(QStringLiteral("quarterly"));
    // The recent document comes first, then the match found only by walking Documents.
    ASSERT_EQ(page.shownPaths(), (QStringList{opened, neverOpened}));
    EXPECT_EQ(dateColumn(), (QStringList{DashboardTexts::openedDateText(openedAt), QString(QChar(0x2014))}));
    EXPECT_EQ(DashboardTexts::openedDateText(openedAt), QStringLiteral("Today, 00:05"));
    // The recent list itself keeps showing when each file changed.
    page.reloadRecents(QString());
    EXPECT_EQ(dateColumn(), QStringList{QStringLiteral("03/02/2024")});
}

} // namespace
