#pragma once

// Internal to src/platform/pdf: a MuPDF output that writes into a QByteArray,
// so a document written for memory is neither put in a file nor read back.

#include <QByteArray>

#include "base/MuContext.h"

namespace davu {

// An output writing into `bytes` (emptied first), which must outlive it; it
// seeks within what it wrote. The caller closes and drops it (fz_close_output, then
// fz_drop_output). Throws as MuPDF does when it cannot be made.
fz_output* openMemoryOutput(fz_context* ctx, QByteArray* bytes);

} // namespace davu
