#pragma once
// The rule a new password for a tool's output must follow: at least four
// characters as the user sees them, typed the same twice.

#include <QString>

#include <optional>

namespace davu {

constexpr int minimumToolPasswordLength = 4;

// Characters as the user sees them (grapheme clusters), not code units.
int userPerceivedLength(const QString& text);

// The refusal to show, or none for a usable password. Length comes first.
std::optional<QString> newToolPasswordError(const QString& password, const QString& confirmation);

} // namespace davu
