// The files a document carries (PdfEmbeddedFiles.h).
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "PdfEmbeddedFiles.h"

namespace davu {

// The call is held while the files are read. An empty list can also mean that the document could
// not be used.
QList<PdfNamedFile> PdfDocument::embeddedFiles() const
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return {};
    return detail::embeddedFiles(d);
}

PdfResult<PdfObject> PdfDocument::replaceEmbeddedFiles(const QList<PdfNamedFile>& files)
{
    const detail::PdfDocumentCall call(d);
    // Unlike the reading above, a change reports why the document could not be used, and nothing
    // is replaced.
    if (!call)
        return call.failure<PdfObject>();
    return detail::replaceEmbeddedFiles(d, files);
}

PdfStatus PdfDocument::restoreNameDictionary(const PdfObject& previous)
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.status();
    return detail::restoreNameDictionary(d, previous);
}

} // namespace davu
