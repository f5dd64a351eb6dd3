// The document's form kept in step with the widgets its pages list.
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "PdfFormFields.h"

namespace davu {

PdfStatus PdfDocument::dropFieldsWithoutWidgets()
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.status();
    const mu::Caught caught = detail::dropFieldsWithoutWidgets(mu::context(), d->doc);
    return caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed)) : PdfStatus();
}

} // namespace davu
