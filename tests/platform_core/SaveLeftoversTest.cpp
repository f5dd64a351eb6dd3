#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "platform/core/SaveLeftovers.h"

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

} // namespace

// What a killed save left beside a document goes at the next sweep of the
// folder; the user's own files, a save still running and a file written a
// moment ago stay.
TEST(SaveLeftovers, ASweepTakesOnlyWhatKilledSavesLeft)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir dir(temp.path());
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);

    // Names as the save's own templates make them.
    QTemporaryFile replacement(SaveLeftovers::replacementTemplate(dir.path(), QStringLiteral("Report.pdf")));
    QTemporaryFile snapshot(SaveLeftovers::snapshotTemplate(dir.path()));
    ASSERT_TRUE(replacement.open() && snapshot.open());
    const QString leftReplacement = makeFile(dir, QFileInfo(replacement.fileName()).fileName() + QStringLiteral("x"), old);
    replacement.setAutoRemove(false);
    snapshot.setAutoRemove(false);
    const QString killedReplacement = replacement.fileName();
    const QString killedSnapshot = snapshot.fileName();
    replacement.close();
    snapshot.close();
    for (const QString& path : {killedReplacement, killedSnapshot}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(old, QFileDevice::FileModificationTime);
    }

    // A save still running holds its file.
    QTemporaryFile running(SaveLeftovers::snapshotTemplate(dir.path()));
    ASSERT_TRUE(running.open());
    SaveLeftovers::holdWhileOpen(running);
    running.setFileTime(old, QFileDevice::FileModificationTime);

    const QString fresh = makeFile(dir, QStringLiteral(".Notes.pdf.davu-save-AbC123"), QDateTime::currentDateTime());
    const QStringList own = {
        makeFile(dir, QStringLiteral("Report.pdf"), old),
        makeFile(dir, QStringLiteral(".Report.pdf.backup"), old),
        makeFile(dir, QStringLiteral(".davu-snapshot-notes.txt"), old),
        leftReplacement, // one letter too many for a template's name
    };

    EXPECT_EQ(SaveLeftovers::removeFrom(dir.path()), 2);
    EXPECT_FALSE(QFile::exists(killedReplacement));
    EXPECT_FALSE(QFile::exists(killedSnapshot));
    EXPECT_TRUE(QFile::exists(running.fileName()));
    EXPECT_TRUE(QFile::exists(fresh));
    for (const QString& path : own)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
}
