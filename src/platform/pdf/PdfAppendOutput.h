#pragma once

// Internal to src/platform/pdf: the file an update is appended to, as a
// MuPDF output. Before it appends, MuPDF compares the file with the
// document's own bytes, reading both back 256 bytes at a time with a seek
// before each read; here the file is read back through a PdfFileSource, whose
// large buffer serves those reads, instead of a seek and a small read each.

#include <QByteArray>
#include <QString>

#include <memory>

#include "MuContext.h"

namespace davu {

// An output appending to the existing file at `path` (its end is where
// writing starts); the caller closes and drops it (fz_close_output, then
// fz_drop_output). Null with `error` set when the file cannot be opened.
fz_output* openAppendOutput(fz_context* ctx, const QByteArray& path, QString* error);

class PdfFileSource;
// An output that looks like `head` with what is written appended, while
// only what is written goes to `tail` (an empty file): offsets count from
// the start of `head`, whose bytes are never copied and cannot be written
// over. Read back as one with PdfFileSource::openJoinedStream(head, tail).
// Null with `error` set when `tail` cannot be opened for writing.
fz_output* openUpdateOutput(fz_context* ctx, const std::shared_ptr<PdfFileSource>& head,
                            const std::shared_ptr<PdfFileSource>& tail, const QByteArray& tailPath,
                            QString* error);

} // namespace davu
