#pragma once
// The recent-documents list behind File > Open Recent (the platform keeps
// it on other systems): absolute paths, newest first, at most ten.
#include <QDateTime>
#include <QStringList>

#include <optional>

namespace davu::RecentDocuments {

inline constexpr int maximumCount = 10;

// Moves path to the top of the list and notes the time it was opened.
void noteNewRecentDocument(const QString& path);
QStringList recentDocuments();
// When a listed path was last opened; none for a path not listed or from
// before the times were kept.
std::optional<QDateTime> openedDate(const QString& path);
void clearRecentDocuments();

} // namespace davu::RecentDocuments
