#pragma once

#include <QList>

#include <memory>

#include "PdfDocument.h"
#include "base/PdfError.h"

namespace davu {

namespace detail {
struct PdfPageScan;
}

// A document's pages read once, for making many documents of them: a split
// makes one per part, and PdfDocument::withPages reads the whole page tree
// (every page and its annotations) each time, so a run of one-page parts
// would read it once per part. Through a source each new document reads
// only the pages it copies.
//
// It describes the document as it was read. A page the tree no longer
// holds where it did (a page moved, taken out or put in since) is noticed,
// and the whole tree is read again for that document; annotations put on
// pages since, and changes to the outline or the named destinations, are
// not: read the source again after making them.
class PdfPageSource {
public:
    PdfPageSource() = default; // a null source
    // The pages of `document` as they are now; null for a null document.
    explicit PdfPageSource(const PdfDocument& document);

    bool isNull() const { return !d; }
    const PdfDocument& document() const { return m_document; }
    // As PdfDocument::pageCount() when read.
    int pageCount() const;
    // As PdfDocument::unreadablePages() when read.
    QList<int> unreadablePages() const;
    // As PdfDocument::withPages(order).
    PdfResult<PdfDocument> withPages(const QList<int>& order) const;

private:
    PdfDocument m_document;
    std::shared_ptr<const detail::PdfPageScan> d;
};

} // namespace davu
