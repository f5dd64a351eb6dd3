#pragma once
// Finding an annotation's appearance by its rectangle walks the page's whole
// /Annots array; an import asks that for every annotation without an
// appearance of its own, so a page of thousands of such notes took quadratic
// time. While a scope lives on the calling thread, the entries of a page
// that carry an appearance are gathered once, on the page's first lookup,
// and every later lookup on that page searches only them. The document must
// not change while a scope lives.
#include <unordered_map>
#include <vector>

#include "interchange/AppearanceRotationReader.h"

namespace davu {

class PdfPage;

class AppearanceLookupScope {
public:
    AppearanceLookupScope();
    ~AppearanceLookupScope();
    AppearanceLookupScope(const AppearanceLookupScope&) = delete;
    AppearanceLookupScope& operator=(const AppearanceLookupScope&) = delete;

    // The innermost scope living on this thread, or none.
    static AppearanceLookupScope* current();
    // The entries of `page` that carry a normal appearance stream, in
    // /Annots order; gathered on first use.
    const std::vector<AppearanceRotationReader::AppearanceEntry>& entriesOf(const PdfPage& page);

private:
    AppearanceLookupScope* m_outer = nullptr;
    std::unordered_map<int, std::vector<AppearanceRotationReader::AppearanceEntry>> m_pages; // by page object
    std::vector<AppearanceRotationReader::AppearanceEntry> m_uncached; // a page that is no object of its own
};

} // namespace davu
