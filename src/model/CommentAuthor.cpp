/*
 * Keeps the comment author's name and, apart from it, a flag that the name prompt was answered,
 * both in the shared settings, and builds the byline. setName raises the flag even for an empty
 * name, so a missing name alone doesn't tell a skipped prompt from one not yet answered; wasAsked
 * does.
 */
#include "model/CommentAuthor.h"

#include "platform/core/RelativeDateTime.h"
#include "platform/core/Settings.h"
#include "strings/Strings.h"

namespace davu::CommentAuthor {

std::optional<QString> currentName()
{
    const auto stored = Settings::shared().string(QString::fromLatin1(nameKey));
    if (!stored)
        return std::nullopt;
    // Trimmed on reading as well, so a stored value of blanks alone counts as no name.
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

QString bylineText(const std::optional<QString>& author, const QDateTime& date, const QDateTime& reference)
{
    const QString relative = RelativeDateTime::text(date, reference, Strings::interfaceLanguage());
    if (author && !author->isEmpty())
        return *author + QStringLiteral(" \u00B7 ") + relative;
    return relative;
}

} // namespace davu::CommentAuthor
