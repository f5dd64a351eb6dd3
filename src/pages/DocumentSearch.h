#pragma once
// The navigator's full-text search over a whole document, meant for a worker
// thread: it reads its own copy of the document and stops early when the
// search it belongs to has been replaced.
#include "pages/SearchMatching.h"
#include "platform/pdf/PdfDocument.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <atomic>
#include <vector>

namespace davu {

struct SearchHit {
    int pageIndex = 0; // 0-based
    TextMatch match;   // in the page's text
    QString snippet;
};

// One row of the result list: a page heading or a hit.
struct SearchRow {
    enum class Kind { header, result } kind = Kind::header;
    int value = 0; // 1-based page number for a header, the hit's index for a result
    bool operator==(const SearchRow&) const = default;
};

namespace DocumentSearch {

// Every hit of query in document order. Returns what was found so far when
// `cancelled` turns true.
QList<SearchHit> run(const PdfDocument& document, const QString& query, bool matchDiacritics,
                     const std::atomic_bool* cancelled = nullptr);

// Where a hit lies on its page (page space), one rectangle per line; read
// when the hit is shown rather than for every hit of a search.
std::vector<QRectF> rectsOf(const PdfDocument& document, const SearchHit& hit);

// A header before each run of hits on one page, then one row per hit.
QList<SearchRow> rows(const QList<SearchHit>& hits);

// The number of different pages among the hits.
int pageCount(const QList<SearchHit>& hits);

} // namespace DocumentSearch
} // namespace davu
