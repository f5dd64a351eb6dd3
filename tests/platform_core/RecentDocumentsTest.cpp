// The recent-documents list keeps when each listed file was opened, for the
// dashboard's "date opened" column.
#include "platform/core/RecentDocuments.h"

#include "support/TempEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace davu;

TEST(RecentDocumentsTest, EachListedFileKeepsWhenItWasLastOpened)
{
    test::TempEnvironment env;
    const QString first = QDir(env.root()).filePath(QStringLiteral("first.pdf"));
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    RecentDocuments::noteNewRecentDocument(first);
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    const std::optional<QDateTime> opened = RecentDocuments::openedDate(first);
    ASSERT_TRUE(opened);
    EXPECT_LE(before, *opened);
    EXPECT_LE(*opened, after);
    EXPECT_FALSE(RecentDocuments::openedDate(QDir(env.root()).filePath(QStringLiteral("never.pdf"))));

    // A file pushed off the list is forgotten with its time.
    for (int i = 0; i < RecentDocuments::maximumCount; ++i)
        RecentDocuments::noteNewRecentDocument(QDir(env.root()).filePath(QStringLiteral("other%1.pdf").arg(i)));
    EXPECT_FALSE(RecentDocuments::recentDocuments().contains(first));
    EXPECT_FALSE(RecentDocuments::openedDate(first));
    const QString last = RecentDocuments::recentDocuments().first();
    EXPECT_TRUE(RecentDocuments::openedDate(last));
    RecentDocuments::clearRecentDocuments();
    EXPECT_FALSE(RecentDocuments::openedDate(last));
}
