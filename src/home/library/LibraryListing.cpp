/*
 * Builds the sections the library browser shows. computeSections takes the path: an empty trail
 * gives the home sections, otherwise the last folder of the trail is listed and split into folders
 * and files. Each candidate section is then filtered, sorted, titled and kept or dropped, in that
 * order, because the count in the title and the test for emptiness depend on the filter. The sort
 * reads dates and sizes from disk beforehand, and its comparison touches only those values and the
 * names.
 */
#include "home/library/LibraryListing.h"

#include "strings/SearchFolding.h"
#include "strings/Strings.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace davu::LibraryListing {

namespace {

// The query must already be normalised, since entryMatches folds the entry's name but not the
// query.
void filterAndSort(BrowserSection& section, const QString& query, LibrarySortKey key, bool keepOrder)
{
    if (!query.isEmpty()) {
        std::erase_if(section.entries, [&](const BrowserEntry& e) { return !entryMatches(e, query); });
    }
    if (!keepOrder)
        sortEntries(section.entries, key);
}

} // namespace

const QSet<QString>& hiddenFolderNames()
{
    static const QSet<QString> names{QStringLiteral("PDFAnnotations"), QStringLiteral("PDFAnnotationImages"),
                                     QStringLiteral("PDFAnnotationAudio"), QStringLiteral("PDFAnnotationFiles"),
                                     QStringLiteral("Inbox"), QStringLiteral(".Trash")};
    return names;
}

// Walks both names in step, one run of digits or non-digits at a time, and the first unequal pair
// decides. For "a2" and "a10" the runs "a" tie, then "2" is shorter than "10", so "a2" comes
// first.
int compareNames(const QString& a, const QString& b)
{
    // Runs of digits compare by value ("a2" before "a10"); the rest by the
    // locale's collation without regard to case.
    thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit(), digitB = b[j].isDigit();
        qsizetype endA = i, endB = j;
        while (endA < a.size() && a[endA].isDigit() == digitA)
            ++endA;
        while (endB < b.size() && b[endB].isDigit() == digitB)
            ++endB;
        const QStringView runA = QStringView(a).mid(i, endA - i), runB = QStringView(b).mid(j, endB - j);
        int order = 0;
        if (digitA && digitB) {
            QStringView x = runA, y = runB;
            // One digit is always left, so "000" becomes "0". Names such as "a007" and "a7"
            // therefore tie.
            while (x.size() > 1 && x.front() == QLatin1Char('0'))
                x = x.mid(1);
            while (y.size() > 1 && y.front() == QLatin1Char('0'))
                y = y.mid(1);
            // Without leading zeros the longer number is the larger, and equal lengths compare
            // digit by digit. Nothing is converted to an integer, so long runs cannot overflow.
            order = x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : x.compare(y);
        } else {
            order = collator.compare(runA, runB);
        }
        if (order != 0)
            return order < 0 ? -1 : 1;
        i = endA;
        j = endB;
    }
    // Everything up to here was equal, so the name with text left over comes later: "a" before
    // "a1".
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

std::vector<BrowserEntry> listFolder(const QString& folder)
{
    std::vector<BrowserEntry> entries;
    const QFileInfoList children =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    for (const QFileInfo& child : children) {
        // isDir follows links, so a link to a folder is listed among the folders.
        const bool isDirectory = child.isDir();
        if (isDirectory && hiddenFolderNames().contains(child.fileName()))
            continue;
        entries.push_back({child.absoluteFilePath(), isDirectory, std::nullopt});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const BrowserEntry& a, const BrowserEntry& b) {
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        return compareNames(a.displayName(), b.displayName()) < 0;
    });
    return entries;
}

std::vector<BrowserEntry> recentEntries(const QStringList& recentPaths, int limit)
{
    std::vector<BrowserEntry> entries;
    for (const QString& path : recentPaths) {
        // The limit counts entries kept, not paths tried: with a limit of 2 and the first path
        // missing, the second and third can still fill the list.
        if (int(entries.size()) >= limit)
            break;
        if (QFileInfo(path).isFile())
            entries.push_back({path, false, std::nullopt});
    }
    return entries;
}

std::vector<BrowserSection> homeSections(const QString& documentsFolder, const QStringList& libraryFolders,
                                         const QStringList& recentPaths)
{
    BrowserSection folders{Strings::fbFolders(), {}, BrowserSection::Style::folders};
    // The documents folder is added without a check on disk, so this section has at least one
    // entry before filtering.
    folders.entries.push_back({documentsFolder, true, Strings::fmMyFiles()});
    for (const QString& folder : libraryFolders)
        folders.entries.push_back({folder, true, std::nullopt});
    std::vector<BrowserSection> sections{std::move(folders)};
    auto recents = recentEntries(recentPaths, homeRecentLimit);
    if (!recents.empty())
        sections.push_back({Strings::fbRecentlyEdited(), std::move(recents), BrowserSection::Style::documents});
    return sections;
}

