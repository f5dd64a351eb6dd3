#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/SaveLeftovers.h"
#include "platform/core/SaveScratchFile.h"
#include "support/TempEnvironment.h"

using namespace davu;

namespace {

QString makeFile(const QDir& dir, const QString& name, const QDateTime& changed)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("x");
    file.setFileTime(changed, QFileDevice::FileModificationTime);
    return path;
}

// A save killed while its file was open: a child makes the file and its
// record and ends without tidying up, as a killed process does. The path
// of what it left.
QString killedSave(const QString& folder, SaveScratchFile::Kind kind)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        QString error;
        const std::unique_ptr<SaveScratchFile> file =
            SaveScratchFile::create(folder, QStringLiteral("Report.pdf"), kind, &error);
        const QByteArray path = file ? QFile::encodeName(file->path()) : QByteArray();
        if (!path.isEmpty() && ::write(file->handle(), "%PDF-", 5) == 5)
            (void)::write(pipe[1], path.constData(), size_t(path.size()));
        ::_exit(0); // no destructor runs
    }
    ::close(pipe[1]);
    QByteArray path;
    char chunk[512];
    for (ssize_t n; (n = ::read(pipe[0], chunk, sizeof chunk)) > 0;)
        path.append(chunk, n);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QFile::decodeName(path);
}

QStringList hiddenFiles(const QDir& dir)
{
    return dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// What a killed save left beside a document goes at the next sweep, in
// whichever folder it lies; the user's own files named like ours, a save
// still running and a file that replaced a leftover's name stay.
TEST(SaveLeftovers, ASweepTakesOnlyWhatKilledSavesLeft)
{
    test::TempEnvironment env;
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    const QDir here(first.path());
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);

    const QString killedReplacement = killedSave(first.path(), SaveScratchFile::Kind::replacement);
    const QString killedSnapshot = killedSave(second.path(), SaveScratchFile::Kind::snapshot);
    ASSERT_FALSE(killedReplacement.isEmpty());
    ASSERT_FALSE(killedSnapshot.isEmpty());
    EXPECT_TRUE(QFileInfo(killedReplacement).fileName().startsWith(QStringLiteral(".Report.pdf.davu-save-")));
    EXPECT_TRUE(QFileInfo(killedSnapshot).fileName().startsWith(QStringLiteral(".davu-snapshot-")));

    // A leftover whose name a new file took since is not the file the save
    // made. The new file is made before the leftover goes, so it cannot be
    // given the leftover's inode (some file systems report a reused inode's
    // old birth time, which would make the two look alike).
    const QString retaken = killedSave(first.path(), SaveScratchFile::Kind::replacement);
    const QString userCopy = makeFile(here, QStringLiteral("user-copy"), old);
    ASSERT_TRUE(QFile::remove(retaken));
    ASSERT_TRUE(QFile::rename(userCopy, retaken));
    const QString retakenByUser = retaken;

    // A save still running holds its file and its record.
    QString error;
    const std::unique_ptr<SaveScratchFile> running =
        SaveScratchFile::create(first.path(), QStringLiteral("Notes.pdf"), SaveScratchFile::Kind::replacement, &error);
    ASSERT_TRUE(running) << error.toStdString();

    const QStringList own = {
        makeFile(here, QStringLiteral("Report.pdf"), old),
        makeFile(here, QStringLiteral(".notes.davu-save-backup"), old),
        makeFile(here, QStringLiteral(".davu-snapshot-2024ab.pdf"), old),
        makeFile(here, QStringLiteral(".Report.pdf.davu-save-AbC123"), old),
        retakenByUser,
    };

    EXPECT_EQ(SaveLeftovers::removeRecorded(), 2);
    EXPECT_FALSE(QFile::exists(killedReplacement));
    EXPECT_FALSE(QFile::exists(killedSnapshot));
    EXPECT_TRUE(QFile::exists(running->path()));
    for (const QString& path : own)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    // The records of the saves that ended went with them; the running one's stays.
    EXPECT_EQ(QDir(SaveLeftovers::recordsFolder()).entryList({QStringLiteral("*.rec")}, QDir::Files).size(), 1);
    EXPECT_EQ(SaveLeftovers::removeRecorded(), 0);
}

// A file made for a save is new, private and gone with its owner unless it
// was renamed over its target, which then keeps it.
TEST(SaveLeftovers, AScratchFileIsRemovedUnlessRenamedAway)
{
    test::TempEnvironment env;
    QTemporaryDir dir;
    const QDir here(dir.path());
    QString error;
    QString dropped;
    {
        const auto file =
            SaveScratchFile::create(dir.path(), QStringLiteral("a.pdf"), SaveScratchFile::Kind::replacement, &error);
        ASSERT_TRUE(file) << error.toStdString();
        dropped = file->path();
        EXPECT_EQ(QFileInfo(dropped).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    }
    EXPECT_FALSE(QFile::exists(dropped));
    const QString target = here.filePath(QStringLiteral("a.pdf"));
    {
        const auto file =
            SaveScratchFile::create(dir.path(), QStringLiteral("a.pdf"), SaveScratchFile::Kind::replacement, &error);
        ASSERT_TRUE(file);
        ASSERT_EQ(::write(file->handle(), "new", 3), 3);
        ASSERT_TRUE(QFile::rename(file->path(), target));
        file->renamedAway();
    }
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "new");
    EXPECT_EQ(hiddenFiles(here), QStringList{QStringLiteral("a.pdf")});
    EXPECT_TRUE(QDir(SaveLeftovers::recordsFolder()).entryList({QStringLiteral("*.rec")}, QDir::Files).isEmpty());

    // A folder that cannot take the file says why and leaves no record.
    EXPECT_FALSE(SaveScratchFile::create(here.filePath(QStringLiteral("missing")), QStringLiteral("a.pdf"),
                                         SaveScratchFile::Kind::replacement, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(SaveLeftovers::recordsFolder()).entryList({QStringLiteral("*.rec")}, QDir::Files).isEmpty());
}
