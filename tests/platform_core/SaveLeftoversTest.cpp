// What a killed save leaves beside a document: after the next start's
// sweep nothing of its own, and never a file of the user's, whatever its
// name and even when it was given the inode of something a save left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/SaveLeftovers.h"
#include "platform/core/SaveScratchFile.h"
#include "support/FailingWrites.h"
#include "support/FileBytes.h"
#include "support/TempEnvironment.h"

using namespace davu;
using Step = WriteFaults::Step;

namespace {

class SaveLeftoversTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QDir docs{env.root() + QStringLiteral("/docs")};
    // The user's own files, named like ours.
    const QStringList own = {QStringLiteral(".Report.pdf.davu-save-backup"),
                             QStringLiteral(".davu-snapshot-2024ab.pdf"),
                             QStringLiteral(".Report.pdf.davu-save-AbC123")};

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(docs.path()));
        for (const QString& name : own)
            ASSERT_TRUE(test::putFileBytes(docs.filePath(name), "mine"));
    }

    QStringList entries() const
    {
        QStringList names = docs.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    QStringList hiddenOfOurs() const
    {
        QStringList names = entries();
        for (const QString& name : own)
            names.removeAll(name);
        names.removeAll(QStringLiteral("Report.pdf"));
        return names;
    }

    // A save of Report.pdf in a child process that `faults` kill part-way
    // (at the `occurrence`th time `at` comes), as the system would: no
    // destructor runs. Whether it was killed.
    bool killedSave(const WriteFaults::Answer& faults, Step at, SaveScratchFile::Kind kind, int occurrence = 1,
                    const QByteArray& bytes = "%PDF-1.7 new") const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            auto seen = std::make_shared<int>(0);
            WriteFaults::set([faults, at, occurrence, seen](Step step) {
                const int answer = faults ? faults(step) : 0;
                if (answer == 0 && step == at && ++*seen == occurrence)
                    ::raise(SIGKILL);
                return answer;
            });
            FileError error;
            auto file = SaveScratchFile::create(docs.path(), QStringLiteral("Report.pdf"), kind, &error);
            if (file && file->write(bytes))
                (void)file->publish(docs.filePath(QStringLiteral("Report.pdf")));
            ::_exit(0); // not killed: the step was never reached
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
};

} // namespace

