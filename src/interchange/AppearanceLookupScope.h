#pragma once
// Finding an annotation's appearance by its rectangle walks the page's whole
// /Annots array; an import asks that for every annotation without an
// appearance of its own, so a page of thousands of such notes took quadratic
// time. While a scope lives on the calling thread, the entries of a page
// that carry an appearance are gathered once, on the page's first lookup,
// and every later lookup on that page searches only them. The document must
// not change while a scope lives.
//
// The readers of one annotation (what its appearance surely paints, how it
// is turned, what alpha it sets) and annotations drawing one shared form
// read the same streams: while a scope lives, the last few streams decoded
// and parsed on its thread are kept, so each is parsed once.
#include <QByteArray>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "interchange/AppearanceRotationReader.h"
#include "pdfraw/ContentOperation.h"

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

    // A content stream decoded, and its operations: nothing when the whole
    // content does not parse.
    struct Parsed {
        QByteArray content;
        std::optional<std::vector<ContentOperation>> operations;
    };
    // `stream` decoded (at most `maxBytes`) and parsed; nothing when it does
    // not decode or is image data. Kept while a scope lives on this thread.
    static std::shared_ptr<const Parsed> parsed(const PdfObject& stream, qsizetype maxBytes);

private:
    struct Kept {
        PdfObject stream; // which document's object the number is
        int number = 0;
        qsizetype maxBytes = 0;
        std::shared_ptr<const Parsed> parsed; // nothing: did not decode within maxBytes
    };
    AppearanceLookupScope* m_outer = nullptr;
    std::unordered_map<int, std::vector<AppearanceRotationReader::AppearanceEntry>> m_pages; // by page object
    std::vector<AppearanceRotationReader::AppearanceEntry> m_uncached; // a page that is no object of its own
    std::vector<Kept> m_parsed;                                        // the most recent last
};

} // namespace davu
