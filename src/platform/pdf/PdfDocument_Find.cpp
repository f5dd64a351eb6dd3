// Text found on a document's pages (PdfTextFind.h).
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "PdfSelection.h"
#include "PdfTextFind.h"

namespace davu {

QList<PdfSelection> PdfDocument::findString(const QString& text, const PdfFindOptions& options) const
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return {};
    return detail::findString(*this, text, options);
}

} // namespace davu
