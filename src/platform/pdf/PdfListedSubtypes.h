#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>

namespace davu {

class PdfDocument;

// The pages whose /Annots list an annotation of `subtype` (by reference or
// written inline), in page order. Read straight off the page dictionaries
// without making a handle for any page or annotation: a pass over a large
// document (pages listing links by the thousand) that looks for a kind only
// a few pages hold.
QList<int> pagesListingSubtype(const PdfDocument& document, QByteArrayView subtype);

// How many times each object number is listed by reference in the pages'
// /Annots (twice for an annotation two pages share or one page lists
// twice), read the same way, without resolving any entry.
QHash<int, int> annotationReferenceCounts(const PdfDocument& document);

} // namespace davu
