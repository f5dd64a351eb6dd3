// What tells an editor that the file at its document's path is no longer the
// one it read or wrote there: another file renamed over the name, bytes
// written into it, or one of its other names saved over (a hard link).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/FileStamp.h"
#include "support/FileBytes.h"

using namespace davu;

namespace {

QByteArray name(const QString& path)
{
    return QFile::encodeName(path);
}

// The file's modification time moved a second on, its bytes as they are.
bool touchLater(const QString& path)
{
    struct stat st {};
    if (::stat(name(path).constData(), &st) != 0)
        return false;
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 1;
    return ::utimensat(AT_FDCWD, name(path).constData(), times, 0) == 0;
}

} // namespace

TEST(FileStamp, TellsAnotherFileAChangedOneAndALostName)
{
    struct Case {
        const char* what;
        std::function<bool(const QString& doc, const QString& other)> change;
        bool sameFile;
        bool sameContents;
        bool unchanged;
    };
    const Case cases[] = {
        {"nothing", [](const QString&, const QString&) { return true; }, true, true, true},
        {"a name added",
         [](const QString& doc, const QString&) {
             return ::link(name(doc).constData(), name(doc + QStringLiteral(".more")).constData()) == 0;
         },
         true, true, true},
        {"its other name saved over",
         [](const QString&, const QString& other) {
             return test::putFileBytes(other + QStringLiteral(".new"), "%PDF-1.7 theirs")
                    && ::rename(name(other + QStringLiteral(".new")).constData(), name(other).constData()) == 0;
         },
         true, true, false},
        {"bytes added", [](const QString& doc, const QString&) { return QFile::resize(doc, 40); }, true, false, false},
        {"written again, as long as it was", [](const QString& doc, const QString&) { return touchLater(doc); }, true,
         false, false},
        {"another file renamed over it",
         [](const QString& doc, const QString&) {
             return test::putFileBytes(doc + QStringLiteral(".new"), "%PDF-1.7 ours")
                    && ::rename(name(doc + QStringLiteral(".new")).constData(), name(doc).constData()) == 0;
         },
         false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString doc = dir.filePath(QStringLiteral("doc.pdf"));
        const QString other = dir.filePath(QStringLiteral("link.pdf"));
        ASSERT_TRUE(test::putFileBytes(doc, "%PDF-1.7 ours"));
        ASSERT_EQ(::link(name(doc).constData(), name(other).constData()), 0);
        const std::optional<FileStamp> before = FileStamp::of(doc);
        ASSERT_TRUE(before);
        EXPECT_EQ(before->size, 13);
        EXPECT_EQ(before->links, 2u);

        ASSERT_TRUE(c.change(doc, other));
        const std::optional<FileStamp> after = FileStamp::of(doc);
        ASSERT_TRUE(after);
        EXPECT_EQ(before->isSameFile(*after), c.sameFile);
        EXPECT_EQ(before->sameContents(*after), c.sameContents);
        EXPECT_EQ(before->unchangedIn(*after), c.unchanged);
    }
}

// A symbolic link names the file it points at; an open descriptor the file
// it holds; nothing at the path, no stamp.
TEST(FileStamp, FindsTheFileBehindALinkOrADescriptor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString doc = dir.filePath(QStringLiteral("doc.pdf"));
    const QString symbolic = dir.filePath(QStringLiteral("shortcut.pdf"));
    ASSERT_TRUE(test::putFileBytes(doc, "%PDF-1.7 ours"));
    ASSERT_TRUE(QFile::link(doc, symbolic));

    const std::optional<FileStamp> stamp = FileStamp::of(doc);
    const std::optional<FileStamp> linked = FileStamp::of(symbolic);
    ASSERT_TRUE(stamp && linked);
    EXPECT_EQ(*linked, *stamp);

    QFile open(doc);
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    EXPECT_EQ(FileStamp::of(open.handle()), stamp);
    // Renamed away, the open file is still itself; its name finds nothing.
    ASSERT_TRUE(QFile::rename(doc, doc + QStringLiteral(".old")));
    EXPECT_EQ(FileStamp::of(open.handle()), stamp);
    EXPECT_FALSE(FileStamp::of(doc));
    EXPECT_FALSE(FileStamp::of(symbolic));
    EXPECT_FALSE(StampedPath::of(doc));
    EXPECT_FALSE(FileStamp::of(QString()));
    EXPECT_FALSE(FileStamp::of(-1));
}
