#pragma once

// Internal to src/platform/pdf: a new file a document is written into whole,
// as a MuPDF output. A saved file is synced before it replaces the one the
// user had; written through here, its bytes are already on their way to the
// disk while the rest is still being made, so that sync waits for the last
// few megabytes rather than for the whole file.

#include <QByteArray>
#include <QString>

#include <unistd.h>

#include "MuContext.h"

namespace davu {

namespace detail {

// Closes the file an output of ours writes into; a close that fails (the
// last bytes did not reach the file) fails the write.
void closeOutputFile(fz_context* ctx, int& fd);

// The close and drop callbacks of an output whose state `State` holds the
// file's descriptor in `fd`.
template <typename State>
void closeOutputState(fz_context* ctx, void* opaque)
{
    closeOutputFile(ctx, static_cast<State*>(opaque)->fd);
}

template <typename State>
void dropOutputState(fz_context*, void* opaque)
{
    auto* state = static_cast<State*>(opaque);
    if (state->fd >= 0)
        ::close(state->fd);
    delete state;
}

} // namespace detail

// An output into the file at `path`, created or emptied; the caller closes
// and drops it (fz_close_output, then fz_drop_output). A short write (a full
// disk, a size limit) fails the write. Null with `error` set when the file
// cannot be opened.
fz_output* openFileOutput(fz_context* ctx, const QByteArray& path, QString* error);

} // namespace davu
