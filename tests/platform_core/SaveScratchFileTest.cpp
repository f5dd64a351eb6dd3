// The file a write makes beside its target: nothing but the target changes
// when it is published (no name before, no record where the file system
// makes unnamed files, so no data folder is needed), the mode is the
// replaced file's or the umask's, and a failure names its cause and leaves
// the target as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/SaveLeftovers.h"
#include "platform/core/SaveScratchFile.h"
#include "platform/core/Paths.h"
#include "support/DiskCallTrace.h"
#include "support/ExternalToolsFinder.h"
#include "support/FailingWrites.h"
#include "support/FileBytes.h"
#include "support/TempEnvironment.h"

using namespace davu;
using Step = WriteFaults::Step;

namespace {

// Gives the permission bits with setuid, setgid and sticky kept (mask 07777), or 0 when the path
// cannot be read. It uses stat, not lstat, so a link answers with the mode of the file it leads
// to.
mode_t fileModeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Gives a test an empty docs folder below a temporary root and a known umask. The tests list that
// folder and the records folder before and after a save, so a stray hidden file or a forgotten
// record shows up as a difference.
class SaveScratchFileTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    // A new file asked for with 0666 comes out as 0644 under these bits, which is the mode the
    // fresh target is checked for below.
    test::Umask umask{022};
    // Reads env.root() as it is initialised, so env must stay declared above it. QDir merely holds
    // the path; SetUp makes the folder.
    QDir docs{env.root() + QStringLiteral("/docs")};

    // A fatal failure here keeps the test body from running, so the tests can take the folder as
    // there.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs.path())); }

    // Hidden entries are asked for because a save's temporary name starts with a dot. QDir sorts
    // by name unless told otherwise, so two listings can be compared directly.
    QStringList entries() const { return docs.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
    // An empty folder path must be answered before QDir sees it: QDir takes an empty path as the
    // current directory, and its files would be counted as records. A folder not yet made lists as
    // empty too.
    static QStringList records()
    {
        const QString folder = SaveLeftovers::recordsFolder();
        return folder.isEmpty() ? QStringList() : QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }
    // The data folder cannot be made: its place lies below a plain file.
    void dataFolderUnusable()
    {
        const QString plain = env.root() + QStringLiteral("/plain");
        ASSERT_TRUE(test::putFileBytes(plain, "a file, not a folder"));
        // Making a folder below a plain file fails with ENOTDIR, a real error with no fault put
        // in. The variable is not put back here; the loops that call this make a TempEnvironment
        // of their own for each round, before the call.
        qputenv("XDG_DATA_HOME", QFile::encodeName(plain + QStringLiteral("/data")));
    }
};

} // namespace

