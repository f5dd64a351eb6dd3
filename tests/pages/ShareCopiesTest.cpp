// Share copies live in the private temporary folder, one fresh folder each,
// and what an abruptly ended run left there does not pile up.
#include "pages/ShareCopies.h"

#include "platform/core/Paths.h"
#include "support/TempEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/time.h>

using namespace davu;

TEST(ShareCopiesTest, EachCopyGetsAPrivateFolderAndOldLeftoversGo)
{
    test::TempEnvironment env;
    const QString root = Paths::privateTemporaryRoot();
    // Left by earlier runs: one two days old, one from a moment ago.
    const QString stale = root + QStringLiteral("/DavuShare-old123");
    const QString recent = root + QStringLiteral("/DavuShare-new123");
    for (const QString& folder : {stale, recent}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/Report.pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const qint64 twoDaysAgo = QDateTime::currentSecsSinceEpoch() - 2 * 24 * 3600;
    const timeval times[2] = {{twoDaysAgo, 0}, {twoDaysAgo, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(stale).constData(), times), 0);

    const auto first = makeShareCopy("%PDF-1.4 one", QStringLiteral("Report.pdf"));
    const auto second = makeShareCopy("%PDF-1.4 two", QStringLiteral("../Report.pdf"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(QFileInfo(*first).absolutePath(), QFileInfo(*second).absolutePath());
    for (const QString& copy : {*first, *second}) {
        EXPECT_TRUE(copy.startsWith(root + QStringLiteral("/DavuShare-"))) << copy.toStdString();
        EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("Report.pdf"));
        EXPECT_EQ(QFileInfo(QFileInfo(copy).absolutePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(recent));
    EXPECT_FALSE(makeShareCopy("x", QStringLiteral("..")));
}
