/*
 * Keeps the recent list and the opening times under two settings keys that are written together.
 * noteNewRecentDocument rebuilds both from what is stored, and the readers return empty results
 * when nothing is there.
 */
#include "platform/core/RecentDocuments.h"

#include "platform/core/Paths.h"
#include "platform/core/Settings.h"

#include <QFileInfo>

namespace davu::RecentDocuments {
namespace {
const QString key = QStringLiteral("RecentDocumentPaths");
// Path → the UTC time it was last opened (ISO 8601), for the listed paths.
const QString timesKey = QStringLiteral("RecentDocumentOpenedTimes");
} // namespace

void noteNewRecentDocument(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = recentDocuments();
    // Removing the path before prepending it keeps a reopened document from being listed twice.
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > maximumCount)
        list.removeLast();
    Settings::shared().setStringArray(key, list);
    QMap<QString, QByteArray> times = Settings::shared().dataDictionary(timesKey).value_or(QMap<QString, QByteArray>());
    times.insert(absolute, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8());
    // Drops the times of paths that just fell off the list, so the map cannot outgrow it.
    for (auto it = times.begin(); it != times.end();)
        it = list.contains(it.key()) ? std::next(it) : times.erase(it);
    Settings::shared().setDataDictionary(timesKey, times);
}

std::optional<QDateTime> openedDate(const QString& path)
{
    const auto times = Settings::shared().dataDictionary(timesKey);
    // Times are stored under absolute paths, so a relative path finds none.
    if (!times || !times->contains(path))
        return std::nullopt;
    const QDateTime when = QDateTime::fromString(QString::fromUtf8(times->value(path)), Qt::ISODateWithMs);
    if (!when.isValid())
        return std::nullopt;
    return when.toLocalTime();
}

QStringList recentDocuments()
{
    return Settings::shared().stringArray(key).value_or(QStringList());
}

void clearRecentDocuments()
{
    Settings::shared().remove(key);
    Settings::shared().remove(timesKey);
}

} // namespace davu::RecentDocuments
