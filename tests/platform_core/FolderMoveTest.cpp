// Moving a store's folder: everything arrives, nothing is lost on the way,
// and what cannot move stays where it was.
#include "platform/core/FolderMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace davu;

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

dev_t deviceOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

} // namespace

TEST(FolderMove, MovesEveryEntryAndRemovesTheEmptiedFolder)
{
    QTemporaryDir root;
    // Across disks the entries are copied then removed; on one disk renamed.
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/davu-move-XXXXXX"));
    struct Case {
        const char* name;
        QString from;
    } cases[] = {
        {"same disk", root.filePath(QStringLiteral("old"))},
        {"another disk", otherDisk.isValid() && deviceOf(otherDisk.path()) != deviceOf(root.path())
                             ? otherDisk.filePath(QStringLiteral("old"))
                             : QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.from.isEmpty())
            continue; // no second disk here
        const QString to = root.filePath(QStringLiteral("new-") + QString::fromLatin1(c.name));
        put(c.from + QStringLiteral("/A.json"), "sidecar");
        put(c.from + QStringLiteral("/nested/B.png"), "image");
        put(c.from + QStringLiteral("/.hidden"), "dot");
        const FolderMove::Outcome outcome = FolderMove::moveContents(c.from, to);
        EXPECT_EQ(outcome.left, 0);
        EXPECT_GE(outcome.moved, 2);
        EXPECT_EQ(read(to + QStringLiteral("/A.json")), "sidecar");
        EXPECT_EQ(read(to + QStringLiteral("/nested/B.png")), "image");
        EXPECT_EQ(read(to + QStringLiteral("/.hidden")), "dot");
        EXPECT_FALSE(QFileInfo::exists(c.from));
        // Nothing half-copied is left behind.
        EXPECT_EQ(QDir(to).entryList({QStringLiteral(".moving-*")}, QDir::Files | QDir::Hidden).size(), 0);
    }
}

TEST(FolderMove, ATakenNameOrAFailureKeepsTheOldEntry)
{
    QTemporaryDir root;
    const QString from = root.filePath(QStringLiteral("old"));
    const QString to = root.filePath(QStringLiteral("new"));
    put(from + QStringLiteral("/same.json"), "identical");
    put(to + QStringLiteral("/same.json"), "identical");
    put(from + QStringLiteral("/differs.json"), "old version");
    put(to + QStringLiteral("/differs.json"), "new version");
    put(from + QStringLiteral("/free.json"), "free");

    const FolderMove::Outcome outcome = FolderMove::moveContents(from, to);
    EXPECT_EQ(outcome, (FolderMove::Outcome{2, 1}));
    // An identical copy already there: the old one goes.
    EXPECT_FALSE(QFileInfo::exists(from + QStringLiteral("/same.json")));
    // Different content under the same name: both stay as they were.
    EXPECT_EQ(read(from + QStringLiteral("/differs.json")), "old version");
    EXPECT_EQ(read(to + QStringLiteral("/differs.json")), "new version");
    EXPECT_EQ(read(to + QStringLiteral("/free.json")), "free");
    EXPECT_TRUE(QFileInfo(from).isDir());

    // A target that cannot be made leaves the old folder whole.
    put(root.filePath(QStringLiteral("file")), "x");
    const FolderMove::Outcome blocked = FolderMove::moveContents(from, root.filePath(QStringLiteral("file/sub")));
    EXPECT_EQ(blocked.moved, 0);
    EXPECT_EQ(read(from + QStringLiteral("/differs.json")), "old version");

    // Nothing to move: nothing happens.
    EXPECT_EQ(FolderMove::moveContents(root.filePath(QStringLiteral("absent")), to), FolderMove::Outcome{});
}
