#pragma once

// Internal to src/platform/pdf/damaged: the object headers ("12 0 obj") a
// file's bytes hold, found as readers that rebuild a damaged file's table
// find them by scanning, and the places its cross-reference sections may
// stand; and the header of one object at a place a section names. The one
// scan of a file's bytes and the one reader of headers the damaged-file
// code has: Repair's lenient reading, the completion of MuPDF's repaired
// table and the sections of a damaged file read the same headers.

#include <QtGlobal>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/pdf/base/MuContext.h"
#include "platform/pdf/base/PdfTokenizer.h"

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

// Every header of the bytes the document was opened from: each "obj" with
// a header before it as objectHeaderAt reads one (PdfTokenizer::
// objectHeader), a space between its two numbers.
// Numbers no file of this size could hold (a flipped bit can make any
// number of one) are passed over.
PdfHeaderScan scanObjectHeaders(fz_context* ctx, const PdfDocumentState& state);

// Where the file's cross-reference sections may stand, in the file's
// order: every "xref" keyword that starts a token, and the header of every
// object whose dictionary names /XRef.
std::vector<int64_t> scanSectionPlaces(fz_context* ctx, const PdfDocumentState& state);

// Where the header of object `num` stands at `at` of the bytes, white space
// and comments before it passed over as readers pass over them, however
// long they run: the offset of its number's first digit, and its
// generation in `gen`; -1 where no header of that object stands there.
int64_t objectHeaderAt(fz_context* ctx, const PdfDocumentState& state, int64_t at, int num, int* gen);
// The same, read through `tokens` (sourceTokens), for a caller that reads
// many.
int64_t objectHeaderAt(PdfTokenizer& tokens, int64_t at, int num, int* gen);

} // namespace detail
} // namespace davu
