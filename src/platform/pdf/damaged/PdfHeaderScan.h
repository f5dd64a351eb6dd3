#pragma once

// Internal to src/platform/pdf/damaged: the object headers ("12 0 obj") a
// file's bytes hold, found as readers that rebuild a damaged file's table
// find them by scanning. The one scanner of headers the damaged-file code
// has: Repair's lenient reading and the completion of MuPDF's repaired
// table read the same headers.

#include <QtGlobal>

#include <map>
#include <vector>

#include "platform/pdf/MuContext.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

struct PdfObjectHeader {
    int gen = 0;
    qint64 offset = 0; // of the object number's first digit
    // Nothing but blanks before it on its line: readers that rebuild a
    // table line by line (Poppler, qpdf, pdf.js) find only such headers,
    // MuPDF's scan any.
    bool startsLine = false;
};

struct PdfHeaderScan {
    // By object number, the last header the bytes hold for it.
    std::map<int, PdfObjectHeader> headers;
    // The numbers the bytes hold a header of more than once: every header
    // of each, in the file's order.
    std::map<int, std::vector<PdfObjectHeader>> heldAgain;
    // The highest object number the file names: its headers', and one less
    // than the largest /Size of its tables.
    qint64 highest = 0;
};

// Every header of the bytes the document was opened from. The keyword
// "obj" counts where a delimiter or a control character follows it (other
// readers pass over a vertical tab there), generation and number stand
// before it, a space between them, and the number follows a delimiter.
// Numbers no file of this size could hold (a flipped bit can make any
// number of one) are passed over.
PdfHeaderScan scanObjectHeaders(fz_context* ctx, const PdfDocumentState& state);

} // namespace detail
} // namespace davu
