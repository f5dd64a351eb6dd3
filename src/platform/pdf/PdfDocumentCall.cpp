#include "PdfDocumentCall.h"

#include <algorithm>

#include "damaged/PdfRepairedTable.h"

namespace davu::detail {

PdfDocumentCall::PdfDocumentCall(const std::shared_ptr<PdfDocumentState>& document, WhileLocked whileLocked)
    : m_whileLocked(whileLocked)
{
    if (document)
        m_lock = DocLock(document->mutex);
    check(document.get());
}

PdfDocumentCall::PdfDocumentCall(PdfDocumentState& document) : m_lock(document.mutex)
{
    check(&document);
}

PdfDocumentCall::PdfDocumentCall(std::vector<std::shared_ptr<PdfDocumentState>> documents, WhileLocked whileLocked)
    : m_whileLocked(whileLocked)
{
    std::sort(documents.begin(), documents.end());
    documents.erase(std::unique(documents.begin(), documents.end()), documents.end());
    m_locks.reserve(documents.size());
    for (const auto& document : documents) {
        if (document)
            m_locks.emplace_back(document->mutex);
    }
    for (const auto& document : documents)
        check(document.get());
}

void PdfDocumentCall::check(PdfDocumentState* document)
{
    if (m_error)
        return;
    if (!document)
        m_error = nullError();
    else if (document->locked && m_whileLocked == WhileLocked::refused)
        m_error = lockedError();
    // MuPDF repairs a damaged file when it opens it or when it first meets
    // an object that does not parse: before anything is read or made in it
    // since, its table holds what other readers find in the file.
    else if (document->doc && document->doc->repair_attempted && !document->repairedTableCompleted)
        completeRepairedTable(mu::context(), *document);
}

PdfError PdfDocumentCall::nullError()
{
    return pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null document"));
}

PdfError PdfDocumentCall::lockedError()
{
    return pdfError(PdfErrorCode::Locked, QStringLiteral("document is locked"));
}

} // namespace davu::detail
