#pragma once
// The page manager's pages put into the document's own page tree where it
// stands, for a damaged file, whose saves append to it
// (PdfDocument::isDamaged): a document built anew from MuPDF's repaired
// reading would lose or move what other readers read in the file, while a
// tree changed in place leaves every page the user did not touch as the
// file holds it.
#include "pages/PageItem.h"
#include "pages/PageManagerResult.h"

#include <QList>

namespace davu::PageItemsInPlace {

// The file of `source` opened again, holding the document's changes, with
// the items' pages in its page tree (PdfDocument::arrangedInPlace): an
// item with an original number is that page of `source`, kept where the
// tree holds it or moved; the others (blank, image and imported pages,
// duplicates) are copies of their page. Each turns as its item says. The
// annotations are placed as PageItemsDocument::build places them; the
// natives they were read from are the same objects there (a duplicate's
// copied with its page). An item whose page cannot be read is that page
// of `source`, left as the file holds it. Fails, saying why, where the tree
// cannot be changed soundly in place. `items` must not be empty.
PdfResult<PageManagerResult> build(const PdfDocument& source, const QList<PageItem>& items);

} // namespace davu::PageItemsInPlace
