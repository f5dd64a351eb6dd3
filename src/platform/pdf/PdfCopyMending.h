#pragma once

// Internal to src/platform/pdf: the private copy a write opens from its
// snapshot, mended for its final write (PdfWriteMending.h says what is
// mended and why never in the document the user has open).

#include <QList>

#include <set>

#include "MuContext.h"
#include "PdfWriteTarget.h"

namespace davu::detail {

class PdfWriteRecovery;

// What the copy a write mends takes from the document: the objects earlier
// writes took as empty, and its file read again for what the copy cannot
// read; and what the mending left empty.
struct Mending {
    const std::set<int>& takenAsEmpty;
    detail::PdfWriteRecovery& recovery;
    QList<int> emptied; // the places written as empty pages
};

// Mends the private copy `doc` for its final write: the pages it shows, as
// many as `expected`, each from the copy, else from the file read again,
// else an empty page. Returns how many pages it then holds, -1 (with the
// error in `caught`) when it cannot be mended.
int mendCopy(fz_context* ctx, pdf_document* doc, const ExpectedPages& expected, const WriteForm& form, Mending& mending,
             mu::Caught& caught);

} // namespace davu::detail
