#pragma once

// Internal to src/platform/pdf: what every write mends of a document's
// streams and reads of its page tree (what it mends of a damaged document's
// objects and pages is in damaged/).
//
// The document the user has open is only ever read by a write. Damage is
// mended on the private copy that the final write opens from our snapshot,
// so a failed or partial write cannot change what the user sees.

#include "MuContext.h"

namespace davu::detail {

// The length of the document's table, 0 where it cannot be read.
int objectCount(fz_context* ctx, pdf_document* doc);

// Whether the catalog holds a page tree with a /Kids array to write.
bool hasPageTree(fz_context* ctx, pdf_document* doc);

// Whether the writer can take a stream as it stands: its /Length leads to a
// number no less than 0, and its /DecodeParms fits its /Filter.
bool streamIsSettled(fz_context* ctx, pdf_obj* dict);

// On a copy about to be written: a stream whose /Length leads anywhere but
// to a number no less than 0 (a negative one, a reference to itself, a loop)
// gets the length its bytes have up to "endstream"; MuPDF's writer would
// otherwise ask for a buffer of that many bytes, or put the stream's own
// dictionary into its /Length and recurse through it without end. A
// /DecodeParms list shorter or longer than the /Filter list gets null
// entries (the filter's defaults) or loses the extra ones: MuPDF's writer
// fails on it when it takes a filter off the stream.
void settleStreams(fz_context* ctx, pdf_document* doc);

// Whether MuPDF's writer, which takes a first /ASCIIHexDecode filter off a
// stream it compresses, would lose bytes of stream `num` (its dictionary
// `dict`): its data is not hex up to its end marker ">", and the writer
// keeps what it decodes up to the first byte that is not, or nothing where
// the data stops short of the marker. Plain C-style.
bool hexWouldLoseBytes(fz_context* ctx, pdf_document* doc, int num, pdf_obj* dict);

// On a copy about to be written by MuPDF's writer: each such stream keeps
// every byte it holds, compressed under a /FlateDecode put before its
// filters, which the writer leaves as they are; decoded, it gives what it
// gave before.
void keepHexStreamsWhole(fz_context* ctx, pdf_document* doc);

// The pages the page tree really holds, whatever its /Count entries say: its
// leaves that are dictionaries.
int countPageLeaves(fz_context* ctx, pdf_document* doc);

} // namespace davu::detail
