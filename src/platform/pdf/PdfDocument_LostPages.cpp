// Pages a document cannot read: its file read again as Repair reads it, and
// the empty pages that stand in for those nothing is left of.
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "PdfDocumentState.h"
#include "PdfFileSource.h"
#include "damaged/PdfObjectSalvage.h"
#include "PdfObjectState.h"
#include "PdfPage.h"
#include "PdfWriteRecovery.h"

#include <algorithm>

namespace davu {

PdfLenientReading PdfDocument::lenientReading() const
{
    PdfLenientReading reading;
    fz_context* ctx = mu::context();
    auto state = std::make_shared<PdfDocumentState>();
    QByteArray password;
    {
        const detail::PdfDocumentCall call(d);
        if (!call || !d->hasSource() || (d->file && !d->file->unchanged()))
            return reading;
        state->file = d->file;
        if (!d->file) {
            state->sourceBytes = d->sourceBytes;
            state->source = fz_keep_buffer(ctx, d->source);
        }
        password = d->password;
    }
    PdfResult<PdfDocument> opened = openState(std::move(state), LostObjects::readAgain);
    if (!opened.ok())
        return reading;
    PdfDocument read = opened.value();
    if (read.isLocked() && !read.unlock(QString::fromUtf8(password)))
        return reading;
    {
        const detail::PdfDocumentCall call(read.d);
        if (!call)
            return reading;
        mu::guarded(ctx, [&] { reading.fileObjects = pdf_xref_len(ctx, read.d->doc); });
        // Every object MuPDF gives up, not only those of pages it cannot read.
        if (detail::salvageObjects(ctx, *read.d) > 0)
            detail::pagesChanged(*read.d);
        mu::guarded(ctx, [&] { reading.fileObjects = std::max(reading.fileObjects, pdf_xref_len(ctx, read.d->doc)); });
    }
    reading.emptied = read.mendPageTree();
    reading.document = read;
    return reading;
}

std::vector<int> PdfLenientReading::pageNumbers() const
{
    std::vector<int> numbers;
    const QList<PdfPage> pages = document.isNull() ? QList<PdfPage>() : document.pages();
    for (int i = 0; i < pages.size(); ++i) {
        const int num = pages[i].isNull() ? -1 : pdf_to_num(mu::context(), PdfObjectAccess::page(pages[i])->obj);
        numbers.push_back(num < 0 || emptied.contains(i) ? -1 : num < fileObjects ? num : 0);
    }
    return numbers;
}

QList<PdfPage> PdfLenientReading::pagesFor(const PdfDocument& shownBy, const QList<int>& places) const
{
    QList<PdfPage> out;
    if (document.isNull()) {
        out.resize(places.size());
        return out;
    }
    std::vector<int> shown;
    for (const PdfPage& page : shownBy.pages())
        shown.push_back(page.isNull() ? 0 : pdf_to_num(mu::context(), PdfObjectAccess::page(page)->obj));
    const std::vector<int> chosen =
        detail::readingPagesFor(pageNumbers(), std::vector<int>(places.begin(), places.end()), shown);
    for (int index : chosen)
        out.append(index < 0 ? PdfPage() : document.page(index));
    return out;
}

bool PdfDocument::standsInForLostPage(const PdfPage& page) const
{
    const detail::PdfDocumentCall call(d);
    const auto& state = PdfObjectAccess::page(page);
    if (!call || !state || state->doc != d)
        return false;
    return d->lostStandIns.count(pdf_to_num(mu::context(), state->obj)) > 0;
}

void PdfDocument::markStandInForLostPage(const PdfPage& page)
{
    const detail::PdfDocumentCall call(d);
    const auto& state = PdfObjectAccess::page(page);
    if (!call || !state || state->doc != d)
        return;
    d->lostStandIns.insert(pdf_to_num(mu::context(), state->obj));
}

QList<int> PdfDocument::lostPages() const
{
    QList<int> lost;
    bool standIns = false;
    {
        const detail::PdfDocumentCall call(d);
        if (!call)
            return lost;
        standIns = !d->lostStandIns.empty();
    }
    const QList<int> unreadable = unreadablePages();
    const QList<PdfPage> found = unreadable.isEmpty() ? QList<PdfPage>() : lenientReading().pagesFor(*this, unreadable);
    const int count = standIns || !unreadable.isEmpty() ? pageCount() : 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = unreadable.indexOf(i);
        const bool nothingLeft = at >= 0 && found[at].isNull();
        if (nothingLeft || (standIns && standsInForLostPage(page(i))))
            lost.append(i);
    }
    return lost;
}

} // namespace davu
