#pragma once

// What the write path has written in this process so far: every file or
// buffer a whole document is written into counts once (the file finally
// kept and any the write makes on the way there), with the bytes written
// into all of them. Tests and benchmarks read the difference across one
// save to see how often a document goes through the writer.

#include <QtGlobal>

namespace davu {

struct PdfWriteTally {
    qint64 documents = 0;
    qint64 bytes = 0;
};

PdfWriteTally pdfWriteTally();

namespace detail {
void tallyDocument();
void tallyWritten(qint64 bytes);
} // namespace detail

} // namespace davu
