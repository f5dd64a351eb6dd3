#pragma once

// Internal to src/platform/pdf: the file a document is written into whole,
// as a MuPDF output. The write goes into a file the caller holds open (the
// output works on its own copy of the descriptor), never into one opened
// again by name. A saved file is synced before it replaces the one the user
// had; written through here, its bytes are already on their way to the disk
// while the rest is still being made, so that sync waits for the last few
// megabytes rather than for the whole file.

#include <QString>

#include <functional>
#include <optional>

#include <unistd.h>

#include "base/MuContext.h"
#include "platform/core/HashStream.h"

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

// The SHA-256 of a file as an output writes it, front to back. A write that
// goes back over what it wrote (a seek) leaves it broken: the file is then
// hashed whole afterwards.
struct PdfOutputDigest {
    std::optional<HashStream> sha;
    qint64 hashed = 0; // bytes from the start of the file
    bool broken = false;
    // For a file written again from its start.
    void restart()
    {
        sha.emplace();
        hashed = 0;
        broken = false;
    }
};

// An output into the open file `fd`, emptied and written from its start
// (`digest`, when given, restarted);
// the caller closes and drops it (fz_close_output, then fz_drop_output). A
// short write (a full disk, a size limit) fails the write. It reads back
// what was written (an update appended to it compares the file with its
// document). `digest`, when given, follows the bytes. Null with `error` set
// when the file cannot be used.
// `stop`, when given, is asked before each piece is written: true fails
// the write there.
fz_output* openFileOutput(fz_context* ctx, int fd, PdfOutputDigest* digest, QString* error,
                          const std::function<bool()>* stop = nullptr);

} // namespace davu
