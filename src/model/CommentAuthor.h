#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace davu {

// The display name stamped on the annotations the user adds, kept in the settings.
namespace CommentAuthor {
inline constexpr const char* nameKey = "CommentAuthorName";
inline constexpr const char* askedKey = "CommentAuthorAsked";

std::optional<QString> currentName();
// Stores the trimmed name (or removes it when empty or none) and marks the prompt answered.
void setName(const std::optional<QString>& name);
// Whether the user has answered the name prompt (saved, skipped or set a name).
bool wasAsked();
void markAsked();
// "Author · 2 hours ago", or the relative time alone without an author.
QString bylineText(const std::optional<QString>& author, const QDateTime& date, const QDateTime& reference);
} // namespace CommentAuthor

} // namespace davu
