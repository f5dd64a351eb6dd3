/*
 * Searches a document page by page and shapes the hits for a result list. The search stores a page
 * index, match and snippet per hit, in page order. Rectangles are worked out later, for one hit at
 * a time, while the list rows and page count come from the hits alone.
 */
#include "pages/DocumentSearch.h"

#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfSelection.h"

#include <QSet>

namespace davu::DocumentSearch {

QList<SearchHit> run(const PdfDocument& document, const QString& query, bool matchDiacritics,
                     const std::atomic_bool* cancelled)
{
    QList<SearchHit> hits;
    if (document.isNull() || query.trimmed().isEmpty())
        return hits;
    const int count = document.pageCount();
    for (int i = 0; i < count; ++i) {
        // Checked once per page; a cancelled search returns the hits found so far.
        if (cancelled && cancelled->load())
            break;
        const PdfPage page = document.page(i);
        if (page.isNull())
            continue;
        // The text alone: the character boxes and styles string() builds
        // and keeps were most of a search's own time, and rectsOf reads them
        // for the one hit shown.
        const QString text = page.plainText();
        if (text.isEmpty())
            continue;
        for (const TextMatch& m : SearchMatching::findAll(text, query, matchDiacritics)) {
            SearchHit hit;
            hit.pageIndex = i;
            hit.match = m;
            hit.snippet = SearchMatching::makeSearchSnippet(text, m);
            hits.append(std::move(hit));
        }
    }
    return hits;
}

std::vector<QRectF> rectsOf(const PdfDocument& document, const SearchHit& hit)
{
    std::vector<QRectF> rects;
    const PdfPage page = document.isNull() ? PdfPage() : document.page(hit.pageIndex);
    if (page.isNull())
        return rects;
    // The match's offsets were found in plainText(), so the selection must count characters the
    // same way.
    const PdfSelection selection = page.selection(hit.match.location, hit.match.length);
    // A match that wraps gives one rectangle per line.
    for (const PdfSelection& line : selection.selectionsByLine()) {
        const QRectF r = line.bounds(page);
        if (!r.isEmpty())
            rects.push_back(r);
    }
    return rects;
}

// Hits must be grouped by page, or a page gets several headers. Headers carry a 1-based page
// number, results an index into hits: pages 0, 0, 2 give header 1, results 0 and 1, header 3,
// result 2.
QList<SearchRow> rows(const QList<SearchHit>& hits)
{
    QList<SearchRow> out;
    int lastPage = -1;
    for (int i = 0; i < hits.size(); ++i) {
        if (i == 0 || hits[i].pageIndex != lastPage) {
            lastPage = hits[i].pageIndex;
            out.append({SearchRow::Kind::header, lastPage + 1});
        }
        out.append({SearchRow::Kind::result, i});
    }
    return out;
}

int pageCount(const QList<SearchHit>& hits)
{
    QSet<int> pages;
    for (const SearchHit& h : hits)
        pages.insert(h.pageIndex);
    return int(pages.size());
}

} // namespace davu::DocumentSearch
