/*
 * Keeps the recent list as one string array in the shared settings; nothing is cached here, so
 * each call works from the stored state.
 */
#include "app/RecentDocuments.h"

#include "platform/core/Paths.h"
#include "platform/core/Settings.h"

#include <QFileInfo>

namespace davu::RecentDocuments {
namespace {
const QString key = QStringLiteral("RecentDocumentPaths");
} // namespace

void noteNewRecentDocument(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = recentDocuments();
    // Removing first keeps a path listed once: noting C in A, B, C gives C, A, B.
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > maximumCount)
        list.removeLast();
    Settings::shared().setStringArray(key, list);
}

QStringList recentDocuments()
{
    return Settings::shared().stringArray(key).value_or(QStringList());
}

void clearRecentDocuments() { Settings::shared().remove(key); }

} // namespace davu::RecentDocuments