// Killed at each step, with files made without a name, where the file
// system needs one, and where it also tells nothing of a file but its
// contents (no birth time, no generation): the old file is whole, and after
// the sweep nothing of the save's is left and every file of the user's is.
TEST_F(SaveLeftoversTest, AKillAtAnyStepLeavesNothingAfterTheSweep)
{
    enum class Disk { unnamed, named, namedUntold };
    struct Case {
        const char* name;
        Disk disk;
        Step at;
        SaveScratchFile::Kind kind = SaveScratchFile::Kind::replacement;
        int occurrence = 1; // of the step, where the kill comes
    };
    // Where names are needed, a file's bytes are made elsewhere and copied
    // in when it is published: its first write is the one made elsewhere,
    // the second puts its last 64 KiB in place, the third starts from its
    // first byte.
    const Case cases[] = {
        {"unnamed, while written", Disk::unnamed, Step::write},
        {"unnamed, at the sync", Disk::unnamed, Step::sync},
        {"unnamed, as it gets its name", Disk::unnamed, Step::link},
        {"unnamed, at the rename", Disk::unnamed, Step::rename},
        {"named, while written", Disk::named, Step::write},
        {"named, at the sync", Disk::named, Step::sync},
        {"named, at the rename", Disk::named, Step::rename},
        {"a named snapshot, while written", Disk::named, Step::write, SaveScratchFile::Kind::snapshot},
        {"named and untold, while written", Disk::namedUntold, Step::write},
        {"named and untold, as its end is copied in", Disk::namedUntold, Step::write, {}, 2},
        {"named and untold, as the rest is copied in", Disk::namedUntold, Step::write, {}, 3},
        {"named and untold, well into the copy", Disk::namedUntold, Step::write, {}, 4},
        {"named and untold, at the sync", Disk::namedUntold, Step::sync},
        {"named and untold, at the rename", Disk::namedUntold, Step::rename},
        {"a named and untold snapshot, while written", Disk::namedUntold, Step::write, SaveScratchFile::Kind::snapshot},
    };
    const QString report = docs.filePath(QStringLiteral("Report.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::putFileBytes(report, "old"));
        const QStringList before = entries();
        const WriteFaults::Answer disk = c.disk == Disk::unnamed ? WriteFaults::Answer()
                                         : c.disk == Disk::named ? test::FailingWrites::namedOnly()
                                                                 : test::FailingWrites::namedUntold();
        // Larger than what the record knows of its end, and copied in pieces.
        const QByteArray bytes = "%PDF-1.7 " + QByteArray(5 << 18, 'x');
        ASSERT_TRUE(killedSave(disk, c.at, c.kind, c.occurrence, bytes));
        EXPECT_EQ(test::fileBytes(report), QByteArray("old"));
        SaveLeftovers::removeRecorded(); // what the next start does
        EXPECT_EQ(entries(), before) << hiddenOfOurs().join(u", ").toStdString();
        EXPECT_TRUE(QDir(SaveLeftovers::recordsFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// Where nothing proves a file the save's, it stays: a kill in the moment
// before a named file's record holds what the file is leaves that (empty)
// file; and a file of the user's made later under a leftover's exact name,
// after the user removed the leftover, stays, also where a file system would
// give it the leftover's inode.
TEST_F(SaveLeftoversTest, WhatARecordCannotProveIsNeverTaken)
{
    struct Case {
        const char* name;
        Step at;
        bool userMakesTheName;
        bool untold = false; // the file system tells nothing of a file but its contents
        int occurrence = 1;
    };
    const Case cases[] = {
        {"killed before the record held what the file is", Step::named, false},
        {"the same, the name then taken by the user", Step::named, true},
        {"killed at the rename, the name then taken by the user", Step::rename, true},
        {"untold, killed before the record held what the file is", Step::named, false, true},
        {"untold, killed before the copy, the name then taken by the user", Step::write, true, true},
        {"untold, killed in the copy, the name then taken by the user", Step::write, true, true, 3},
        {"untold, killed at the rename, the name then taken by the user", Step::rename, true, true},
    };
    const QString report = docs.filePath(QStringLiteral("Report.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::putFileBytes(report, "old"));
        const QStringList before = entries();
        // A kill part-way through a copy needs one of more than one piece.
        const QByteArray bytes = c.occurrence > 1 ? "%PDF-1.7 " + QByteArray(5 << 18, 'x') : "%PDF-1.7 new";
        ASSERT_TRUE(killedSave(c.untold ? test::FailingWrites::namedUntold() : test::FailingWrites::namedOnly(), c.at,
                               SaveScratchFile::Kind::replacement, c.occurrence, bytes));
        const QStringList left = hiddenOfOurs();
        ASSERT_EQ(left.size(), 1) << left.join(u", ").toStdString();
        const QString leftover = docs.filePath(left.first());
        if (c.userMakesTheName) {
            ASSERT_TRUE(QFile::remove(leftover));
            // Even with the same bytes, where the file system tells more than
            // the contents; where it tells nothing else, bytes of its own
            // (which an empty file has too).
            ASSERT_TRUE(test::putFileBytes(leftover, c.untold ? "mine" : "%PDF-1.7 new"));
        }
        EXPECT_EQ(SaveLeftovers::removeRecorded(), 0);
        EXPECT_TRUE(QFile::exists(leftover));
        EXPECT_TRUE(QDir(SaveLeftovers::recordsFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << "a record that proves nothing goes";
        ASSERT_TRUE(QFile::remove(leftover));
        EXPECT_EQ(entries(), before);
    }
}

// A save still running holds its file and its record: the sweep passes over
// both, and its write goes on to be published.
TEST_F(SaveLeftoversTest, ARunningSaveIsLeftAlone)
{
    test::FailingWrites writes(test::FailingWrites::namedOnly());
    FileError error;
    auto running =
        SaveScratchFile::create(docs.path(), QStringLiteral("Notes.pdf"), SaveScratchFile::Kind::replacement, &error);
    ASSERT_TRUE(running) << error.description.toStdString();
    ASSERT_TRUE(running->write("%PDF-1.7 notes"));
    EXPECT_EQ(SaveLeftovers::removeRecorded(), 0);
    EXPECT_EQ(QDir(SaveLeftovers::recordsFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    ASSERT_TRUE(running->publish(docs.filePath(QStringLiteral("Notes.pdf"))));
    running.reset();
    EXPECT_EQ(test::fileBytes(docs.filePath(QStringLiteral("Notes.pdf"))), QByteArray("%PDF-1.7 notes"));
    EXPECT_TRUE(QDir(SaveLeftovers::recordsFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