SortFacts sortFactsOf(const BrowserEntry& entry)
{
    const QFileInfo info(entry.url);
    // A missing file gets an invalid date and size 0, which puts it behind dated files when
    // sorting by date.
    if (!info.exists())
        return {};
    return {info.lastModified(), info.size()};
}

// Folders come before files under any key; then names ascend, while dates and sizes descend,
// newest and largest first.
bool entryPrecedes(const BrowserEntry& a, const SortFacts& aFacts, const BrowserEntry& b, const SortFacts& bFacts,
                   LibrarySortKey key)
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    switch (key) {
    case LibrarySortKey::name:
        return compareNames(a.displayName(), b.displayName()) < 0;
    case LibrarySortKey::modified:
        // An undated entry precedes nothing, so two undated ones tie. Answering true both ways
        // would break the strict ordering that std::stable_sort requires.
        if (!aFacts.modified.isValid())
            return false;
        return !bFacts.modified.isValid() || aFacts.modified > bFacts.modified;
    case LibrarySortKey::size:
        return aFacts.size > bFacts.size;
    }
    return false;
}

// Entries are moved out next to their facts, sorted as pairs and moved back into the same slots,
// so the vector keeps its size.
void sortEntries(std::vector<BrowserEntry>& entries, LibrarySortKey key)
{
    struct Keyed {
        BrowserEntry entry;
        SortFacts facts;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (BrowserEntry& entry : entries) {
        // Names need no facts from disk.
        SortFacts facts = key == LibrarySortKey::name ? SortFacts{} : sortFactsOf(entry);
        keyed.push_back({std::move(entry), facts});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [key](const Keyed& a, const Keyed& b) {
        return entryPrecedes(a.entry, a.facts, b.entry, b.facts, key);
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        entries[i] = std::move(keyed[i].entry);
}

// Blanks inside the text stay, and a text of blanks alone becomes empty, which means no filter.
QString normalisedQuery(const QString& text)
{
    qsizetype begin = 0, end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return foldForSearch(text.mid(begin, end - begin));
}

bool entryMatches(const BrowserEntry& entry, const QString& query)
{
    return query.isEmpty() || foldForSearch(entry.displayName()).contains(query);
}

// A section with only a heading counts as empty, so a folder showing "Documents · 0" still reports
// true here.
bool Listing::isEmpty() const
{
    return std::all_of(sections.begin(), sections.end(), [](const BrowserSection& s) { return s.entries.empty(); });
}

Listing computeSections(const Inputs& inputs)
{
    const QString query = normalisedQuery(inputs.searchText);
    const bool home = inputs.trail.isEmpty();
    std::vector<BrowserSection> candidates;
    if (home) {
        candidates = homeSections(inputs.documentsFolder, inputs.libraryFolders, inputs.recentPaths);
    } else {
        BrowserSection folders{Strings::fbFolders(), {}, BrowserSection::Style::folders};
        BrowserSection files{std::nullopt, {}, BrowserSection::Style::documents};
        // listFolder's order carries over into both halves, and the later stable sort falls back
        // on it for ties, such as files of equal size.
        for (BrowserEntry& entry : listFolder(inputs.trail.last()))
            (entry.isDirectory ? folders : files).entries.push_back(std::move(entry));
        if (!folders.entries.empty())
            candidates.push_back(std::move(folders));
        candidates.push_back(std::move(files));
    }

    Listing listing;
    for (BrowserSection& section : candidates) {
        const bool documents = section.style == BrowserSection::Style::documents;
        // The home's Recently Edited keeps the order of the recent documents.
        filterAndSort(section, query, inputs.sortKey, home && documents);
        // The count is taken after filtering: 3 matches among 10 files read "Documents · 3".
        if (!home && documents)
            section.title = Strings::fbDocuments() + QStringLiteral(" · ") + QString::number(section.entries.size());
        // An empty folder still shows its "Documents · 0" heading.
        const bool keepEmpty = !home && documents && query.isEmpty();
        if (!section.entries.empty() || keepEmpty)
            listing.sections.push_back(std::move(section));
    }
    // The message is set even when there are entries; isEmpty tells whether it applies.
    listing.emptyMessage = query.isEmpty() ? Strings::fbEmptyFolder() : Strings::pickerNoResults();
    return listing;
}

} // namespace davu::LibraryListing
