/*
 * Keeps a document together with one scan of its pages, answers counts from that scan, and passes
 * both along whenever a new document is built.
 */
#include "PdfPageSource.h"

#include "base/PdfDocumentState.h"
#include "PdfPageScan.h"

namespace davu {

PdfPageSource::PdfPageSource(const PdfDocument& document)
{
    // Leaves d empty, which the other methods test for.
    if (document.isNull())
        return;
    m_document = document;
    d = detail::readPageScan(*document.d);
}

int PdfPageSource::pageCount() const
{
    return d ? int(d->numbers.size()) : 0;
}

QList<int> PdfPageSource::unreadablePages() const
{
    return d ? d->unreadable : QList<int>();
}

PdfResult<PdfDocument> PdfPageSource::withPages(const QList<int>& order) const
{
    if (!d)
        return PdfResult<PdfDocument>::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null document")));
    QList<PdfPagePick> picks;
    picks.reserve(order.size());
    // The 0 points at m_document, the only source listed below.
    for (int index : order)
        picks.append(PdfPagePick{0, index});
    return PdfDocument::buildFromPages({m_document}, picks, true, d.get());
}

} // namespace davu
