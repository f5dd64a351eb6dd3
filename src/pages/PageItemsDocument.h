#pragma once
// The page manager's pages made into a new document, for its result and its
// exports alike: through the assembly the document tools use, so that what
// the pages share is copied once and what the document carries comes along.
#include "pages/PageItem.h"
#include "pages/PageManagerResult.h"

#include <QList>

namespace davu::PageItemsDocument {

// A new document of the items' pages in order, each turned as its item
// says, and the items' annotations with their page indexes set to their
// item's position. Pages of `source` are copied as PdfDocument::withPages
// copies them, with what `source` carries (form, outline, named
// destinations, links, page labels, attachments, XMP, Info, language, open
// action, viewer preferences) leading to their copies; of a page that comes
// more than once, the item standing for the original is the one they lead
// to. Pages of other documents (blank, image and imported pages) are copied
// in where they stand, what the pages of each share copied once; a page that
// comes again gets a copy of its own. A copy of a page of `source` is
// labelled as that page, a page of another document goes on from the label
// before it. Fails when a page cannot be copied; `items` must not be empty.
PdfResult<PageManagerResult> build(const PdfDocument& source, const QList<PageItem>& items);

} // namespace davu::PageItemsDocument
