#include "PdfDocumentCall.h"

#include <algorithm>

#include "damaged/PdfDamagedFile.h"

namespace davu::detail {

namespace {

// MuPDF repairs a damaged file when it opens it or when it first meets an
// object that does not parse: before anything is read or made in it since,
// its table holds what other readers find in the file. The caller holds
// the document's lock.
bool tableWaits(const PdfDocumentState& document)
{
    return document.doc && document.doc->repair_attempted && !document.repairedTableCompleted;
}

// Completes `document`'s table, which waits. The file's headers are scanned
// with the call's locks (`lock`, `locks`) let go and taken again in the
// same order after: the scan reads the whole file, and only its bytes,
// which never change while the document lives. What it completes is
// decided again under the locks. (A lock the thread holds besides, in a
// call around this one, stays held.)
void completeTable(PdfDocumentState& document, DocLock& lock, std::vector<DocLock>& locks)
{
    fz_context* ctx = mu::context();
    const bool single = lock.owns_lock();
    if (single)
        lock.unlock();
    for (auto held = locks.rbegin(); held != locks.rend(); ++held)
        held->unlock();
    const std::shared_ptr<const PdfHeaderScan> scan = scanRepairedTableHeaders(ctx, document);
    if (single)
        lock.lock();
    for (DocLock& held : locks)
        held.lock();
    if (tableWaits(document))
        completeRepairedTable(ctx, document, scan.get());
}

} // namespace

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
    else if (tableWaits(*document))
        completeTable(*document, m_lock, m_locks);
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
