/*
 * Works on the passwords that opened a tool's inputs: reduces them to the distinct ones, and picks
 * the input whose protection a combined result takes over.
 */
#include "doctools/ToolPasswords.h"

#include "platform/pdf/PdfDocument.h"

namespace davu {

QStringList distinctPasswords(const QList<std::optional<QString>>& passwords)
{
    QStringList kept;
    for (const auto& password : passwords) {
        if (password && !password->isEmpty() && !kept.contains(*password))
            kept.append(*password);
    }
    return kept;
}

PdfDocument protectionToCarry(const QList<PdfDocument>& documents, const QList<std::optional<QString>>& passwords,
                              const QString& password)
{
    if (!password.isEmpty()) {
        // Both lists are matched by index; where their lengths differ, the extra entries of the
        // longer one are ignored.
        for (qsizetype i = 0; i < documents.size() && i < passwords.size(); ++i) {
            if (passwords[i] == password && documents[i].isEncrypted())
                return documents[i];
        }
    }
    for (const PdfDocument& document : documents) {
        if (document.isEncrypted())
            return document;
    }
    return {};
}

} // namespace davu
