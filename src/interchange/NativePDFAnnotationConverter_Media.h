#pragma once
// Internal to the save: what it sets on the document for its write only, and
// takes back after it, so that the open document stays as it was.
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"

#include <QList>

#include <optional>

namespace davu::NativePDFAnnotationConverter {

struct MediaListing {
    std::optional<PdfObject> previousNames; // set when the /EmbeddedFiles tree was replaced
    QList<PdfAnnotation> givenOpacity;      // annotations that received /CA
};

// Our attached files on the pages (`onPages`: what the save put there)
// listed in the /EmbeddedFiles tree in place of those an earlier save listed
// (other programs' entries stay), and annotations of `onPages` carrying our
// private opacity without a standard one given /CA.
MediaListing listMedia(PdfDocument& document, const QList<PdfAnnotation>& onPages);
void unlistMedia(PdfDocument& document, const MediaListing& listing);

} // namespace davu::NativePDFAnnotationConverter