// Each round saves twice: one file is dropped unpublished, the next is published, and the folder's
// listing, the records, the bytes, the mode and the link are compared with what stood there
// before.
TEST_F(SaveScratchFileTest, PublishingChangesNothingButTheTarget)
{
    enum class Target { fresh, existing, throughLink };
    struct Case {
        const char* name;
        bool unnamed;
        bool dataFolder;
        Target target;
    };
    const Case cases[] = {
        {"unnamed, a new file", true, true, Target::fresh},
        {"unnamed, over a file", true, true, Target::existing},
        {"unnamed, through a link", true, true, Target::throughLink},
        {"unnamed, no data folder, a new file", true, false, Target::fresh},
        {"unnamed, no data folder, over a file", true, false, Target::existing},
        {"named, a new file", false, true, Target::fresh},
        {"named, over a file", false, true, Target::existing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempEnvironment own;
        // The empty Answer puts no fault in, so the unnamed rounds rest on the temporary folder's
        // own file system making files without a name; the named() check below fails where it
        // cannot.
        test::FailingWrites writes(c.unnamed ? WriteFaults::Answer() : test::FailingWrites::namedOnly());
        if (!c.dataFolder)
            dataFolderUnusable();
        // The docs folder belongs to the fixture and lives through all rounds, so the last round's
        // files go first. The listing is taken once, before the first removal.
        for (const QString& name : entries())
            ASSERT_TRUE(QFile::remove(docs.filePath(name)));
        const QString report = docs.filePath(QStringLiteral("Report.pdf"));
        QString target = report;
        if (c.target != Target::fresh) {
            ASSERT_TRUE(test::putFileBytes(report, "old"));
            // 0640 differs from the 0644 the umask would give, so a mode taken over from the
            // replaced file can be told from a fresh one.
            ASSERT_EQ(::chmod(QFile::encodeName(report).constData(), 0640), 0);
        }
        if (c.target == Target::throughLink) {
            target = docs.filePath(QStringLiteral("link.pdf"));
            ASSERT_TRUE(QFile::link(report, target));
        }
        // Taken once the old file and the link are there, so the listing holds everything that
        // must survive the save.
        const QStringList before = entries();
        FileError error;
        {
            // Dropped unpublished: gone, record and all.
            auto dropped = SaveScratchFile::create(docs.path(), QStringLiteral("Report.pdf"),
                                                   SaveScratchFile::Kind::replacement, &error);
            ASSERT_TRUE(dropped) << error.description.toStdString();
        }
        // This looks at the folder alone. A record left by the dropped file would show in the
        // count further down, as 2 instead of 1 in a named round or 1 instead of 0 in an unnamed
        // one.
        EXPECT_EQ(entries(), before);
        auto file = SaveScratchFile::create(docs.path(), QStringLiteral("Report.pdf"),
                                            SaveScratchFile::Kind::replacement, &error);
        ASSERT_TRUE(file) << error.description.toStdString();
        EXPECT_EQ(file->named(), !c.unnamed);
        // While it is written nothing shows beside the target, nor in the
        // data folder, unless the file system needs a name.
        EXPECT_EQ(entries().size(), before.size() + (c.unnamed ? 0 : 1));
        EXPECT_EQ(records().size(), c.unnamed ? 0 : 1);
        ASSERT_TRUE(file->write("%PDF-1.7 new"));
        const Status<FileError> published = file->publish(target);
        ASSERT_TRUE(published) << published.error().description.toStdString();
        // The object goes before the last checks, so they see what remains once the save is wholly
        // over.
        file.reset();
        EXPECT_EQ(test::fileBytes(target), QByteArray("%PDF-1.7 new"));
        // Asked of the report, not the target, as the report is the file whose mode must last. A
        // fresh one gets 0666 less 022, which is 0644; a replaced one keeps its 0640.
        EXPECT_EQ(fileModeOf(report), c.target == Target::fresh ? mode_t(0644) : mode_t(0640));
        // Publishing through a link must change the file behind it: had the rename hit the link's
        // own name, the link would now be a plain file and the report would still hold the old
        // bytes.
        EXPECT_EQ(QFileInfo(target).isSymLink(), c.target == Target::throughLink);
        QStringList after = before;
        // In a fresh round the listing before was empty, so the report is the one entry to be
        // added.
        if (c.target == Target::fresh)
            after = QStringList{QStringLiteral("Report.pdf")};
        EXPECT_EQ(entries(), after);
        EXPECT_TRUE(records().isEmpty());
    }
}

// A copy of a file's bytes goes the same way.
TEST_F(SaveScratchFileTest, ACopyIsPublishedAsAWriteIs)
{
    const QString source = docs.filePath(QStringLiteral("Signed.pdf"));
    // 3 << 20 is 3,145,728 bytes, and the nine of the header make 3,145,737. The odd total means
    // no power-of-two piece size divides it, so a short last piece is copied as well.
    QByteArray bytes(3 << 20, 'x'); // more than one piece
    bytes.prepend("%PDF-1.7 ");
    ASSERT_TRUE(test::putFileBytes(source, bytes));
    const QString copy = docs.filePath(QStringLiteral("Copy.pdf"));
    ASSERT_TRUE(SaveScratchFile::publishCopy(source, copy));
    EXPECT_EQ(test::fileBytes(copy), bytes);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("Copy.pdf"), QStringLiteral("Signed.pdf")}));
    // The source is missing while the destination already holds the first copy: the call must fail
    // with ENOENT and leave that copy's bytes alone.
    const Status<FileError> missing = SaveScratchFile::publishCopy(docs.filePath(QStringLiteral("none.pdf")), copy);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().systemError, ENOENT);
    EXPECT_EQ(test::fileBytes(copy), bytes);
}

