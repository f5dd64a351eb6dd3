/*
 * Runs the path helpers on real files and judges them by what is on disk afterwards: contents,
 * permission bits and the entries left in a folder. The fixture gives every test an environment
 * and small helpers to make and read files. Failures are provoked through the system itself, with
 * an over-long name, a read-only folder and a file size limit. Where a test changes permissions,
 * process limits or signal handling for this, it puts them back before it ends.
 */
#include "platform/core/Paths.h"

#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace davu {
namespace {

// The mask keeps the permission, set-id and sticky bits and drops the file type, so a private file
// gives 0600. When stat fails the result is -1, which equals no mode, so a missing file cannot
// pass a comparison.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class PathsTest : public ::testing::Test {
protected:
    // Makes missing parent folders first and empties a file already there. The bytes are flushed
    // when the QFile is destroyed on return, so the caller can read or age the file at once.
    QString makeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // A file that cannot be opened gives a marker text, so it is not mistaken for an empty one.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // GoogleTest builds a new fixture object for each test, so the environment is in place before
    // the test's body runs.
    test::TempEnvironment env;
};

TEST_F(PathsTest, FoldersAreCreatedOnDemandInsideTheEnvironment)
{
    const QString annotations = Paths::documentsSubfolder(QStringLiteral("PDFAnnotations"));
    EXPECT_EQ(annotations, env.documents() + QStringLiteral("/PDFAnnotations"));
    EXPECT_TRUE(QFileInfo(annotations).isDir());

    // The part between the data home and the folder's name is left open; only the start and the
    // end are fixed.
    const QString signatures = Paths::applicationSupportSubfolder(QStringLiteral("SignatureLibrary"));
    EXPECT_TRUE(signatures.startsWith(env.dataHome() + QLatin1Char('/')));
    EXPECT_TRUE(signatures.endsWith(QStringLiteral("/SignatureLibrary")));
    EXPECT_TRUE(QFileInfo(signatures).isDir());
}

TEST_F(PathsTest, BareFileNames)
{
    // A leading dot is no reason to refuse: "..hidden" passes, while "." and ".." alone do not. A
    // backslash counts as a separator although Linux allows it in names, and an embedded NUL is
    // refused, as C functions would end the name there.
    const struct {
        QString name;
        bool bare;
    } cases[] = {
        {QStringLiteral("photo.png"), true},
        {QStringLiteral("A1B2C3D4-0000-4000-8000-000000000000.m4a"), true},
        {QStringLiteral("..hidden"), true},
        {QStringLiteral("tệp có dấu.pdf"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../secret"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("dir/file"), false},
        {QStringLiteral("..\\evil.png"), false},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral(".png"), false},
    };
    const QString folder = env.documents() + QStringLiteral("/PDFAnnotationImages");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(Paths::isBareFileName(c.name), c.bare);
        // Joining must refuse the same names as the check above, by giving no value.
        const auto joined = Paths::joinBareFileName(folder, c.name);
        EXPECT_EQ(joined.has_value(), c.bare);
        if (joined) {
            EXPECT_EQ(*joined, folder + QLatin1Char('/') + c.name);
        }
    }
}

