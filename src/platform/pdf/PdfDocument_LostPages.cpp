// Pages a document cannot read: its file read again as Repair reads it, and
// the empty pages that stand in for those nothing is left of.
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "PdfDocumentState.h"
#include "PdfFileSource.h"
#include "damaged/PdfObjectSalvage.h"
#include "PdfObjectState.h"
#include "PdfPage.h"

#include <algorithm>

namespace davu {

namespace {

// Which of a lenient reading's pages goes to each of the `missing` places
// of a document: the page the reading holds at that place, unless the
// document shows that page elsewhere, else the next page the document shows
// nowhere, in the reading's order. -1 where no page is left for a place.
std::vector<int> readingPagesFor(const std::vector<int>& reading, const std::vector<int>& missing,
                                 const std::vector<int>& shown)
{
    // A page is free when it has no number of the file's own (0) or when its number is not shown;
    // -1 never is. The test for 0 comes first, so a 0 that stands in `shown` for a null page
    // blocks nothing.
    std::vector<char> free(reading.size(), 0);
    for (size_t i = 0; i < reading.size(); ++i)
        free[i] =
            reading[i] == 0 || (reading[i] > 0 && std::find(shown.begin(), shown.end(), reading[i]) == shown.end());
    std::vector<int> chosen(missing.size(), -1);
    // Every place is offered its own page before any falls back on another, so a fallback cannot
    // take what a later place would hold. With reading {5, 0, 7, 9}, shown {5, 7} and missing {1,
    // 6}, place 1 takes page 1, and place 6, past the end, takes page 3 below.
    for (size_t k = 0; k < missing.size(); ++k) {
        const int place = missing[k];
        if (place >= 0 && size_t(place) < free.size() && free[size_t(place)]) {
            chosen[k] = place;
            free[size_t(place)] = 0;
        }
    }
    size_t next = 0;
    for (size_t k = 0; k < missing.size(); ++k) {
        for (; chosen[k] < 0 && next < free.size(); ++next) {
            if (free[next]) {
                chosen[k] = int(next);
                free[next] = 0;
            }
        }
    }
    return chosen;
}

} // namespace

// Opens the same source again as a separate document. `reading.document` is set only at the end,
// so an early return gives a reading for which pagesFor() answers with null pages.
PdfLenientReading PdfDocument::lenientReading() const
{
    PdfLenientReading reading;
    fz_context* ctx = mu::context();
    auto state = std::make_shared<PdfDocumentState>();
    QByteArray password;
    {
        // The source and password are taken under this document's call, which ends before the
        // second opening starts.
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
        // Counted again so that objects the salvage adds still rank as the file's, but before
        // mendPageTree(), so that later ones do not. A count that fails leaves the earlier value
        // standing.
        mu::guarded(ctx, [&] { reading.fileObjects = std::max(reading.fileObjects, pdf_xref_len(ctx, read.d->doc)); });
    }
    reading.emptied = read.mendPageTree();
    reading.document = read;
    return reading;
}

// Gives one entry per page: its object number, 0 for an object added after the count in
// lenientReading(), -1 for a null or emptied page. With fileObjects 40, object 12 gives 12 and
// object 43 gives 0.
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

// The result has one page per entry of `places`, in the same order, null where none was found.
// Object numbers of two documents are compared, which means something only if the reading comes
// from the file of `shownBy`.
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
        readingPagesFor(pageNumbers(), std::vector<int>(places.begin(), places.end()), shown);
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
    // Marks go by object number, not index, so they stay with their page when others are put in or
    // taken out.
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
        // `found` runs parallel to `unreadable`: with {2, 5} and a page found only for 2, page 5
        // is lost and page 2 is not. If the file cannot be read again, all of `found` is null and
        // each unreadable page is lost.
        const bool nothingLeft = at >= 0 && found[at].isNull();
        if (nothingLeft || (standIns && standsInForLostPage(page(i))))
            lost.append(i);
    }
    return lost;
}

} // namespace davu
