// What a killed save leaves beside a document: after the next start's
// sweep nothing of its own, and never a file of the user's, whatever its
// name and even when it was given the inode of something a save left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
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

    // A save of Report.pdf in a child process that `faults` kill part-way,
    // as the system would: no destructor runs. Whether it was killed.
    bool killedSave(const WriteFaults::Answer& faults, Step at, SaveScratchFile::Kind kind) const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            WriteFaults::set([faults, at](Step step) {
                const int answer = faults ? faults(step) : 0;
                return answer != 0 ? answer : test::FailingWrites::killAt(at)(step);
            });
            FileError error;
            auto file = SaveScratchFile::create(docs.path(), QStringLiteral("Report.pdf"), kind, &error);
            if (file && file->write("%PDF-1.7 new"))
                (void)file->publish(docs.filePath(QStringLiteral("Report.pdf")));
            ::_exit(0); // not killed: the step was never reached
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
};

} // namespace

// Killed at each step, with files made without a name and where the file
// system needs one: the old file is whole, and after the sweep nothing of
// the save's is left and every file of the user's is.
TEST_F(SaveLeftoversTest, AKillAtAnyStepLeavesNothingAfterTheSweep)
{
    struct Case {
        const char* name;
        bool unnamed;
        Step at;
        SaveScratchFile::Kind kind = SaveScratchFile::Kind::replacement;
    };
    const Case cases[] = {
        {"unnamed, while written", true, Step::write},
        {"unnamed, at the sync", true, Step::sync},
        {"unnamed, as it gets its name", true, Step::link},
        {"unnamed, at the rename", true, Step::rename},
        {"named, while written", false, Step::write},
        {"named, at the sync", false, Step::sync},
        {"named, at the rename", false, Step::rename},
        {"a named snapshot, while written", false, Step::write, SaveScratchFile::Kind::snapshot},
    };
    const QString report = docs.filePath(QStringLiteral("Report.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::putFileBytes(report, "old"));
        const QStringList before = entries();
        ASSERT_TRUE(killedSave(c.unnamed ? WriteFaults::Answer() : test::FailingWrites::namedOnly(), c.at, c.kind));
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
    };
    const Case cases[] = {
        {"killed before the record held what the file is", Step::named, false},
        {"the same, the name then taken by the user", Step::named, true},
        {"killed at the rename, the name then taken by the user", Step::rename, true},
    };
    const QString report = docs.filePath(QStringLiteral("Report.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::putFileBytes(report, "old"));
        const QStringList before = entries();
        ASSERT_TRUE(killedSave(test::FailingWrites::namedOnly(), c.at, SaveScratchFile::Kind::replacement));
        const QStringList left = hiddenOfOurs();
        ASSERT_EQ(left.size(), 1) << left.join(u", ").toStdString();
        const QString leftover = docs.filePath(left.first());
        if (c.userMakesTheName) {
            ASSERT_TRUE(QFile::remove(leftover));
            ASSERT_TRUE(test::putFileBytes(leftover, "%PDF-1.7 new")); // even with the same bytes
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
