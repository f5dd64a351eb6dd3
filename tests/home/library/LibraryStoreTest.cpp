// The library's stored folders, copy names, name checks, trash and new
// blank documents.
#include "home/library/LibraryFiles.h"
#include "home/library/LibraryFolders.h"
#include "doctools/BlankDocument.h"

#include "platform/core/Settings.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "home/HomeTestSupport.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "strings/QStringPrinter.h"

using namespace davu;
using namespace davu::test;

namespace {

// Exercises the file operations, the stored folder list and the creation of blank documents
// against a real temporary directory and the shared settings. Tests set up files or settings
// values, call the operation, then look at the disk or read the list back. Several steps build on
// the state left by the step before, so their order within a test matters.
class LibraryStoreTest : public ::testing::Test {
protected:
    TempEnvironment env;
    QString makeFolder(const QString& name)
    {
        const QString path = QDir(env.root()).filePath(name);
        QDir().mkpath(path);
        return path;
    }
};

TEST_F(LibraryStoreTest, DuplicatesTakeTheFirstFreeCopyName)
{
    const QString root = makeFolder(QStringLiteral("dup"));
    const QString report = writeFile(QDir(root).filePath("Report.pdf"), "report");
    const QString archive = writeFile(QDir(root).filePath("archive.tar.gz"));
    const QString photos = makeFolder(QStringLiteral("dup/Photos"));
    writeFile(QDir(photos).filePath("a.jpg"), "jpeg");

    QStringList made;
    // Each copy must be made before the next name is asked for, because the free name depends on
    // what is already on disk. The first is "copy" without a number, and counting starts at 2.
    for (int i = 0; i < 3; ++i) {
        const QString target = LibraryFiles::duplicateDestination(report);
        ASSERT_TRUE(LibraryFiles::copyItem(report, target).ok());
        made.append(QFileInfo(target).fileName());
    }
    EXPECT_EQ(made, (QStringList{"Report copy.pdf", "Report copy 2.pdf", "Report copy 3.pdf"}));
    // The suffix goes before the last extension only, so archive.tar.gz becomes "archive.tar
    // copy.gz".
    EXPECT_EQ(QFileInfo(LibraryFiles::duplicateDestination(archive)).fileName(), QStringLiteral("archive.tar copy.gz"));

    const QString photosCopy = LibraryFiles::duplicateDestination(photos);
    EXPECT_EQ(QFileInfo(photosCopy).fileName(), QStringLiteral("Photos copy"));
    ASSERT_TRUE(LibraryFiles::copyItem(photos, photosCopy).ok());
    // Copying a folder takes its contents along.
    EXPECT_TRUE(QFileInfo::exists(QDir(photosCopy).filePath("a.jpg")));
    // A copy never replaces what is there.
    EXPECT_FALSE(LibraryFiles::copyItem(report, QDir(root).filePath("Report copy.pdf")).ok());
}

TEST_F(LibraryStoreTest, TypedNamesStayInsideTheirFolder)
{
    // Spaces around a name do not make it unacceptable, but a name of spaces alone is refused like
    // an empty one. The dot names and anything with a slash are refused because they would point
    // to another place than a new item in the folder.
    const std::pair<const char*, bool> cases[] = {
        {"Reports", true}, {"  b.pdf ", true}, {"", false},   {"   ", false},
        {".", false},      {"..", false},      {"a/b", false}, {"../outside", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(LibraryFiles::isAcceptableItemName(QString::fromLatin1(name)), ok) << name;
    // The zero character is joined in as a QChar because a plain C string would end there, and the
    // check would see only "a".
    EXPECT_FALSE(LibraryFiles::isAcceptableItemName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}

TEST_F(LibraryStoreTest, MoveToTrashUsesTheDesktopTrash)
{
    const QString file = writeFile(QDir(makeFolder("t")).filePath("old.pdf"));
    ASSERT_TRUE(LibraryFiles::moveToTrash(file).ok());
    EXPECT_FALSE(QFileInfo::exists(file));
    bool found = false;
    // The walk includes hidden entries, since the trash may lie below a hidden directory. Matching
    // only the start of the file name leaves room for a suffix added by the trash.
    for (QDirIterator it(env.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (path.contains(QStringLiteral("Trash/files/old")))
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(LibraryStoreTest, RemovingAFolderNeverFollowsLinksOutOfIt)
{
    const QString outside = writeFile(QDir(makeFolder("outside")).filePath("keep.pdf"));
    const QString victim = makeFolder(QStringLiteral("victim"));
    // The link points to the directory holding keep.pdf, not to the file. A recursive removal that
    // entered the link would delete keep.pdf, whereas removing the link itself leaves it alone.
    ASSERT_TRUE(QFile::link(QFileInfo(outside).absolutePath(), QDir(victim).filePath("link")));
    ASSERT_TRUE(LibraryFiles::removeFileItem(victim).ok());
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo::exists(outside));
    // Removing something that is already gone reports a failure.
    EXPECT_FALSE(LibraryFiles::removeFileItem(victim).ok());
}

TEST_F(LibraryStoreTest, AddedFoldersAreKeptOnceInOrderAndSurviveABadMember)
{
    const QString a = makeFolder(QStringLiteral("a"));
    const QString b = makeFolder(QStringLiteral("b"));
    const QString upper = makeFolder(QStringLiteral("B"));
    LibraryFolders::addLibraryFolder(a);
    LibraryFolders::addLibraryFolder(b);
    LibraryFolders::addLibraryFolder(a + QStringLiteral("/./")); // the same folder again moves to the end
    LibraryFolders::addLibraryFolder(upper);                      // another folder: case counts
    // After a and b, adding "a/./" cleans to the path of a and gives b, a. The folder B then joins
    // as a third entry because it differs from b in case.
    EXPECT_EQ(LibraryFolders::libraryFolderURLs(), (QStringList{b, a, upper}));

    // One member that is not a path does not erase the others.
    Settings::shared().setValue(QString::fromLatin1(LibraryFolders::listKey),
                                QVariantList{b, qint64(42), a});
    // Reading skips the number 42 and keeps the paths around it in their order. The following add
    // then works on that cleaned list and appends B.
    EXPECT_EQ(LibraryFolders::storedFolders(), (QStringList{b, a}));
    LibraryFolders::addLibraryFolder(upper);
    EXPECT_EQ(LibraryFolders::libraryFolderURLs(), (QStringList{b, a, upper}));

    // A folder that is gone is not listed but stays stored.
    QDir(b).removeRecursively();
    EXPECT_EQ(LibraryFolders::libraryFolderURLs(), (QStringList{a, upper}));
    // The stored list still counts b, a and B, while the listed one filters out b because its
    // directory no longer exists.
    EXPECT_EQ(LibraryFolders::storedFolders().size(), 3);
    LibraryFolders::removeLibraryFolder(a);
    EXPECT_EQ(LibraryFolders::libraryFolderURLs(), QStringList{upper});
    EXPECT_TRUE(QFileInfo(a).isDir()); // removal touches nothing on disk
}

TEST_F(LibraryStoreTest, TheOldLibraryRootMovesIntoTheListOnce)
{
    const QString root = makeFolder(QStringLiteral("root"));
    const QString oldKey = QString::fromLatin1(LibraryFolders::oldRootKey);
    Settings::shared().setString(oldKey, root);
    // Reading the list is what triggers the move: the old root becomes an entry and its key is
    // removed, so a later read finds nothing left to move.
    EXPECT_EQ(LibraryFolders::libraryFolderURLs(), QStringList{root});
    EXPECT_FALSE(Settings::shared().contains(oldKey));

    // An old root that does not exist is not listed, yet its key is removed all the same.
    Settings::shared().setString(oldKey, QDir(env.root()).filePath("gone"));
    EXPECT_EQ(LibraryFolders::libraryFolderURLs(), QStringList{root});
    EXPECT_FALSE(Settings::shared().contains(oldKey));
}

TEST_F(LibraryStoreTest, BlankDocumentsTakeTheFirstFreeNameAndTheDefaultSize)
{
    const QString folder = env.documents();
    // The plain name is taken by a file and number 1 by a folder, so the first free name is number
    // 2. Unlike the copy names, this numbering starts at 1.
    writeFile(QDir(folder).filePath("New Document.pdf"), "keep me");
    QDir(folder).mkdir(QStringLiteral("New Document 1.pdf")); // a folder takes the name too

    Settings::shared().setString(QStringLiteral("PDFDefaultPageSize"), QStringLiteral("Letter"));
    const auto path = BlankDocument::createBlankPDF(folder, QStringLiteral("New Document"));
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).fileName(), QStringLiteral("New Document 2.pdf"));
    QFile kept(QDir(folder).filePath("New Document.pdf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The existing file must keep its bytes, which shows that creation did not write over it.
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));

    auto document = PdfDocument::openFile(*path);
    ASSERT_TRUE(document.ok());
    ASSERT_EQ(document.value().pageCount(), 1);
    const QRectF box = document.value().page(0).mediaBox();
    // Letter is 8.5 by 11 inches, which at 72 points per inch is 612 by 792.
    EXPECT_NEAR(box.width(), 612, 0.5);
    EXPECT_NEAR(box.height(), 792, 0.5);

    // Only the exact spelling "Letter" selects that size. Lower-case "letter" and the unsupported
    // "Legal" both give the A4 size of 595 by 842 points.
    for (const char* other : {"A4", "letter", "Legal"}) {
        Settings::shared().setString(QStringLiteral("PDFDefaultPageSize"), QString::fromLatin1(other));
        EXPECT_EQ(BlankDocument::defaultPageSize(), QSizeF(595, 842)) << other;
    }
}

} // namespace
