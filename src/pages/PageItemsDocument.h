#pragma once
// The page manager's pages made into a new document, for its result and its
// exports alike: through the assembly the document tools use, so that what
// the pages share is copied once and what the document carries comes along,
// other programs' annotations included.
#include "pages/PageItem.h"
#include "pages/PageManagerResult.h"

#include <QList>

namespace davu::PageItemsDocument {

// A new document of the items' pages in order (PdfDocument::arrange), each
// turned as its item says, and the items' annotations with their page
// indexes set to their item's position. Pages of `source` come with what
// it carries (form, outline, named destinations, links, page labels,
// attachments, XMP, Info, language, open action, viewer preferences)
// leading to their copies; of a page that comes more than once, the item
// standing for the original is the one they lead to, and the others are
// pages of their own sharing its contents and resources. Pages of other
// documents (blank, image and imported pages) come alone. What the pages
// share is copied once. A copy of a page of `source` is labelled as that
// page, a page of another document goes on from the label before it. The
// natives the items' annotations were read from (PageItem::originals) are
// copied with their pages, as the document held them, into the result's
// originals, keyed to the placed models: an annotation left as it was
// read is written back exactly, a changed one keeps what its model does
// not hold. Fails when a page cannot be copied, naming it: an item whose
// page cannot be read (PagesUnreadable, naming every such position);
// `items` must not be empty.
PdfResult<PageManagerResult> build(const PdfDocument& source, const QList<PageItem>& items);

} // namespace davu::PageItemsDocument
