#pragma once
// The recent-documents list behind File > Open Recent (the platform keeps
// it on other systems): absolute paths, newest first, at most ten.
#include <QStringList>

namespace davu::RecentDocuments {

inline constexpr int maximumCount = 10;

// Moves path to the top of the list.
void noteNewRecentDocument(const QString& path);
QStringList recentDocuments();
void clearRecentDocuments();

} // namespace davu::RecentDocuments
