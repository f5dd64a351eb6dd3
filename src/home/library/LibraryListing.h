#pragma once
// What the library browser lists, in which order and under which titles:
// the library home (Documents and the added folders, then the recently
// edited documents) or one folder, filtered by a folded search text.
#include "home/library/BrowserEntry.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

namespace davu {

enum class LibrarySortKey { name = 0, modified = 1, size = 2 };

namespace LibraryListing {

// Folders never listed: our own stores and the system's.
const QSet<QString>& hiddenFolderNames();
inline constexpr int homeRecentLimit = 12;

// The folder's visible children (not recursive), folders first, then by name.
std::vector<BrowserEntry> listFolder(const QString& folder);
// The recent documents whose files exist, at most limit, in recency order.
std::vector<BrowserEntry> recentEntries(const QStringList& recentPaths, int limit);
// The library home's candidate sections.
std::vector<BrowserSection> homeSections(const QString& documentsFolder, const QStringList& libraryFolders,
                                         const QStringList& recentPaths);

// What the order compares, read once per entry before sorting so the order
// stays consistent while files change underneath.
struct SortFacts {
    QDateTime modified; // invalid: the distant past
    qint64 size = 0;
};
SortFacts sortFactsOf(const BrowserEntry& entry);
bool entryPrecedes(const BrowserEntry& a, const SortFacts& aFacts, const BrowserEntry& b, const SortFacts& bFacts,
                   LibrarySortKey key);
// Stable: entries neither of which precedes the other keep their order.
void sortEntries(std::vector<BrowserEntry>& entries, LibrarySortKey key);
// Folder-browser name order: case-insensitive, digit runs by value.
int compareNames(const QString& a, const QString& b);

// The search text in the form names are compared in: spaces and tabs trimmed,
// case and accents folded, đ/Đ read as d.
QString normalisedQuery(const QString& text);
bool entryMatches(const BrowserEntry& entry, const QString& normalisedQuery);

struct Inputs {
    QStringList trail; // empty: the library home
    LibrarySortKey sortKey = LibrarySortKey::modified;
    QString searchText;
    QString documentsFolder;
    QStringList libraryFolders;
    QStringList recentPaths;
};
struct Listing {
    std::vector<BrowserSection> sections;
    QString emptyMessage; // shown when no section has an entry
    bool isEmpty() const;
};
Listing computeSections(const Inputs& inputs);

} // namespace LibraryListing
} // namespace davu
