#pragma once

// Internal to src/platform/pdf: objects a damaged file still holds that
// MuPDF's reading lost. MuPDF gives up on an object at its first syntax
// error (a flipped bit in a key, a bracket left open), and its rebuild of a
// damaged cross-reference table can lose every object after such a one. The
// salvage reads the file's bytes again, object header by object header, and
// parses what it finds leniently: a token where no value belongs goes, a
// value nothing can parse becomes a string of its text, an array or
// dictionary left open ends where the object does, and a stream's bytes run
// to its "endstream" whatever its /Length says.

#include <set>

#include "platform/pdf/base/MuContext.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

// The nodes of the page tree MuPDF cannot load (a /Kids entry that names an
// object that does not parse), read again leniently and held as the file's
// own, not as changes of the document: its pages then come in the order the
// file's tree gives them, as other readers read it. A node read from a
// damaged object stream is held only where it proves its place
// (PdfSalvagedNodeCheck.h); the kids `passedOver` names are not read.
// Returns how many. Where the tree needs it: PdfLostTreeNodes.h.
int readLostPageTreeNodes(fz_context* ctx, PdfDocumentState& state, const std::set<int>& passedOver);

} // namespace detail
} // namespace davu
