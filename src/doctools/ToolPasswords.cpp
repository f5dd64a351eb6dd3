#include "doctools/ToolPasswords.h"

#include "platform/pdf/PdfDocument.h"
#include "strings/Strings.h"

#include <QFileInfo>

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

ToolResult<bool> reapplyPassword(const QString& password, const QStringList& paths)
{
    if (password.isEmpty() || paths.isEmpty())
        return false;
    const auto writeError = [] { return ToolResult<bool>::failure(ToolEngineError::message(Strings::toolsErrWrite())); };
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    options.userPassword = password;
    options.ownerPassword = password;
    bool rewritten = false;
    for (const QString& path : paths) {
        if (QFileInfo(path).suffix().toLower() != QLatin1String("pdf"))
            continue;
        auto opened = PdfDocument::openFile(path);
        if (!opened.ok())
            return writeError();
        PdfDocument document = opened.value();
        // The engine wrote it with the input's own protection, which the
        // password alone cannot give back (its owner password, its permissions).
        if (document.isEncrypted()) {
            rewritten = true;
            continue;
        }
        const PdfStatus written = document.writeToFile(path, options);
        if (!written.ok())
            return ToolResult<bool>::failure(written.error().code == PdfErrorCode::WriteFailed
                                                 ? ToolEngineError::platform(written.error().message)
                                                 : ToolEngineError::message(Strings::toolsErrWrite()));
        rewritten = true;
    }
    return rewritten;
}

ToolStatus protectLikeInput(const PdfDocument& input, const QStringList& paths)
{
    if (input.isNull() || !input.isEncrypted())
        return {};
    for (const QString& path : paths) {
        if (QFileInfo(path).suffix().toLower() != QLatin1String("pdf") || !QFileInfo(path).isFile())
            continue;
        auto opened = PdfDocument::openFile(path);
        if (!opened.ok())
            return toolFailure(ToolEngineError::message(Strings::toolsErrWrite()));
        PdfDocument document = opened.value();
        if (document.isEncrypted())
            continue;
        if (!document.protectLike(input).ok())
            return toolFailure(ToolEngineError::message(Strings::toolsErrWrite()));
        const PdfStatus written = document.writeToFile(path);
        if (!written.ok())
            return toolFailure(written.error().code == PdfErrorCode::WriteFailed
                                   ? ToolEngineError::platform(written.error().message)
                                   : ToolEngineError::message(Strings::toolsErrWrite()));
    }
    return {};
}

} // namespace davu
