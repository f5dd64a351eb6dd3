/*
 * Follows a tool run from typed input to files in the output folder: page ranges become zero-based
 * indexes, base names become free file names, and a ToolRun turns staged outputs into published
 * ones. Most of the run tests keep one order: stage a file or folder, write bytes to the returned
 * path, publish, then list the output folder. The listing matters as much as the result, since a
 * failed or cancelled run must leave nothing there. Later tests go below ToolRun, to the hidden
 * copy and its rename, and to a child process killed while it publishes.
 */
#include "DoctoolsTestSupport.h"

#include "doctools/OutputNaming.h"
#include "doctools/PagePlacement.h"
#include "doctools/PageRanges.h"
#include "doctools/ToolPasswords.h"
#include "doctools/ToolRun.h"
#include "doctools/ToolRunPublishing.h"
#include "platform/core/Paths.h"
#include "support/FailingWrites.h"

#include <QDir>

#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace davu::test {
namespace {

using Indexes = QList<int>;

// One typed text and the page count it is read against. A nullopt in expected means the text is
// refused, which differs from an empty list: empty text over 0 pages is accepted and yields no
// indexes.
struct RangeCase {
    const char* text;
    int pages;
    std::optional<Indexes> expected;
};

// Pages are typed from 1 and returned from 0, sorted and without repeats: "5,1-3,2" gives 0, 1, 2,
// 4, as page 2 is already inside 1-3. Spaces and tabs around numbers and hyphens are skipped, but
// a space between two numbers, a trailing newline or an en dash makes the text invalid.
TEST(PageRangeParsing, ReadsTheTypedGrammar)
{
    const Indexes all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The valid range ends at the page count: "10" of 10 pages gives index 9, while "0" and "11"
    // are refused, not clamped. The twenty-digit number does not fit in 64 bits and must be
    // refused too, not wrapped into range.
    const std::vector<RangeCase> cases{
        {"", 10, all},
        {"   ", 10, all},
        {"1-3, 5", 10, Indexes{0, 1, 2, 4}},
        {"5,1-3,2", 10, Indexes{0, 1, 2, 4}},
        {"2 - 4", 10, Indexes{1, 2, 3}},
        {"\t3\t", 10, Indexes{2}},
        {"+2", 10, Indexes{1}},
        {"10", 10, Indexes{9}},
        {"0", 10, std::nullopt},
        {"11", 10, std::nullopt},
        {"3-1", 10, std::nullopt},
        {"1-", 10, std::nullopt},
        {"-3", 10, std::nullopt},
        {"1-2-3", 10, std::nullopt},
        {"2--3", 10, std::nullopt},
        {"1,,2", 10, std::nullopt},
        {"1,", 10, std::nullopt},
        {",2", 10, std::nullopt},
        {"1 2", 10, std::nullopt},
        {"1;2", 10, std::nullopt},
        {"1\u20133", 10, std::nullopt},
        {"x", 10, std::nullopt},
        {"99999999999999999999", 10, std::nullopt},
        {"1\n", 10, std::nullopt},
        {"", 0, Indexes{}},
        {"1", 0, std::nullopt},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(parsePageRange(QString::fromUtf8(c.text), c.pages), c.expected) << c.text;
}

// Where parsePageRange merges everything into one list, parseSplitRanges returns one list per
// typed group, in typed order, and lets groups overlap: "1-3,2-4" puts pages 2 and 3 in both.
TEST(PageRangeParsing, SplitRangesKeepTheTypedGroups)
{
    using Groups = QList<QList<int>>;
    EXPECT_EQ(parseSplitRanges(QStringLiteral("1-3,5"), 10), (Groups{{0, 1, 2}, {4}}));
    EXPECT_EQ(parseSplitRanges(QStringLiteral("5,1-3"), 10), (Groups{{4}, {0, 1, 2}}));
    EXPECT_EQ(parseSplitRanges(QStringLiteral("1-3,2-4"), 10), (Groups{{0, 1, 2}, {1, 2, 3}}));
    // Blank text is refused here, although parsePageRange takes it for all pages. One blank group
    // between or after commas fails the whole text.
    for (const char* invalid : {"", "  ", "1-3,", "1-3,,5", "1-3, ,5", "0-2"})
        EXPECT_FALSE(parseSplitRanges(QString::fromUtf8(invalid), 10)) << invalid;
}

class OutputNamingTest : public ::testing::Test {
protected:
    TempEnvironment env;
    // Creates an empty file, which is enough to make the name taken. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void touch(const QString& name)
    {
        QFile f(QDir(env.documents()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

// Numbering starts at 2 and moves past each taken name: with the plain name and " (2)" present,
// the next free one is " (3)".
TEST_F(OutputNamingTest, NumbersTakenNamesFromTwo)
{
    const QString base = QStringLiteral("Report \u2013 merged");
    EXPECT_EQ(QFileInfo(uniqueOutputURL(base, QStringLiteral("pdf"))).fileName(), base + QStringLiteral(".pdf"));
    touch(base + QStringLiteral(".pdf"));
    touch(base + QStringLiteral(" (2).pdf"));
    EXPECT_EQ(QFileInfo(uniqueOutputURL(base, QStringLiteral("pdf"))).fileName(), base + QStringLiteral(" (3).pdf"));
    // A folder of the name counts as taken too.
    QDir(env.documents()).mkdir(QStringLiteral("Report.docx"));
    EXPECT_EQ(QFileInfo(uniqueOutputURL(QStringLiteral("Report"), QStringLiteral("docx"))).fileName(),
              QStringLiteral("Report (2).docx"));
}

// Nothing is written between the two calls, so the second gets "A (2).pdf" only because the first
// reservation already left a file at "A.pdf". That leaves no gap between choosing a name and
// holding it.
TEST_F(OutputNamingTest, ReservationCreatesTheFileSoNoOneElseTakesIt)
{
    auto first = reserveOutputFile(QStringLiteral("A"), QStringLiteral("pdf"));
    auto second = reserveOutputFile(QStringLiteral("A"), QStringLiteral("pdf"));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_TRUE(QFileInfo::exists(first.value()));
    EXPECT_EQ(QFileInfo(second.value()).fileName(), QStringLiteral("A (2).pdf"));

    // The folder function creates what it returns as well, so the second call finds the first
    // folder and moves on to " (2)".
    auto folder = uniqueOutputFolderURL(QStringLiteral("Report \u2013 images"));
    auto again = uniqueOutputFolderURL(QStringLiteral("Report \u2013 images"));
    ASSERT_TRUE(folder.ok() && again.ok());
    EXPECT_TRUE(QFileInfo(folder.value()).isDir());
    EXPECT_EQ(QFileInfo(again.value()).fileName(), QStringLiteral("Report \u2013 images (2)"));
    // A missing file has size 0 here and is not an error.
    EXPECT_EQ(fileSizeAtURL(QDir(env.documents()).filePath(QStringLiteral("missing.pdf"))), 0);
}

// Missing and empty passwords are both left out, and the comparison is case-sensitive: the second
// "secret" is dropped, while "SECRET" stays as a password of its own.
TEST(ToolPasswordsTest, DistinctPasswordsKeepFirstSeenOrder)
{
    const QList<std::optional<QString>> list{std::nullopt, QStringLiteral("secret"), QString(),
                                             QStringLiteral("secret"), QStringLiteral("SECRET")};
    EXPECT_EQ(distinctPasswords(list), (QStringList{QStringLiteral("secret"), QStringLiteral("SECRET")}));
}

// The run's protection goes on its PDFs (by extension, any case) and on
// nothing else; a run without one publishes its files as they are.
TEST_F(OutputNamingTest, PublishedProtectionGoesOnPdfsOnly)
{
    const QByteArray pdf = PdfFixtureBuilder().addPages(1).build();
    // The two outputs share the base name A and differ in extension alone. The PDF's is in upper
    // case, so a lower-case comparison would miss it.
    const auto stageBoth = [&](ToolRun& run) {
        auto upper = run.stageFile(QStringLiteral("A"), QStringLiteral("PDF"));
        auto zip = run.stageFile(QStringLiteral("A"), QStringLiteral("zip"));
        ASSERT_TRUE(upper.ok() && zip.ok());
        QFile u(upper.value());
        ASSERT_TRUE(u.open(QIODevice::WriteOnly));
        u.write(pdf);
        u.close();
        QFile z(zip.value());
        ASSERT_TRUE(z.open(QIODevice::WriteOnly));
        z.write("not a pdf");
    };
    const auto read = [](const QString& path) { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); };

    ToolRun plain;
    stageBoth(plain);
    auto none = plain.publish();
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().reprotected);
    ASSERT_EQ(fileNames(none.value().paths), (QStringList{QStringLiteral("A.PDF"), QStringLiteral("A.zip")}));
    // Equal bytes show that an unprotected PDF is passed on as written, not saved again as an
    // equivalent document.
    EXPECT_EQ(read(none.value().paths[0]), pdf);

    ToolRun locked(protectedWith(QStringLiteral("pw12")));
    stageBoth(locked);
    auto done = locked.publish();
    ASSERT_TRUE(done.ok());
    // One protected output is enough to set reprotected; the zip published beside it stays plain.
    EXPECT_TRUE(done.value().reprotected);
    ASSERT_EQ(done.value().paths.size(), 2);
    PdfDocument reopened = openPdfFile(done.value().paths[0]);
    EXPECT_TRUE(reopened.isLocked());
    EXPECT_TRUE(reopened.unlock(QStringLiteral("pw12")));
    EXPECT_EQ(requiresPassword(done.value().paths[0]), std::optional<bool>(true));
    EXPECT_EQ(read(done.value().paths[1]), QByteArray("not a pdf"));

    // Only a zip: nothing asks for a password.
    ToolRun zipOnly(protectedWith(QStringLiteral("pw12")));
    auto zip = zipOnly.stageFile(QStringLiteral("B"), QStringLiteral("zip"));
    ASSERT_TRUE(zip.ok());
    QFile z(zip.value());
    ASSERT_TRUE(z.open(QIODevice::WriteOnly));
    z.write("not a pdf");
    z.close();
    auto onlyZip = zipOnly.publish();
    ASSERT_TRUE(onlyZip.ok());
    EXPECT_FALSE(onlyZip.value().reprotected);
}

// Staged files stay out of the documents folder until publish(), so a run that ends early has
// nothing to take back there. The second run shows the other half: both files appear, in the order
// they were staged and each with the password.
TEST_F(OutputNamingTest, PublishMovesOutputsOnlyWhenTheWholeRunSucceeded)
{
    {
        ToolRun run;
        auto staged = run.stageFile(QStringLiteral("Report \u2013 merged"), QStringLiteral("pdf"));
        ASSERT_TRUE(staged.ok());
        ASSERT_TRUE(PdfFixtureBuilder().addPages(2).writeTo(staged.value()));
        // The run is dropped without publishing: a failed engine.
    }
    EXPECT_TRUE(documentsEntries(env).isEmpty());

    ToolRun run(protectedWith(QStringLiteral("open sesame")));
    auto a = run.stageFile(QStringLiteral("Report \u2013 part 1"), QStringLiteral("pdf"));
    auto b = run.stageFile(QStringLiteral("Report \u2013 part 2"), QStringLiteral("pdf"));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_TRUE(PdfFixtureBuilder().addPages(1).writeTo(a.value()));
    ASSERT_TRUE(PdfFixtureBuilder().addPages(1).writeTo(b.value()));
    auto published = run.publish();
    ASSERT_TRUE(published.ok());
    EXPECT_TRUE(published.value().reprotected);
    EXPECT_EQ(fileNames(published.value().paths),
              (QStringList{QStringLiteral("Report \u2013 part 1.pdf"), QStringLiteral("Report \u2013 part 2.pdf")}));
    for (const QString& path : published.value().paths) {
        EXPECT_EQ(requiresPassword(path), std::optional<bool>(true));
        expectSoundPdf(path, QStringLiteral("open sesame"));
    }
}

// The set is all or nothing. "Good" is staged first and could be protected on its own, yet it must
// not remain in the documents folder when "Broken" fails.
TEST_F(OutputNamingTest, AFailedProtectionLeavesNothingInDocuments)
{
    ToolRun run(protectedWith(QStringLiteral("pw12")));
    auto a = run.stageFile(QStringLiteral("Good"), QStringLiteral("pdf"));
    auto b = run.stageFile(QStringLiteral("Broken"), QStringLiteral("pdf"));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_TRUE(PdfFixtureBuilder().addPages(1).writeTo(a.value()));
    QFile f(b.value());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header looks like a PDF, but no objects or cross-reference table follow it, so a look at
    // the first bytes would not be enough to reject the file.
    f.write("%PDF-1.4 garbage");
    f.close();
    auto published = run.publish();
    ASSERT_FALSE(published.ok());
    EXPECT_EQ(published.error().text, QStringLiteral("Could not write the output file."));
    EXPECT_TRUE(documentsEntries(env).isEmpty());
}

// Setting the flag after the output is written stands for a cancel that arrives late. Both check()
// and publish() have to notice it, and isCancelled() lets a caller tell it from a failure.
TEST_F(OutputNamingTest, ACancelledRunPublishesNothing)
{
    auto flag = std::make_shared<std::atomic<bool>>(false);
    // The third option is the cancel flag. The run and the test hold the same atomic, so the
    // store() below reaches the run.
    ToolRun run(ToolRun::Options{QString(), {}, flag});
    auto a = run.stageFile(QStringLiteral("A"), QStringLiteral("pdf"));
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(PdfFixtureBuilder().addPages(1).writeTo(a.value()));
    flag->store(true);
    EXPECT_FALSE(run.check().ok());
    auto published = run.publish();
    ASSERT_FALSE(published.ok());
    EXPECT_TRUE(published.error().isCancelled());
    EXPECT_TRUE(documentsEntries(env).isEmpty());
}

// Drops the file type bits and keeps the permissions with the setuid, setgid and sticky bits. A
// failed stat gives 0, which equals none of the expected modes.
mode_t modeAt(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Published outputs take the modes a new file and folder get under the
// user's umask, as Save a Copy's do, whatever their engine wrote them with
// (a PDF output is written private, 0600), staged on disk or in memory.
TEST_F(OutputNamingTest, OutputsTakeTheModesOfNewFilesUnderTheUmask)
{
    // A mask and the modes it leads to: a new file starts from 0666 and a new folder from 0777,
    // less the bits in the mask. Under 002 that gives 0664 and 0775, under 077 it gives 0600 and
    // 0700.
    struct Case {
        const char* name;
        mode_t umask;
        ToolStaging staging;
        mode_t file;
        mode_t folder;
    };
    const Case cases[] = {
        {"umask 022, staged on disk", 022, ToolStaging::privateFolder, 0644, 0755},
        {"umask 022, staged in memory", 022, ToolStaging::memory, 0644, 0755},
        {"umask 077", 077, ToolStaging::privateFolder, 0600, 0700},
        {"umask 002", 002, ToolStaging::privateFolder, 0664, 0775},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own environment, so outputs of the case before do not take its names.
        TempEnvironment own;
        // Passes over this case alone; GTEST_SKIP would return from the test and drop the cases
        // after it.
        if (c.staging == ToolStaging::memory && Paths::privateMemoryRoot().isEmpty())
            continue;
        // The umask belongs to the whole process. It is set before the run exists, so staging and
        // publishing both happen under it.
        const Umask mask(c.umask);
        ToolRun run(ToolRun::Options{QString(), {}, {}, c.staging, {}});
        // A PDF as every page tool writes one, and a folder of outputs.
        ASSERT_TRUE(writeStagedDocument(run, openPdf(PdfFixtureBuilder().addPages(2).build()),
                                        QStringLiteral("Report \u2013 rotated"))
                        .ok());
        auto folder = run.stageFolder(QStringLiteral("Report \u2013 parts"));
        ASSERT_TRUE(folder.ok());
        // The nested folder and file show that the modes are applied all the way down the tree,
        // not just to the published folder itself.
        ASSERT_TRUE(QDir().mkpath(folder.value() + QStringLiteral("/sub")));
        const QString part = folder.value() + QStringLiteral("/sub/Part 1.pdf");
        ASSERT_TRUE(PdfFixtureBuilder().addPages(1).writeTo(part));
        // Forces 0600 on the nested file, so that the 0644 expected under 022 can only come from
        // publishing.
        ASSERT_TRUE(QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner));
        auto published = run.publish();
        ASSERT_TRUE(published.ok()) << published.error().text.toStdString();
        ASSERT_EQ(published.value().paths.size(), 2);
        EXPECT_EQ(modeAt(published.value().paths[0]), c.file);
        EXPECT_EQ(modeAt(published.value().paths[1]), c.folder);
        EXPECT_EQ(modeAt(published.value().paths[1] + QStringLiteral("/sub")), c.folder);
        EXPECT_EQ(modeAt(published.value().paths[1] + QStringLiteral("/sub/Part 1.pdf")), c.file);
    }
}

// Asks the kernel for the file system type instead of judging by the path. A failed statfs counts
// as not in memory, so a missing path cannot pass.
bool heldInMemory(const QString& path)
{
    struct statfs info {};
    return ::statfs(QFile::encodeName(path).constData(), &info) == 0
           && (info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC);
}

// An inode number that survives a move shows a rename, as a copy beside its source would have
// another. lstat reports a symbolic link itself, not its target, and 0 means the path could not be
// read.
ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A file that cannot be opened reads as empty. The callers compare with content that is not empty,
// so they fail in that case as well.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A run that will put a password on its outputs keeps them in memory until
// then, so no plain copy of a protected input is ever written to a disk,
// not even one a crash would leave behind; publishing crosses to the disk
// through a hidden copy.
TEST_F(OutputNamingTest, ProtectedOutputsAreStagedInMemoryAndPublishedProtected)
{
    const QString memory = Paths::privateMemoryRoot();
    if (memory.isEmpty())
        GTEST_SKIP() << "no file system held in memory (/dev/shm)";
    ToolRun run(ToolRun::Options{QString(), {}, {}, ToolStaging::memory,
                                 PdfOutputProtection::withPassword(QStringLiteral("open sesame"))});
    auto file = run.stageFile(QStringLiteral("Report \u2013 part 1"), QStringLiteral("pdf"));
    auto folder = run.stageFolder(QStringLiteral("Report \u2013 images"));
    ASSERT_TRUE(file.ok() && folder.ok());
    for (const QString& staged : {file.value(), folder.value()}) {
        // The slash after the root keeps out a sibling folder whose name merely begins with the
        // root's name.
        EXPECT_TRUE(staged.startsWith(memory + QLatin1Char('/'))) << staged.toStdString();
        // Asked of the parent folder, so the answer does not depend on whether anything has been
        // written at the staged path yet.
        EXPECT_TRUE(heldInMemory(QFileInfo(staged).absolutePath())) << staged.toStdString();
    }
    ASSERT_TRUE(PdfFixtureBuilder().addPages(2).writeTo(file.value()));
    QFile page(QDir(folder.value()).filePath(QStringLiteral("Page 001.png")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("png bytes");
    page.close();
    // Nothing of the run is in the private folder on disk.
    EXPECT_TRUE(QDir(Paths::privateTemporaryRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    auto published = run.publish();
    ASSERT_TRUE(published.ok());
    EXPECT_TRUE(published.value().reprotected);
    // paths keeps the staging order, with the file first, while the folder listing at the end has
    // the images folder first.
    EXPECT_EQ(fileNames(published.value().paths),
              (QStringList{QStringLiteral("Report \u2013 part 1.pdf"), QStringLiteral("Report \u2013 images")}));
    EXPECT_EQ(requiresPassword(published.value().paths[0]), std::optional<bool>(true));
    expectSoundPdf(published.value().paths[0], QStringLiteral("open sesame"));
    EXPECT_EQ(readAll(QDir(published.value().paths[1]).filePath(QStringLiteral("Page 001.png"))), "png bytes");
    // No hidden copy is left beside the outputs.
    EXPECT_EQ(documentsEntries(env), (QStringList{QStringLiteral("Report \u2013 images"),
                                                  QStringLiteral("Report \u2013 part 1.pdf")}));
}

// Publishing to another file system: the whole copy is made under a hidden
// name in the output folder, then renamed to a free final name, so a kill
// part-way never leaves a partial output under that name.
TEST_F(OutputNamingTest, PublishingByCopyWritesAHiddenCopyThenRenamesIt)
{
    // Source and target both lie under env.root(), so publishing would not be forced to cross file
    // systems. copyUnderHiddenName is called directly to make sure that the copying is what runs.
    const QString source = QDir(env.root()).filePath(QStringLiteral("staged"));
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/tree/sub")));
    // 3145745 bytes: too many for a small buffer, and the odd 17 at the end show that a last
    // partial block is copied too.
    const QByteArray bytes(3 * 1024 * 1024 + 17, 'x');
    for (const QString& name : {QStringLiteral("one.pdf"), QStringLiteral("tree/a.png"), QStringLiteral("tree/sub/b.png")}) {
        QFile f(QDir(source).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    struct Case {
        QString from;
        bool folder;
        QString extension;
        QString taken;    // already in the output folder, left alone
        QString expected; // the final name
    };
    // In both cases the first choice of name is taken. A plain file called Out blocks the folder
    // Out just as Out.pdf blocks the PDF.
    const Case cases[] = {
        {QDir(source).filePath(QStringLiteral("one.pdf")), false, QStringLiteral("pdf"), QStringLiteral("Out.pdf"),
         QStringLiteral("Out (2).pdf")},
        {QDir(source).filePath(QStringLiteral("tree")), true, QString(), QStringLiteral("Out"), QStringLiteral("Out (2)")},
    };
    for (const Case& c : cases) {
        const QString target = QDir(env.root()).filePath(QStringLiteral("target-") + (c.folder ? "folder" : "file"));
        ASSERT_TRUE(QDir().mkpath(target));
        QFile taken(QDir(target).filePath(c.taken));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("keep me");
        taken.close();

        const QString hidden = copyUnderHiddenName(c.from, target, c.folder);
        ASSERT_FALSE(hidden.isEmpty());
        // The hidden copy has to sit in the target folder itself, because the rename that follows
        // works only within one file system.
        EXPECT_EQ(QFileInfo(hidden).absolutePath(), target);
        EXPECT_TRUE(QFileInfo(hidden).fileName().startsWith(QLatin1Char('.')));
        // The complete copy exists only under the hidden name.
        const QString copied = c.folder ? QDir(hidden).filePath(QStringLiteral("sub/b.png")) : hidden;
        EXPECT_EQ(readAll(copied), bytes);
        // The filter leaves out QDir::Hidden, so the dot name does not show and only the file that
        // was there before is listed.
        EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{c.taken});

        // Read before the move, as the hidden path is gone afterwards.
        const ino_t before = inodeOf(hidden);
        const NamedMove moved = moveUnderFreeName(hidden, target, QStringLiteral("Out"), c.extension, c.folder);
        ASSERT_TRUE(moved.path);
        EXPECT_EQ(QFileInfo(*moved.path).fileName(), c.expected);
        EXPECT_EQ(inodeOf(*moved.path), before) << "renamed, not copied again";
        EXPECT_FALSE(QFileInfo::exists(hidden));
        // The file that held the name first keeps its content; a plain POSIX rename onto that name
        // would have replaced it.
        EXPECT_EQ(readAll(QDir(target).filePath(c.taken)), "keep me");

        // Published as a set of one: again a free name, and nothing hidden left.
        auto again = publishSet({StagedOutput{c.from, QStringLiteral("Out"), c.extension, c.folder}}, target);
        ASSERT_TRUE(again.ok());
        ASSERT_EQ(again.value().size(), 1);
        // The taken name and the " (2)" from the move above are both in use by now, which leaves "
        // (3)". The source is still there to publish from, since the first copy did not consume
        // it.
        EXPECT_EQ(QFileInfo(again.value()[0]).fileName(), c.folder ? QStringLiteral("Out (3)") : QStringLiteral("Out (3).pdf"));
        EXPECT_EQ(readAll(c.folder ? QDir(again.value()[0]).filePath(QStringLiteral("sub/b.png")) : again.value()[0]), bytes);
        // Hidden entries are counted this time. The three are the file that was there first and
        // the two published outputs.
        EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 3);
    }
    // A folder that cannot take the set gets nothing.
    const QString missing = QDir(env.root()).filePath(QStringLiteral("missing"));
    QFile staged(QDir(source).filePath(QStringLiteral("two.pdf")));
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    staged.close();
    EXPECT_FALSE(publishSet({StagedOutput{staged.fileName(), QStringLiteral("Out"), QStringLiteral("pdf"), false}}, missing).ok());
    // The missing folder is not created on demand; the set fails and the folder stays missing.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Waits for the first entry that the inotify `watch` reports and `wanted`
// accepts, and kills `child` at once. False when none came within 30 seconds.
bool killAtFirstEntry(pid_t child, int watch, const std::function<bool(const QString&)>& wanted)
{
    // Records are read in place through a cast, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buffer[64 * 1024];
    pollfd ready{watch, POLLIN, 0};
    while (::poll(&ready, 1, 30000) > 0) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        // One read can return several records. Each is followed by len bytes of zero-padded name,
        // so the next one starts after the header plus len. A failed read gives -1 and the loop
        // does not run.
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // An event about the watched folder itself carries no name and has len 0.
            if (event->len > 0 && wanted(QFile::decodeName(event->name))) {
                ::kill(child, SIGKILL);
                return true;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::kill(child, SIGKILL);
    // The child is killed on this path as well, so the caller's waitpid ends either way.
    return false;
}

// A set of outputs killed part-way through publishing (a logout, a crash)
// is never left as a part of the set: what the kill left is finished the
// way the next start finishes it, into all of the set or none of it, and
// nothing hidden stays behind.
TEST_F(OutputNamingTest, AKilledPublishLeavesTheWholeSetOrNothing)
{
    // Enough files to keep the child busy while the kill arrives. If it still finishes first, the
    // WIFSIGNALED check below reports it.
    constexpr int parts = 2000;
    struct Case {
        const char* name;
        bool atFirstPart;          // killed once the first part shows, else once the publishing starts
        std::vector<int> outcomes; // parts in the folder afterwards, any of these
    };
    // Once a part shows under its final name, the set has to be completed, so 2000 is the only
    // outcome. A kill at the first hidden entry may fall before that point, so 0 is accepted too,
    // but nothing in between.
    const Case cases[] = {
        {"first part shown", true, {parts}},
        {"publishing started", false, {0, parts}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir(env.root()).filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        ToolRun run(ToolRun::Options{folder, {}, {}});
        for (int i = 1; i <= parts; ++i) {
            auto staged = run.stageFile(QStringLiteral("Report \u2013 part %1").arg(i), QStringLiteral("pdf"));
            ASSERT_TRUE(staged.ok());
            QFile f(staged.value());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.7 part " + QByteArray::number(i));
        }
        // The watch is in place before the fork. inotify queues events from then on, so entries
        // the child makes before the parent starts to poll are still seen.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        // IN_MOVED_TO is needed beside IN_CREATE, because a name that arrives by rename is not
        // reported as created.
        ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // _exit ends the child on the spot. Returning would run the destructors of the copied
        // objects and go on with the remaining tests in a second process.
        if (child == 0)
            ::_exit(run.publish().ok() ? 0 : 1);
        // The two sides must differ: true accepts a name without a leading dot, the first visible
        // part, and false accepts a dot name, the first hidden entry.
        const bool killed = killAtFirstEntry(child, watch, [&c](const QString& name) {
            return c.atFirstPart != name.startsWith(QLatin1Char('.'));
        });
        // The child is reaped before the folder is read, so it can no longer change what is found
        // there.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(watch);
        ASSERT_TRUE(killed);
        // A publish that ended by itself would pass the checks below without any interruption
        // having taken place.
        EXPECT_TRUE(WIFSIGNALED(status)) << "the publishing ended before the kill";

        const QStringList finished = finishInterruptedPublishing(folder);
        const QStringList shown = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_NE(std::find(c.outcomes.begin(), c.outcomes.end(), int(shown.size())), c.outcomes.end())
            << shown.size() << " of " << parts << " parts";
        EXPECT_TRUE(QDir(folder).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).size() == shown.size())
            << "something hidden stayed";
        // Parts 1, 1000 and 2000 are sampled; their content shows that each name still belongs to
        // its own bytes.
        if (shown.size() == parts) {
            for (int i : {1, parts / 2, parts})
                EXPECT_EQ(readAll(QDir(folder).filePath(QStringLiteral("Report \u2013 part %1.pdf").arg(i))),
                          "%PDF-1.7 part " + QByteArray::number(i));
        }
        // Only an upper bound can be checked, as the kill lands at a different point each time.
        EXPECT_LE(finished.size(), shown.size());
    }
}

// The list of an interrupted set is read back from the user's folder: names
// in it that would lead out of the folder are not followed.
TEST_F(OutputNamingTest, AnInterruptedSetsListIsNotFollowedOutOfItsFolder)
{
    const QString folder = env.documents();
    const QString set = QDir(folder).filePath(QStringLiteral(".davu-publish-planted"));
    ASSERT_TRUE(QDir().mkpath(set + QStringLiteral("/inner")));
    QFile part(set + QStringLiteral("/inner/x.pdf"));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("%PDF-1.7 planted");
    part.close();
    QFile list(set + QStringLiteral("/set.json"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The first item has a path as its entry, the second climbs out through its base, and the
    // third names the parent folder as its entry. All three entries exist on disk, so the empty
    // result comes from refusing the names, not from finding nothing to move.
    list.write(R"({"items":[{"entry":"inner/x.pdf","base":"Fine","extension":"pdf","folder":false},
                            {"entry":"inner","base":"../Escaped","extension":"","folder":true},
                            {"entry":"..","base":"Up","extension":"","folder":true}]})");
    list.close();
    EXPECT_TRUE(finishInterruptedPublishing(folder).isEmpty());
    EXPECT_TRUE(documentsEntries(env).isEmpty());
    // The wildcards also catch a numbered variant such as "Escaped (2)".
    EXPECT_TRUE(QDir(env.root()).entryList({QStringLiteral("Escaped*"), QStringLiteral("Up*")}).isEmpty());
}

} // namespace
} // namespace davu::test
