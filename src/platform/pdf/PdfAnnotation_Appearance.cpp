#include "PdfDocumentState.h"

namespace davu::detail {

PdfStatus materialiseAppearances(PdfDocumentState&)
{
    return {};
}

} // namespace davu::detail
