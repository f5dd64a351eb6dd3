#pragma once

// Internal to src/platform/pdf: copies of an update's changed objects, in
// an object stream of their own, for readers that must rebuild a damaged
// file's table by scanning it.
//
// Rebuilding a damaged file's table, MuPDF takes every object an object
// stream holds over any copy of it standing alone in the file, wherever
// that copy lies, reading the object streams in the order of their
// numbers. A page the file kept in an object stream, changed and appended
// on its own, would then be read as the file had it, without what the user
// added. So, where the file keeps object streams, the update also carries
// its changed objects in an object stream numbered past every object of
// the file and the update (its cross-reference stream too), which such a
// reader reads last. No table names it: readers that follow the tables
// read the objects standing alone, as they did.

#include "platform/pdf/base/MuContext.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

// Writes into `out`, where the update is about to follow, the object
// stream of copies of the changed objects numbered below `fileLength`, the
// file's own, encrypted as the update is. `written` tells whether there
// was one to write: nothing is written where the file keeps no object
// streams or the update changes none of its objects.
mu::Caught writeRepairScanCopies(fz_context* ctx, PdfDocumentState& state, int fileLength, fz_output* out,
                                 bool* written);

} // namespace detail
} // namespace davu
