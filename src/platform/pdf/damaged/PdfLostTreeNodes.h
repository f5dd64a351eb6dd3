#pragma once

// Internal to src/platform/pdf: the page-tree nodes MuPDF cannot load, read
// again (readLostPageTreeNodes) only where the tree needs it. Opening a
// file reads none of its pages, as MuPDF's own open reads none: a lookup
// whose way down the tree meets a kid MuPDF cannot load reads every lost
// node of the tree first, once, before MuPDF counts that kid as one page
// and puts the pages after it out of the file's order. Such a document is
// damaged: its saves append, so that those nodes are never written again
// from a lenient reading.

#include "platform/pdf/base/MuContext.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

// Reads `state`'s lost nodes now, wherever they are, if not read yet: for a
// document opened again to stand for one whose lost nodes were read, before
// its changes go in. The caller holds the document's lock.
void readLostTreeNodesNow(fz_context* ctx, PdfDocumentState& state);

// Whether `doc`'s lost nodes were read passing over no kid, as the reading
// of a file MuPDF did not repair reads them (none the completion of a
// repaired table entered is left out).
bool lostTreeNodesReadWhole(const pdf_document* doc);

} // namespace detail
} // namespace davu
