#pragma once

// Internal to src/platform/pdf: the private copy a write opens from its
// snapshot, mended for its final write (PdfWriteMending.h says what is
// mended and why never in the document the user has open).

#include <QList>

#include <set>

#include "MuContext.h"
#include "PdfWriteTarget.h"

namespace davu::detail {

// What the mending of the copy a write makes left empty.
struct Mending {
    QList<int> emptied; // the places written as empty pages
};

// Mends the private copy `doc` for its final write: the pages it shows, as
// many as `expected`, each from the copy, else from the file read again,
// else an empty page. Returns how many pages it then holds, -1 (with the
// error in `caught`) when it cannot be mended.
int mendCopy(fz_context* ctx, pdf_document* doc, const ExpectedPages& expected, const WriteForm& form, Mending& mending,
             mu::Caught& caught);

} // namespace davu::detail
