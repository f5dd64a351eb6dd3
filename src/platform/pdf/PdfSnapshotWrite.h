#pragma once

// Internal to src/platform/pdf: a write by way of a snapshot. The live
// document is written into a private file as it stands, and that snapshot
// is opened again as a private copy that is mended, collected and protected
// on its way to the target; the document the user has open is only read.

#include <QList>

#include <functional>

#include "MuContext.h"
#include "PdfWriteTarget.h"

namespace davu {

struct PdfDocumentState;

namespace detail {


// Writes `d` into `target` by way of a snapshot: its appended update when it
// is `appendable`, else (or when that leaves damage) the whole document.
// `final` are the options of the final write; `finish` ends the write with
// what it caught, and every way out of here goes through it. The places
// written as empty pages go into `emptied`, the others written without an
// object they use that nothing could read into `partial`.
PdfStatus writeFromSnapshot(fz_context* ctx, PdfDocumentState& d, const WriteTarget& target, const WriteForm& form,
                            const pdf_write_options& final, int appendable, QList<int>* emptied,
                            QList<int>* partial, const std::function<PdfStatus(const mu::Caught&)>& finish);

} // namespace detail
} // namespace davu
