// What the library lists, in which order, and how the search filters it.
#include "home/library/LibraryListing.h"

#include "strings/Strings.h"

#include "home/HomeTestSupport.h"
#include "support/TempEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

#include "strings/QStringPrinter.h"

using namespace davu;
using namespace davu::test;

namespace {

// Builds small folder trees in a temporary root and checks what the listing code makes of them:
// the order of entries, the split into sections, the search and the messages for empty results.
// Tests create files first, then call the listing directly or fill an Inputs value and compute
// sections from it. Entries are reduced to display names here, so that one comparison covers both
// content and order.
QStringList names(const std::vector<BrowserEntry>& entries)
{
    QStringList out;
    for (const BrowserEntry& e : entries)
        out.append(e.displayName());
    return out;
}

class LibraryListingTest : public ::testing::Test {
protected:
    TempEnvironment env;
    // Creates the folder below the temporary root, parents included, and returns its full path. A
    // folder that already exists is accepted as it is.
    QString folder(const QString& name)
    {
        const QString path = QDir(env.root()).filePath(name);
        QDir().mkpath(path);
        return path;
    }
};

TEST_F(LibraryListingTest, FolderListsVisibleChildrenFoldersFirstInNameOrder)
{
    const QString root = folder(QStringLiteral("lib"));
    // Inbox and the two annotation folders are left out of the listing, and so is .DS_Store. The
    // file Inbox.pdf below stays, so the rule must not catch names that merely begin like a hidden
    // folder.
    for (const char* sub : {"PDFAnnotations", "Inbox", "Work", "PDFAnnotationAudio"})
        QDir(root).mkdir(QString::fromLatin1(sub));
    for (const char* file : {"b.pdf", "a10.pdf", "a2.pdf", ".DS_Store", "notes.txt", "Inbox.pdf"})
        writeFile(QDir(root).filePath(QString::fromLatin1(file)));
    // Numbers inside names compare by value, which puts a2 before a10, and case is ignored, which
    // puts Inbox.pdf between b.pdf and notes.txt.
    EXPECT_EQ(names(LibraryListing::listFolder(root)),
              (QStringList{"Work", "a2.pdf", "a10.pdf", "b.pdf", "Inbox.pdf", "notes.txt"}));
}

TEST_F(LibraryListingTest, SortKeysOrderEntriesStablyWithFoldersFirst)
{
    const QString root = folder(QStringLiteral("sort"));
    const QDateTime base(QDate(2024, 2, 3), QTime(10, 0));
    // Sizes and dates are chosen so that each key gives a different order of the three files.
    const QString a = writeFile(QDir(root).filePath("a.pdf"), QByteArray(300, 'a'));
    const QString b = writeFile(QDir(root).filePath("b.pdf"), QByteArray(100, 'b'));
    const QString c = writeFile(QDir(root).filePath("c.pdf"), QByteArray(200, 'c'));
    setModified(a, base);
    setModified(b, base.addDays(2));
    setModified(c, base); // same date as a: keeps name order
    QDir(root).mkdir(QStringLiteral("z-folder"));
    struct Case {
        LibrarySortKey key;
        QStringList expected;
    };
    // Modified puts the newest first: b is two days later, then a and c tie. Size puts the largest
    // first: 300, 200, 100 bytes. The folder leads under each key.
    const Case cases[] = {
        {LibrarySortKey::name, {"z-folder", "a.pdf", "b.pdf", "c.pdf"}},
        {LibrarySortKey::modified, {"z-folder", "b.pdf", "a.pdf", "c.pdf"}},
        {LibrarySortKey::size, {"z-folder", "a.pdf", "c.pdf", "b.pdf"}},
    };
    for (const Case& test : cases) {
        // Sorting works in place, so each case lists the folder afresh. Otherwise the tie between
        // a and c would start from the order left by the previous key.
        auto entries = LibraryListing::listFolder(root);
        LibraryListing::sortEntries(entries, test.key);
        EXPECT_EQ(names(entries), test.expected) << int(test.key);
    }
}

TEST_F(LibraryListingTest, EntriesWithoutADateSortLast)
{
    // The entry for the file that does not exist is put first, so only the sort can move it to the
    // end.
    std::vector<BrowserEntry> entries{{QStringLiteral("/nowhere/gone.pdf"), false, std::nullopt},
                                      {writeFile(QDir(folder("d")).filePath("here.pdf")), false, std::nullopt}};
    LibraryListing::sortEntries(entries, LibrarySortKey::modified);
    EXPECT_EQ(names(entries), (QStringList{"here.pdf", "gone.pdf"}));
}

TEST_F(LibraryListingTest, SearchFoldsCaseAccentsAndTheVietnameseD)
{
    struct Case {
        const char* query;
        const char* name;
        bool matches;
    };
    // Surrounding spaces and tabs are dropped from the query. Folding applies to both sides: "do
    // an" finds "Đồ án.pdf", and "đơn" finds "Don hang.pdf". A query of spaces alone matches every
    // name.
    const Case cases[] = {
        {"  cafe\t", "Café.pdf", true},  {"cafe", "CAFE notes.txt", true}, {"do an", "Đồ án.pdf", true},
        {"đơn", "Don hang.pdf", true},   {"xyz", "Café.pdf", false},       {"   ", "anything.pdf", true},
    };
    for (const Case& test : cases) {
        const BrowserEntry entry{QStringLiteral("/x/") + QString::fromUtf8(test.name), false, std::nullopt};
        // The query is normalised before it reaches entryMatches, while the entry goes in with its
        // name as it stands.
        EXPECT_EQ(LibraryListing::entryMatches(entry, LibraryListing::normalisedQuery(QString::fromUtf8(test.query))),
                  test.matches)
            << test.query << " / " << test.name;
    }
}

TEST_F(LibraryListingTest, FolderSectionsAndEmptyMessages)
{
    const QString onlyFolders = folder(QStringLiteral("onlyFolders"));
    QDir(onlyFolders).mkdir(QStringLiteral("one"));
    QDir(onlyFolders).mkdir(QStringLiteral("two"));
    const QString onlyFiles = folder(QStringLiteral("onlyFiles"));
    writeFile(QDir(onlyFiles).filePath("report.pdf"));

    LibraryListing::Inputs inputs;
    inputs.trail = {onlyFolders};
    auto listing = LibraryListing::computeSections(inputs);
    // A folder holding only subfolders still gets a documents section, with a count of 0. The size
    // is asserted because the next lines index into the sections.
    ASSERT_EQ(listing.sections.size(), 2u);
    EXPECT_EQ(listing.sections[0].entries.size(), 2u);
    EXPECT_EQ(listing.sections[1].title, Strings::fbDocuments() + QStringLiteral(" · 0"));
    EXPECT_FALSE(listing.isEmpty());

    // A search without hits removes both sections, and the message speaks of no results instead of
    // an empty folder.
    inputs.searchText = QStringLiteral("nothing-matches");
    listing = LibraryListing::computeSections(inputs);
    EXPECT_TRUE(listing.sections.empty());
    EXPECT_EQ(listing.emptyMessage, Strings::pickerNoResults());

    // Starting from fresh inputs also clears the search text, which would otherwise filter out
    // report.pdf.
    inputs = {};
    inputs.trail = {onlyFiles};
    listing = LibraryListing::computeSections(inputs);
    ASSERT_EQ(listing.sections.size(), 1u);
    EXPECT_EQ(listing.sections[0].style, BrowserSection::Style::documents);
    EXPECT_EQ(listing.sections[0].title, Strings::fbDocuments() + QStringLiteral(" · 1"));

    // A path that does not exist gives the same result as an empty folder, not an error of its
    // own.
    inputs.trail = {QDir(env.root()).filePath("missing")};
    listing = LibraryListing::computeSections(inputs);
    EXPECT_TRUE(listing.isEmpty());
    EXPECT_EQ(listing.emptyMessage, Strings::fbEmptyFolder());
}

TEST_F(LibraryListingTest, HomeShowsDocumentsFoldersAndAtMostTwelveExistingRecents)
{
    const QString docs = env.documents();
    const QString added = folder(QStringLiteral("added"));
    QStringList recents;
    for (int i = 0; i < 14; ++i)
        recents.append(writeFile(QDir(docs).filePath(QStringLiteral("r%1.pdf").arg(i))));
    // The deleted file sits second, inside the first twelve. If it used up a place, the list would
    // end at r10.pdf; ending at r11.pdf shows that files are checked for existence before the
    // limit applies.
    recents.insert(1, QDir(docs).filePath("deleted.pdf"));

    LibraryListing::Inputs inputs;
    inputs.documentsFolder = docs;
    inputs.libraryFolders = {added};
    inputs.recentPaths = recents;
    inputs.sortKey = LibrarySortKey::name;
    auto listing = LibraryListing::computeSections(inputs);
    ASSERT_EQ(listing.sections.size(), 2u);
    // The documents folder appears under its display title, sorted by name among the added
    // folders.
    EXPECT_EQ(names(listing.sections[0].entries), (QStringList{"added", Strings::fmMyFiles()}));
    const auto& recent = listing.sections[1].entries;
    ASSERT_EQ(recent.size(), 12u);
    EXPECT_EQ(recent.front().displayName(), QStringLiteral("r0.pdf"));
    EXPECT_EQ(recent.back().displayName(), QStringLiteral("r11.pdf")); // recency order, not name order

    // Without recent files their section is dropped and only the folders remain.
    inputs.recentPaths.clear();
    listing = LibraryListing::computeSections(inputs);
    EXPECT_EQ(listing.sections.size(), 1u);

    inputs.recentPaths = recents;
    // r12.pdf and r13.pdf match the text too, but they lie beyond the twelve recents. The limit
    // therefore comes before the search, and the folder section goes because neither folder
    // matches.
    inputs.searchText = QStringLiteral("r1");
    listing = LibraryListing::computeSections(inputs);
    ASSERT_EQ(listing.sections.size(), 1u);
    EXPECT_EQ(names(listing.sections[0].entries), (QStringList{"r1.pdf", "r10.pdf", "r11.pdf"}));
}

} // namespace
