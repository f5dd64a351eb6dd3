/*
 * Supplies the strings and path lists the dashboard shows, as free functions that keep no state
 * between calls. recentRows() ties the list functions together: it drops missing files, walks the
 * Documents folder only for a query that is not blank, then applies the name filter and a row
 * limit. recentDateText() and recentSizeText() read the file's metadata on each call and fall back
 * to an em dash, while the current time comes in as an argument and decides what counts as today.
 */
#include "home/DashboardTexts.h"

#include "strings/ByteCountText.h"
#include "strings/SearchFolding.h"
#include "strings/Strings.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

namespace davu::DashboardTexts {

QString dashboardGreeting(int hour)
{
    if (hour >= 5 && hour <= 10)
        return Strings::dashGreetMorning();
    if (hour >= 11 && hour <= 13)
        return Strings::dashGreetNoon();
    if (hour >= 14 && hour <= 17)
        return Strings::dashGreetAfternoon();
    // Takes the hours the ranges above leave, 18 to 23 and 0 to 4, so 3 in the morning still gets
    // the evening text.
    return Strings::dashGreetEvening();
}

QStringList documentsFolderPDFs(const QString& folder)
{
    QStringList pdfs;
    if (folder.isEmpty())
        return pdfs;
    // Linked folders are not followed, so a link back up the tree cannot loop.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().suffix().toLower() != QLatin1String("pdf"))
            continue;
        pdfs.append(path);
        if (pdfs.size() > documentsWalkCap)
            break;
    }
    return pdfs;
}

QStringList filterDocumentsByName(const QStringList& paths, const QString& query)
{
    const QString needle = foldForSearch(query.trimmed());
    if (needle.isEmpty())
        return paths;
    QStringList matches;
    QSet<QString> seen;
    for (const QString& path : paths) {
        if (seen.contains(path) || !foldForSearch(QFileInfo(path).fileName()).contains(needle))
            continue;
        // Only matches are remembered, so a repeated path keeps the place of its first match.
        seen.insert(path);
        matches.append(path);
    }
    return matches;
}

QString recentDateText(const QString& path, const QDateTime& now)
{
    const QFileInfo info(path);
    return openedDateText(info.exists() ? std::optional<QDateTime>(info.lastModified()) : std::nullopt, now);
}

QString openedDateText(const std::optional<QDateTime>& when, const QDateTime& now)
{
    if (!when || !when->isValid())
        return QString(QChar(0x2014));
    // Calendar days are compared, not elapsed hours: a time of 23:50 is already yesterday at
    // 00:10.
    const QDate day = when->date();
    // The catalog formats quote their literal words as date formats do.
    if (day == now.date())
        return QLocale().toString(*when, Strings::dashTodayFormat());
    if (day == now.date().addDays(-1))
        return QLocale().toString(*when, Strings::dashYesterdayFormat());
    return QLocale().toString(*when, QStringLiteral("dd/MM/yyyy"));
}

QString recentSizeText(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QString(QChar(0x2014));
    return byteCountText(info.size());
}

QStringList recentRows(const QStringList& recentPaths, const QString& query, const QString& documentsFolder)
{
    const auto existing = [](const QStringList& paths) {
        QStringList kept;
        for (const QString& path : paths) {
            if (QFileInfo::exists(path))
                kept.append(path);
        }
        return kept;
    };
    const QString trimmed = query.trimmed();
    // Missing files go before the cut, so eight recents with two deleted still fill all six rows.
    if (trimmed.isEmpty())
        return existing(recentPaths).mid(0, recentRowLimit);
    // Recents come first, so the row limit cuts into the folder's PDFs before it reaches them.
    const QStringList candidates = existing(recentPaths + documentsFolderPDFs(documentsFolder));
    return filterDocumentsByName(candidates, trimmed).mid(0, searchRowLimit);
}

} // namespace davu::DashboardTexts
