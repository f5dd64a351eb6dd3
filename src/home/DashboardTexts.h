#pragma once
// The dashboard's texts and lists that do not need its views: the greeting,
// the recent-documents rows' date and size, the walk over Documents and the
// name search.
#include <QDateTime>
#include <QStringList>

#include <optional>

namespace davu::DashboardTexts {

inline constexpr int recentRowLimit = 6;
inline constexpr int searchRowLimit = 25;
// The walk over Documents stops once it has collected more than this many.
inline constexpr int documentsWalkCap = 300;

QString dashboardGreeting(int hour);
// Every PDF under folder, subfolders included, hidden items and linked
// folders skipped, at most documentsWalkCap + 1.
QStringList documentsFolderPDFs(const QString& folder);
// The paths whose file names contain the folded query, each path once.
QStringList filterDocumentsByName(const QStringList& paths, const QString& query);
// "Today, 09:05", "Yesterday, 18:30", "03/02/2024"; an em dash when unreadable.
QString recentDateText(const QString& path, const QDateTime& now = QDateTime::currentDateTime());
// The same for the time a document was opened; an em dash when unknown.
QString openedDateText(const std::optional<QDateTime>& opened, const QDateTime& now = QDateTime::currentDateTime());
QString recentSizeText(const QString& path);

// The rows the list shows for a query: the recent documents that exist (at
// most recentRowLimit) for a blank query, else the matches among the recent
// documents and the Documents folder's PDFs (at most searchRowLimit).
QStringList recentRows(const QStringList& recentPaths, const QString& query, const QString& documentsFolder);

} // namespace davu::DashboardTexts