// Runs a save with one fault per case and checks three things: the error number, a part of the
// description, and that folder, target and records are as they were.
TEST_F(SaveScratchFileTest, AFailureNamesItsCauseAndLeavesTheTargetAsItWas)
{
    // madeAtAll tells where the failure comes: false when create already refuses, true when the
    // file is made and the write or the publish fails. systemError is the errno to be reported,
    // with 0 meaning a description but no number.
    struct Case {
        const char* name;
        WriteFaults::Answer faults;
        bool dataFolder;
        bool targetThere;
        bool madeAtAll;
        int systemError;
        const char* says;
    };
    // The refused link needs a round without a target, since there the link itself puts the file
    // in place; over an existing file the rename does that. The record refused with EACCES must
    // report 0, so that the number is not read as the document's folder refusing.
    const Case cases[] = {
        {"the disk fills while it is written", test::FailingWrites::at({Step::write}, ENOSPC), true, true, true, ENOSPC,
         "No space left on device"},
        {"the disk fails at the sync", test::FailingWrites::at({Step::sync}, EIO), true, true, true, EIO,
         "cannot write the file to disk"},
        {"the rename is refused", test::FailingWrites::at({Step::rename}, EACCES), true, true, true, EACCES,
         "cannot replace the file"},
        {"the link is refused", test::FailingWrites::at({Step::link}, ENOSPC), true, false, true, ENOSPC,
         "cannot put the file in place"},
        {"the folder refuses the file", test::FailingWrites::at({Step::make}, EACCES), true, true, false, EACCES,
         "Permission denied"},
        // The data folder's failures name their cause, but a permission it
        // refuses is no refusal of the document's folder.
        {"named only, the data folder cannot be made", test::FailingWrites::namedOnly(), false, true, false, ENOTDIR,
         "Not a directory"},
        {"named only, the data folder is full",
         test::FailingWrites::namedOnly(test::FailingWrites::at({Step::record}, ENOSPC)), true, true, false, ENOSPC,
         "No space left on device"},
        {"named only, the data folder refuses the record",
         test::FailingWrites::namedOnly(test::FailingWrites::at({Step::record}, EACCES)), true, true, false, 0,
         "Permission denied"},
        {"named only, the disk fails at the rename",
         test::FailingWrites::namedOnly(test::FailingWrites::at({Step::rename}, EIO)), true, true, true, EIO,
         "cannot replace the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempEnvironment own;
        if (!c.dataFolder)
            dataFolderUnusable();
        for (const QString& name : entries())
            ASSERT_TRUE(QFile::remove(docs.filePath(name)));
        const QString target = docs.filePath(QStringLiteral("Report.pdf"));
        if (c.targetThere) {
            ASSERT_TRUE(test::putFileBytes(target, "old"));
        }
        const QStringList before = entries();
        FileError error;
        Status<FileError> outcome;
        {
            // Declared before the file and in the same block, so the file is destroyed first, with
            // the faults still in force: its tidying up has to work under them. Both are gone
            // before the checks below.
            test::FailingWrites writes(c.faults);
            auto file = SaveScratchFile::create(docs.path(), QStringLiteral("Report.pdf"),
                                                SaveScratchFile::Kind::replacement, &error);
            EXPECT_EQ(bool(file), c.madeAtAll);
            if (file) {
                // A failed write answers with false and errno, a failed publish with a Status. The
                // errno is wrapped in a FileError here so that both ways end in the same outcome.
                if (!file->write("%PDF-1.7 new"))
                    outcome = Status<FileError>::failure(
                        FileError{QFileDevice::WriteError, QString::fromLocal8Bit(std::strerror(errno)), errno});
                else
                    outcome = file->publish(target);
                ASSERT_FALSE(outcome);
                // Replaces what create left in error. When no file was made this block is passed
                // over, and the checks below read the error create filled in.
                error = outcome.error();
            }
        }
        EXPECT_EQ(error.systemError, c.systemError);
        EXPECT_TRUE(error.description.contains(QString::fromLatin1(c.says))) << error.description.toStdString();
        // Compares the whole listing, hidden names included, so a half-written file left beside
        // the target fails the case even where the target is untouched.
        EXPECT_EQ(entries(), before);
        if (c.targetThere) {
            EXPECT_EQ(test::fileBytes(target), QByteArray("old"));
        }
        EXPECT_TRUE(records().isEmpty());
    }
}

namespace {

// These carry the parent's wishes to the traced child process: the path to save to, and whether
// files need names. Of the second just its being set counts, not its value.
const char* const tracedTargetVariable = "DAVU_TRACED_SAVE_TARGET";
const char* const tracedNamedVariable = "DAVU_TRACED_SAVE_NAMED";

} // namespace

// The save the parent traces: new bytes published at the path it names.
// Skipped unless a parent started it.
TEST(SaveScratchFileDurability, SaveTheParentTraces)
{
    const QString target = qEnvironmentVariable(tracedTargetVariable);
    if (target.isEmpty())
        GTEST_SKIP() << "run by SaveScratchFileDurability.TheFileThenItsNameReachTheDisk";
    test::FailingWrites writes(qEnvironmentVariableIsSet(tracedNamedVariable) ? test::FailingWrites::namedOnly()
                                                                              : WriteFaults::Answer());
    FileError error;
    // The folder is worked out from the target, because a linked target lies in another folder
    // than the file it stands for, and a rename cannot cross from one file system to another.
    auto file = SaveScratchFile::create(Paths::replacementFolder(target), QFileInfo(target).fileName(),
                                        SaveScratchFile::Kind::replacement, &error);
    ASSERT_TRUE(file) << error.description.toStdString();
    ASSERT_TRUE(file->write("%PDF-1.7 new"));
    const Status<FileError> published = file->publish(target);
    ASSERT_TRUE(published) << published.error().description.toStdString();
}

// The file's data reaches the disk before the rename or link that puts it
// in place, and the folder that holds it (not that of a link to it) after
// that, before the save is reported done: one flush of each.
TEST(SaveScratchFileDurability, TheFileThenItsNameReachTheDisk)
{
    DAVU_REQUIRE_TOOLS("strace");
    test::TempEnvironment env;
    struct Case {
        const char* name;
        bool named;        // the file system makes no files without a name
        bool targetExists; // else a new file
        bool throughLink;  // the target is a link in another folder
    };
    const Case cases[] = {
        {"unnamed, a new file", false, false, false},   {"unnamed, over a file", false, true, false},
        {"unnamed, through a link", false, true, true}, {"named, a new file", true, false, false},
        {"named, through a link", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Named after the case, so each round starts in folders of its own and nothing has to be
        // cleared between them.
        const QDir docs(env.root() + QStringLiteral("/") + QString::fromLatin1(c.name));
        const QDir links(docs.path() + QStringLiteral(" links"));
        ASSERT_TRUE(QDir().mkpath(docs.path()) && QDir().mkpath(links.path()));
        const QString report = docs.filePath(QStringLiteral("Report.pdf"));
        if (c.targetExists)
            ASSERT_TRUE(test::putFileBytes(report, "old"));
        // The link bears the same file name as the report but sits in the other folder, so a flush
        // of the wrong folder can be told from the right one.
        const QString target = c.throughLink ? links.filePath(QStringLiteral("Report.pdf")) : report;
        if (c.throughLink)
            ASSERT_TRUE(QFile::link(report, target));
        // The variables go into a copy handed to the child. This process's own environment stays
        // as it was, so the traced test is still skipped when it runs here.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(tracedTargetVariable), target);
        if (c.named)
            environment.insert(QString::fromLatin1(tracedNamedVariable), QStringLiteral("1"));
        QString failure;
        const auto calls = test::traceDiskCalls(QStringLiteral("SaveScratchFileDurability.SaveTheParentTraces"),
                                                environment, &failure);
        ASSERT_TRUE(calls) << failure.toStdString();
        // Shows that the child really saved: a skipped run would leave the target missing or with
        // its old bytes.
        EXPECT_EQ(test::fileBytes(target), QByteArray("%PDF-1.7 new"));

        // Flushes are sorted first: one that names the docs folder is the folder's, any other
        // counts as a file's. Of the remaining calls those naming the report are kept, so linking
        // under the hidden name drops out.
        QStringList seen; // the calls, with what they name of the test's
        for (const test::DiskCall& call : *calls) {
            if (call.flushes() && call.names(docs.path()))
                seen.append(QString::fromLatin1(call.name) + QStringLiteral(" folder"));
            else if (call.flushes())
                seen.append(QString::fromLatin1(call.name) + QStringLiteral(" file"));
            else if (call.names(report))
                seen.append(QString::fromLatin1(call.name) + QStringLiteral(" into place"));
        }
        // An unnamed file is linked in as a new file; over a file it is
        // linked under a hidden name first, then renamed.
        const QString placed =
            !c.named && !c.targetExists ? QStringLiteral("linkat into place") : QStringLiteral("rename into place");
        // The whole sequence is compared as one text, so a second flush, a missing one or another
        // order fails. Over an existing file it must read "fdatasync file, rename into place,
        // fsync folder".
        EXPECT_EQ(seen.join(QStringLiteral(", ")).toStdString(),
                  ("fdatasync file, " + placed + ", fsync folder").toStdString());
    }
}

// The folder's flush failing is reported, with its cause, though the new
// file is in place by then; a file system that syncs no folder is no failure.
TEST_F(SaveScratchFileTest, AFolderThatDoesNotReachTheDiskFailsThePublish)
{
    struct Case {
        const char* name;
        int answer;
        bool published;
    };
    // fsync answers EINVAL for something that cannot be synced, which no retry would mend, so the
    // save counts as done; EIO means the new name may be lost and must be reported.
    const Case cases[] = {
        {"the disk fails", EIO, false},
        {"the file system syncs no folder", EINVAL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = docs.filePath(QStringLiteral("Report.pdf"));
        ASSERT_TRUE(test::putFileBytes(target, "old"));
        FileError error;
        auto file = SaveScratchFile::create(docs.path(), QStringLiteral("Report.pdf"),
                                            SaveScratchFile::Kind::replacement, &error);
        ASSERT_TRUE(file) << error.description.toStdString();
        ASSERT_TRUE(file->write("%PDF-1.7 new"));
        Status<FileError> outcome;
        {
            // Set after the file is made and written, and answering for the folder's sync alone,
            // so the file's own sync and the rename run for real and the failure comes after the
            // new bytes are in place.
            test::FailingWrites writes(test::FailingWrites::at({Step::syncFolder}, c.answer));
            outcome = file->publish(target);
        }
        // Dropping the file after a failed publish must not take the target with it, as that name
        // already belongs to the new document.
        file.reset();
        EXPECT_EQ(bool(outcome), c.published);
        if (!outcome) {
            EXPECT_EQ(outcome.error().systemError, c.answer);
            EXPECT_TRUE(outcome.error().description.contains(QString::fromLocal8Bit(std::strerror(c.answer))))
                << outcome.error().description.toStdString();
        }
        // Expected in both rounds: a failure this late does not bring the old bytes back, so a
        // caller told of it finds the new ones at the target.
        EXPECT_EQ(test::fileBytes(target), QByteArray("%PDF-1.7 new"));
        EXPECT_EQ(entries(), QStringList{QStringLiteral("Report.pdf")});
        EXPECT_TRUE(records().isEmpty());
    }
}
