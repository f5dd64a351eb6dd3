#pragma once

// Internal to src/platform/pdf: an update written into a file of its own,
// as a MuPDF output, as if it were appended to the file it follows. Before
// it appends, MuPDF compares the file with the document's own bytes, reading
// both back 256 bytes at a time with a seek before each read; here they are
// read back through PdfFileSource, whose large buffer serves those reads,
// instead of a seek and a small read each.

#include <QString>

#include <memory>

#include "MuContext.h"

namespace davu {

class PdfFileSource;
// An output that looks like `head` with what is written appended, while
// only what is written goes to `tail` (an empty file): offsets count from
// the start of `head`, whose bytes are never copied and cannot be written
// over. Read back as one with PdfFileSource::openJoinedStream(head, tail).
// `tail` is written through `fd`, open on it (a copy of the descriptor is
// used). Null with `error` set when it cannot be.
fz_output* openUpdateOutput(fz_context* ctx, const std::shared_ptr<PdfFileSource>& head,
                            const std::shared_ptr<PdfFileSource>& tail, int fd, QString* error);

} // namespace davu
