#pragma once
// Passwords of tool inputs and outputs.

#include "doctools/ToolEngineError.h"

#include <QStringList>

#include <optional>

namespace davu {

// The non-empty passwords, each once (exact comparison), in first-seen order.
QStringList distinctPasswords(const QList<std::optional<QString>>& passwords);

// Protects every PDF of `paths` (by extension, any case) with `password` as
// user and owner password, rewriting each file in place. True when a file was
// rewritten; false and nothing touched for an empty password. Stops at the
// first failure.
ToolResult<bool> reapplyPassword(const QString& password, const QStringList& paths);

} // namespace davu
