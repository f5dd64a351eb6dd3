// What a save's record proves about the file at its place: only a birth
// time, an inode generation or the written contents tell the save's file
// from a later one; the device and inode alone never do (ext2 with 128-byte
// inodes keeps no birth times and hands a freed inode to the next file).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/FileIdentity.h"

using namespace davu;

TEST(FileIdentity, ARecordProvesOnlyWhatTellsTwoFilesApart)
{
    // Lines as records hold them: device, inode, birth time, generation,
    // size and digest of the last bytes ("-": not known).
    struct Case {
        const char* name;
        const char* recorded;
        const char* found;
        bool proves;
    };
    const Case cases[] = {
        {"the same birth time", "8:1 12 100.5 - - -", "8:1 12 100.5 - - -", true},
        {"a later file given the inode", "8:1 12 100.5 - - -", "8:1 12 200.7 - - -", false},
        {"another inode", "8:1 12 100.5 - - -", "8:1 13 100.5 - - -", false},
        {"another device", "8:1 12 100.5 - - -", "8:2 12 100.5 - - -", false},
        {"no birth times: the inode alone", "8:1 12 - - - -", "8:1 12 - - - -", false},
        {"no birth times: the same generation", "8:1 12 - 7 - -", "8:1 12 - 7 - -", true},
        {"no birth times: the inode taken again", "8:1 12 - 7 - -", "8:1 12 - 8 - -", false},
        {"nothing but the contents, the same", "8:1 12 - - 5 ab12", "8:1 12 - - 5 ab12", true},
        {"nothing but the contents, others", "8:1 12 - - 5 ab12", "8:1 12 - - 5 ab13", false},
        {"nothing but the contents, another size", "8:1 12 - - 5 ab12", "8:1 12 - - 6 ab12", false},
        {"contents that could not be read", "8:1 12 - - 5 ab12", "8:1 12 - - - -", false},
        {"the same birth time, changed since", "8:1 12 100.5 - 5 ab12", "8:1 12 100.5 - 5 ff00", false},
        {"an older record with a birth time", "8:1 12 100.5", "8:1 12 100.5 3 - -", true},
        {"an older record without one", "8:1 12 -", "8:1 12 - 3 - -", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FileIdentity> recorded = FileIdentity::parse(c.recorded);
        const std::optional<FileIdentity> found = FileIdentity::parse(c.found);
        ASSERT_TRUE(recorded && found);
        EXPECT_EQ(recorded->proves(*found), c.proves);
    }
    for (const char* unreadable : {"", "8:1", "8 12 -", "8:x 12 -", "8:1 twelve -"})
        EXPECT_FALSE(FileIdentity::parse(unreadable)) << unreadable;
}

// On a real file: what is read of it names it, also as text, and no file
// made later under its name passes for it, nor the file itself once changed.
TEST(FileIdentity, AFileIsToldFromTheOneThatTakesItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral(".Report.pdf.davu-save-AbC123")));
    const auto make = [&path](const QByteArray& bytes) {
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        return fd;
    };
    int fd = make("%PDF-1.7 ours");
    const std::optional<FileIdentity> made = FileIdentity::of(fd, FileIdentity::Contents::left);
    const std::optional<FileIdentity> written = FileIdentity::of(fd, FileIdentity::Contents::read);
    ASSERT_TRUE(made && written);
    ASSERT_TRUE(written->size);
    EXPECT_EQ(*written->size, 13);
    for (const FileIdentity& recorded : {*made, *written}) {
        const std::optional<FileIdentity> reread = FileIdentity::parse(recorded.text());
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->text(), recorded.text());
        const bool fileSystemTells = !recorded.born.isEmpty() || recorded.generation || recorded.size;
        EXPECT_EQ(reread->proves(*FileIdentity::of(fd, FileIdentity::Contents::read)), fileSystemTells);
    }
    ASSERT_EQ(::write(fd, "!", 1), 1);
    EXPECT_FALSE(written->proves(*FileIdentity::of(fd, FileIdentity::Contents::read))) << "changed since";
    ::close(fd);

    // The name taken by a new file, which a file system may give the same inode.
    ASSERT_EQ(::unlink(path.constData()), 0);
    fd = make("%PDF-1.7 ours");
    const std::optional<FileIdentity> later = FileIdentity::of(fd, FileIdentity::Contents::read);
    ::close(fd);
    ASSERT_TRUE(later);
    EXPECT_FALSE(made->proves(*later));
}
