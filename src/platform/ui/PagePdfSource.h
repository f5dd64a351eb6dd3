#pragma once

#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageSource.h"

namespace davu {

// The page view's window on a PdfDocument: crop boxes and rotations read
// once, renders of the displayed crop box with the document's remaining
// annotations. The document serialises its own calls, so the worker and the
// UI thread may share it.
class PagePdfSource : public PageSource {
public:
    explicit PagePdfSource(PdfDocument document) : m_document(std::move(document)) {}

    const PdfDocument& document() const { return m_document; }
    int pageCount() const override;
    PageGeometry geometry(int page) const override;
    QImage render(int page, double scale, const QRect& region) override;

private:
    PdfDocument m_document;
};

} // namespace davu
