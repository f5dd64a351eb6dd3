#include "PdfDocument.h"
#include "PdfDocumentState.h"
#include "PdfObjectStreamPacking.h"

namespace davu {

bool PdfDocument::packObjectStreams(const QString& path) const
{
    if (!d)
        return false;
    {
        DocLock lock(d->mutex);
        if (!detail::keptObjectStreams(mu::context(), *d))
            return false;
    }
    // The file alone is read from here on: the document is not needed.
    return detail::packObjectStreams(path);
}

} // namespace davu
