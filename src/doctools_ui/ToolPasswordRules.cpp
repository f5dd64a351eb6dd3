/*
 * Counts a password's characters as grapheme clusters and uses that count, then an exact
 * comparison, to decide whether a new password is refused.
 */
#include "doctools_ui/ToolPasswordRules.h"

#include "strings/Strings.h"

#include <QTextBoundaryFinder>

namespace davu {

int userPerceivedLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // An e followed by a combining accent counts once; empty text counts 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::optional<QString> newToolPasswordError(const QString& password, const QString& confirmation)
{
    if (userPerceivedLength(password) < minimumToolPasswordLength)
        return Strings::toolsErrPwShort();
    if (password != confirmation)
        return Strings::toolsErrPwMismatch();
    return std::nullopt;
}

} // namespace davu
