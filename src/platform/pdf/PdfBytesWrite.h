#pragma once

// Bytes a writer of its own made into a whole PDF (the compressor's file,
// which MuPDF would rewrite otherwise), put into a file the way the write
// path puts a document there: through its file output, which
// PdfWriteTally counts and WriteFaults reach, then read back through the
// same descriptor, so that what is kept is exactly those bytes.

#include <QByteArray>
#include <QString>

#include "base/PdfError.h"

namespace davu {

// Written straight into `path` (created or emptied, mode 0600), neither put
// on the disk nor renamed: for a private file nobody sees until it is
// published, as a tool's staged output. A failure leaves it empty.
PdfStatus writePdfBytesToPrivateFile(const QByteArray& bytes, const QString& path);

} // namespace davu