TEST_F(PathsTest, AtomicWriteReplacesTheFile)
{
    const QString path = makeFile(env.root() + QStringLiteral("/out/doc.json"), "old");
    // On Unix the owner and user flags both set the owner's bits, so this makes the mode 0600, the
    // value compared below.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    ASSERT_TRUE(Paths::writeFileAtomically(path, "new contents"));
    EXPECT_EQ(contents(path), QByteArray("new contents"));
    // The replacement keeps the old file's permissions and leaves no temporary behind.
    EXPECT_EQ(modeOf(path), 0600);
    // Hidden entries are counted too, or a temporary whose name starts with a dot would go
    // unnoticed.
    EXPECT_EQ(QDir(env.root() + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    const QString fresh = env.root() + QStringLiteral("/out/fresh.bin");
    // The length is given because the data starts with a NUL; taken as a C string it would be
    // empty.
    ASSERT_TRUE(Paths::writeFileAtomically(fresh, QByteArray("\0\1", 2)));
    EXPECT_EQ(contents(fresh), QByteArray("\0\1", 2));
}

// When the replacement cannot be written the old file stays whole and the
// caller gets an error, not success.
TEST_F(PathsTest, FailedAtomicWriteKeepsTheOldFile)
{
    // A name so long that no temporary name beside it fits the file system's limit.
    const QString longName = QString(250, QLatin1Char('n')) + QStringLiteral(".pdf");
    // The name has 250 + 4 = 254 bytes, which fits the usual limit of 255, so the file itself can
    // be made; a temporary name only two bytes longer cannot.
    const QString longPath = makeFile(env.root() + QStringLiteral("/long/") + longName, "old long");

    const QString lockedFolder = env.root() + QStringLiteral("/locked");
    const QString lockedPath = makeFile(lockedFolder + QStringLiteral("/doc.json"), "old locked");
    // Without write permission no entry can be made or renamed in the folder, while the old file
    // can still be read for the comparison. It is set after makeFile, which needs to write there.
    QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    const struct {
        const char* label;
        QString path;
        QByteArray old;
        bool needsUnprivileged;
    } cases[] = {
        {"temporary name too long", longPath, "old long", false},
        {"folder not writable", lockedPath, "old locked", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsUnprivileged && geteuid() == 0)
            continue; // permissions do not stop root
        const auto status = Paths::writeFileAtomically(c.path, "new");
        EXPECT_FALSE(status);
        // EXPECT_FALSE does not end the test, so the error is read only when there is one.
        if (!status) {
            EXPECT_FALSE(status.error().description.isEmpty());
        }
        EXPECT_EQ(contents(c.path), c.old);
        EXPECT_EQ(QDir(QFileInfo(c.path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    // Write access comes back because an unprivileged user could not delete the file inside
    // without it.
    QFile::setPermissions(lockedFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A disk that fills mid-write shows only as a short write; the old file
// must stay, not be replaced by the truncated one.
TEST_F(PathsTest, ShortWriteKeepsTheOldFile)
{
    const QString path = makeFile(env.root() + QStringLiteral("/short/doc.pdf"), "old");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered, as an unprivileged process may not raise the hard one again.
    // With 1024 bytes allowed and 65536 to write, the write must fall short.
    rlimit limited = saved;
    limited.rlim_cur = 1024;
    // By default this signal ends the process when a write passes the limit; ignored, it lets the
    // write report the failure instead.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto status = Paths::writeFileAtomically(path, QByteArray(64 * 1024, 'x'));
    // The limit and the handler hold for the whole process, so both are restored before the
    // checks; otherwise other files written later would be cut at 1024 bytes too.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(status);
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(PathsTest, TemporaryItemsArePrivateUniqueAndRemoved)
{
    const QString root = Paths::privateTemporaryRoot();
    // Under the user's own cache folder, not directly in the shared /tmp.
    EXPECT_TRUE(root.startsWith(env.root() + QStringLiteral("/cache/")));
    EXPECT_EQ(modeOf(root), 0700);

    // The paths are kept outside the block because the items go when their owners are destroyed at
    // its end.
    QString folderPath, filePath;
    {
        auto a = Paths::makeTemporaryFolder(QStringLiteral("VexaShare-"));
        auto b = Paths::makeTemporaryFolder(QStringLiteral("VexaShare-"));
        ASSERT_TRUE(a && b);
        EXPECT_NE(a->path(), b->path());
        EXPECT_TRUE(a->path().startsWith(root + QStringLiteral("/VexaShare-")));
        EXPECT_EQ(modeOf(a->path()), 0700);
        folderPath = a->path();

        auto f = Paths::makeTemporaryFile(QStringLiteral("vexa_export_"), QStringLiteral(".pdf"));
        ASSERT_TRUE(f);
        filePath = f->fileName();
        EXPECT_TRUE(filePath.startsWith(root + QStringLiteral("/vexa_export_")));
        EXPECT_TRUE(filePath.endsWith(QStringLiteral(".pdf")));
        EXPECT_EQ(modeOf(filePath), 0600);
        // The file is handed out already open for writing; the test never opens it.
        EXPECT_EQ(f->write("x"), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(folderPath));
    EXPECT_FALSE(QFileInfo::exists(filePath));
}

// Sets an item's modification time (links themselves, not their targets).
void age(const QString& path, std::chrono::hours hours)
{
    // Counts back from now in whole seconds: 72 hours give a time 259200 seconds ago. The same
    // time is set for access and modification.
    const timespec when{::time(nullptr) - std::chrono::duration_cast<std::chrono::seconds>(hours).count(), 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

// What runs that ended abruptly left in the private temporary folders goes
// once it is a day old: every kind of entry, in the folder on disk and the
// one in memory. Anything changed within the day is kept, as is a socket.
TEST_F(PathsTest, StaleTemporaryItemsAreSweptAndFreshOnesKept)
{
    using namespace std::chrono_literals;
    const QString disk = Paths::privateTemporaryRoot();
    const QString memory = Paths::privateMemoryRoot();
    // The memory root is shared by this user's processes: names of our own.
    const QString tag = Paths::newUuidString();
    // For a folder, itemAge applies to it and to its "sub" folder, innerAge to the file
    // "sub/1.pdf". For a plain file innerAge is not used.
    struct Case {
        QString root;
        QString name;
        bool folder;
        std::chrono::hours itemAge;
        std::chrono::hours innerAge; // of a file inside a folder
        bool kept;
    };
    // Ages of 25 and 23 hours lie on either side of the one-day limit. In the busy folder only the
    // innermost file is fresh, so the sweep has to look below the top level to keep it.
    std::vector<Case> cases = {
        {disk, QStringLiteral("tool-runAbc123"), true, 72h, 72h, false},
        {disk, QStringLiteral("vexa_export_Abc123.pdf"), false, 72h, 0h, false},
        {disk, QStringLiteral("DavuShare-Abc123"), true, 30h, 30h, false},
        {disk, QStringLiteral(".hidden-leftover"), false, 25h, 0h, false},
        {disk, QStringLiteral("tool-runFresh1"), true, 1h, 1h, true},
        {disk, QStringLiteral("vexa_rec_fresh.m4a"), false, 23h, 0h, true},
        // An old folder a run still writes into is current work.
        {disk, QStringLiteral("tool-runBusy12"), true, 72h, 0h, true},
    };
    // Without a memory folder its cases are left out and the disk ones still run.
    if (!memory.isEmpty()) {
        cases.push_back({memory, QStringLiteral("tool-run-old-") + tag, true, 48h, 48h, false});
        cases.push_back({memory, QStringLiteral("tool-run-new-") + tag, true, 2h, 2h, true});
    }
    for (const Case& c : cases) {
        const QString path = QDir(c.root).filePath(c.name);
        if (c.folder) {
            const QString inner = makeFile(QDir(path).filePath(QStringLiteral("sub/1.pdf")), "plain");
            // Making an entry sets its folder's modification time to now, so the ages are set only
            // after everything inside exists.
            age(inner, c.innerAge);
            age(QFileInfo(inner).absolutePath(), c.itemAge);
        } else {
            makeFile(path, "plain");
        }
        age(path, c.itemAge);
    }
    // A link is removed itself, never what it points at.
    const QString outside = makeFile(QDir(env.root()).filePath(QStringLiteral("outside.txt")), "keep");
    const QString link = QDir(disk).filePath(QStringLiteral("old-link"));
    ASSERT_TRUE(QFile::link(outside, link));
    // The target was written just now, so a sweep that went by the target's time would keep the
    // link and fail the check below.
    age(link, 72h);
    // A socket may be a running instance's: never touched.
    const QString socket = QDir(disk).filePath(QStringLiteral("davuror.socket"));
    // This makes the socket's entry with no process behind it. It is aged past the limit as well,
    // so only its kind can be what keeps it.
    ASSERT_EQ(::mknod(QFile::encodeName(socket).constData(), S_IFSOCK | 0600, 0), 0);
    age(socket, 72h);

    Paths::removeStaleTemporaryItems();
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(QDir(c.root).filePath(c.name)), c.kept) << c.name.toStdString();
    // isSymLink asks about the link itself, whereas exists would answer for its target.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(outside), "keep");
    EXPECT_TRUE(QFileInfo::exists(socket));
    // The fresh folder survives the sweep by design and lies in a shared place, so the test
    // removes it itself.
    if (!memory.isEmpty())
        QDir(QDir(memory).filePath(QStringLiteral("tool-run-new-") + tag)).removeRecursively();
}

TEST_F(PathsTest, StandardizedPathResolvesLinksAlsoForMissingFiles)
{
    const QString real = env.root() + QStringLiteral("/real");
    QDir().mkpath(real + QStringLiteral("/sub"));
    ASSERT_TRUE(QFile::link(real, env.root() + QStringLiteral("/link")));
    // QTemporaryDir may itself sit under a linked folder.
    const QString base = QFileInfo(env.root()).canonicalFilePath();

    // In "link/missing/new.pdf" the link becomes "real" and the missing rest is kept. "real//sub/"
    // loses its doubled and trailing slashes, and "nowhere/a/.." collapses although neither folder
    // exists.
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        {env.root() + QStringLiteral("/link/sub"), base + QStringLiteral("/real/sub")},
        {env.root() + QStringLiteral("/link/missing/new.pdf"), base + QStringLiteral("/real/missing/new.pdf")},
        {env.root() + QStringLiteral("/link/./sub/../x.pdf"), base + QStringLiteral("/real/x.pdf")},
        {env.root() + QStringLiteral("/real//sub/"), base + QStringLiteral("/real/sub")},
        {env.root() + QStringLiteral("/nowhere/a/../b.pdf"), base + QStringLiteral("/nowhere/b.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(Paths::standardizedPath(c.input), c.expected);
    }
}

TEST_F(PathsTest, UuidTextIsUpperCaseWithoutBraces)
{
    // The fixed 4 and the [89AB] are the version and variant digits of a random UUID.
    const QString a = Paths::newUuidString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"))
                    .match(a)
                    .hasMatch())
        << a.toStdString();
    EXPECT_NE(a, Paths::newUuidString());
}

} // namespace
} // namespace davu
