#pragma once

// Internal to src/platform/pdf: a document written whole, once, straight
// from itself.
//
// MuPDF's collecting writer reads every object the document reaches and
// writes those, so the open document can be written in its final form in
// one pass, without a snapshot read back. What it would change in the
// document it writes decides when that is sound: a reference it cannot
// follow (an object that does not parse, a number nothing holds) it
// replaces with null in the document itself, and a page tree with damage in
// it would be written as it is. Such documents take the snapshot's way,
// which mends a copy (PdfWriteMending.h).

#include <optional>

#include "base/MuContext.h"

namespace davu::detail {

struct PackedProtection;

// Which unused object numbers a write as the document stands may leave in
// MuPDF's file, which then comes out otherwise than a renumbering write
// makes it: those after the last object it writes never, those between
// objects (free entries) as `unusedBetween` allows.
enum class StandingNumbers {
    any, // a packed write: its own numbering
    unusedBetween,
    noneUnused,
};

// Writes `doc` whole into `out` with `options`, collected but never
// renumbered (do_garbage at most 1), so the objects our handles name keep
// their numbers; with `packed`, its objects go into object streams under
// that protection instead (PdfObjectStreamPacking.h). Nothing, and no
// value, when the document cannot be written as it stands: a reference
// reachable from the trailer that leads to no object, to one that does not
// parse or to a null, a stream /Length that leads anywhere but to a number,
// or a page tree with a kid that is no dictionary, a node listed twice, or
// leaves other than as many as the document counts. Nor, for MuPDF's
// writer, when the file would come out otherwise than a renumbering write
// makes it: an object or reference of another generation than 0, or unused
// numbers `numbering` does not allow. MuPDF does not repair the document
// while it looks or writes. What the writer touches in the document goes
// back as it was (the
// trailer's /ID, where the document thinks its file ends), and the objects
// only the check and the write read are dropped again, so the open document
// holds no more in memory than before.
// `damaged`, when given, is set when what stops the write is damage: a
// reference that leads to no object, to one that does not parse or to a
// null, or a stream /Length that leads anywhere but to a number.
std::optional<mu::Caught> writeAsItStands(fz_context* ctx, pdf_document* doc, const pdf_write_options* options,
                                          fz_output* out, const PackedProtection* packed, StandingNumbers numbering,
                                          bool* damaged = nullptr);

// Whether what the document reaches holds damage as writeAsItStands names
// it. What the look reads goes again after it.
bool damagedAsItStands(fz_context* ctx, pdf_document* doc);

} // namespace davu::detail
