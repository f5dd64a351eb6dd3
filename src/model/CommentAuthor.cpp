#include "model/CommentAuthor.h"

#include "platform/core/Settings.h"

#include <cmath>

namespace davu::CommentAuthor {

std::optional<QString> currentName()
{
    const auto stored = Settings::shared().string(QString::fromLatin1(nameKey));
    if (!stored)
        return std::nullopt;
    const QString trimmed = stored->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

void setName(const std::optional<QString>& name)
{
    const QString trimmed = name ? name->trimmed() : QString();
    if (!trimmed.isEmpty())
        Settings::shared().setString(QString::fromLatin1(nameKey), trimmed);
    else
        Settings::shared().remove(QString::fromLatin1(nameKey));
    markAsked();
}

bool wasAsked()
{
    return Settings::shared().boolean(QString::fromLatin1(askedKey)).value_or(false);
}

void markAsked()
{
    Settings::shared().setBoolean(QString::fromLatin1(askedKey), true);
}

QString relativeTimeText(const QDateTime& date, const QDateTime& reference)
{
    const qint64 seconds = date.secsTo(reference);
    const bool past = seconds >= 0;
    const qint64 s = std::llabs(seconds);
    struct Unit {
        qint64 seconds;
        const char* one;
        const char* many;
    };
    static constexpr Unit units[] = {{31536000, "year", "years"}, {2592000, "month", "months"},
                                     {604800, "week", "weeks"},   {86400, "day", "days"},
                                     {3600, "hour", "hours"},     {60, "minute", "minutes"},
                                     {1, "second", "seconds"}};
    for (const Unit& u : units) {
        if (s >= u.seconds || u.seconds == 1) {
            const qint64 n = s / u.seconds;
            const QString amount = QString::number(n) + u' ' + QString::fromLatin1(n == 1 ? u.one : u.many);
            return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
        }
    }
    return {};
}

QString bylineText(const std::optional<QString>& author, const QDateTime& date, const QDateTime& reference)
{
    const QString relative = relativeTimeText(date, reference);
    if (author && !author->isEmpty())
        return *author + QStringLiteral(" \u00B7 ") + relative;
    return relative;
}

} // namespace davu::CommentAuthor
