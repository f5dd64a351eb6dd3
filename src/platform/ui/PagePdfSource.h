#pragma once

#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageSource.h"

namespace davu {

// The page view's window on a PdfDocument: crop boxes and rotations,
// renders of the displayed crop box with the document's remaining
// annotations. The document serialises its own calls, so the worker and the
// UI thread may share it.
class PagePdfSource : public PageSource {
public:
    // A page that draws for longer than this is stopped (some files take
    // without end); it would otherwise hold the document from every other
    // page, and a worker, for good. A page asked for again after a stop gets
    // twice as long as the time before, up to maxRetryFactor times this.
    static constexpr int defaultTimeLimitMs = 10000;
    static constexpr int maxRetryFactor = 8;

    explicit PagePdfSource(PdfDocument document, int timeLimitMs = defaultTimeLimitMs)
        : m_document(std::move(document)), m_timeLimitMs(timeLimitMs)
    {
    }

    const PdfDocument& document() const { return m_document; }
    int pageCount() const override;
    PageGeometry geometry(int page) const override;
    std::vector<PageGeometry> allGeometry() const override;
    PageRenderResult render(int page, double scale, const QRect& region, const PdfRenderCookie& cookie,
                            int retry) override;
    // The time a render of a page stopped `retry` times before may take; 0: no limit.
    int timeLimitMs(int retry) const;

private:
    // What a page that failed to read is: unreadable, or only for now.
    PageRenderStatus unreadable() const;

    PdfDocument m_document;
    int m_timeLimitMs;
};

} // namespace davu
