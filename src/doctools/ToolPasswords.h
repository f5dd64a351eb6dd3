#pragma once
// Passwords of tool inputs and outputs.

#include "doctools/ToolEngineError.h"

#include <QStringList>

#include <optional>

namespace davu {

class PdfDocument;

// The non-empty passwords, each once (exact comparison), in first-seen order.
QStringList distinctPasswords(const QList<std::optional<QString>>& passwords);

// Protects every PDF of `paths` (by extension, any case) with `password` as
// user and owner password, rewriting each file in place; a PDF that is
// protected already keeps the protection it has. True when a PDF is
// protected afterwards; false and nothing touched for an empty password.
// Stops at the first failure.
ToolResult<bool> reapplyPassword(const QString& password, const QStringList& paths);

// The input whose protection a result built from several `documents`
// carries when no new password is chosen for it: the first one opened with
// `password` (the inputs' one shared password), or the first protected one
// (restricted by its owner, opening without a password) when no password was
// typed or none matches; a null document when no input is protected.
// `passwords` holds what opened each document.
PdfDocument protectionToCarry(const QList<PdfDocument>& documents, const QList<std::optional<QString>>& passwords,
                              const QString& password);

// Protects every unprotected PDF of `paths` exactly as `input` is protected:
// the same owner and user passwords, the same permissions, also for an input
// that opens without a password and only restricts. Nothing happens for an
// input that is not protected. Stops at the first failure.
ToolStatus protectLikeInput(const PdfDocument& input, const QStringList& paths);

} // namespace davu
