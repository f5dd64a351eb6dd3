#pragma once
// Which pages an appended update left as the document's file reads them,
// so that a check of the written file need not read those again.
#include "PdfDocument.h"

#include <optional>
#include <vector>

namespace davu {

// Where `written` is `document`'s file with an update appended that reads
// every object the update did not change where the document reads it (it
// starts with the file's bytes, and its tables name each such object's
// place as the document's reading found it), per page of `document`
// (pages()): whether the update changed nothing the page is drawn from —
// its page object, and all that its contents, resources, boxes and turn
// reach. Such a page draws in `written` from the same bytes, as in the
// document. Nothing where that does not hold, or cannot be told.
std::optional<std::vector<bool>> pagesAnUpdateLeftAsRead(const PdfDocument& document, const PdfDocument& written);

} // namespace davu
