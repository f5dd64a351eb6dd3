#pragma once
// Passwords of tool inputs and outputs.

#include <QStringList>

#include <optional>

namespace davu {

class PdfDocument;

// The non-empty passwords, each once (exact comparison), in first-seen order.
QStringList distinctPasswords(const QList<std::optional<QString>>& passwords);

// The input whose protection a result built from several `documents`
// carries when no new password is chosen for it: the first one opened with
// `password` (the inputs' one shared password), or the first protected one
// (restricted by its owner, opening without a password) when no password was
// typed or none matches; a null document when no input is protected.
// `passwords` holds what opened each document.
PdfDocument protectionToCarry(const QList<PdfDocument>& documents, const QList<std::optional<QString>>& passwords,
                              const QString& password);

} // namespace davu
