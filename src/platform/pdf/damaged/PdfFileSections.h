#pragma once

// Internal to src/platform/pdf/damaged: the cross-reference sections of a
// damaged file as readers that follow them find them, and, for an update
// to a file that has none they can follow, a section that lists every
// object, so that no reader is sent into the file's broken chain.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/pdf/MuContext.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

struct PdfFileSection {
    int64_t offset = 0;  // counted from the file's "%PDF"
    bool stream = false; // a cross-reference stream rather than a table
};

// The file's last section as Poppler and qpdf find it: at the offset its
// last "startxref" names, looked for anywhere in the file (bytes after its
// end, as files cut out of mail carry, put it out of the last kilobyte
// readers look at first), where a section stands there and at every /Prev
// it leads to. Nothing where that does not hold. `headerAt` is where the
// file's "%PDF" starts. The caller holds the document's lock.
std::optional<PdfFileSection> followableLastSection(fz_context* ctx, const PdfDocumentState& state, int64_t headerAt);

// A header of an object a section names: its generation and where its
// number's first digit stands, counted from the file's first byte.
struct PdfSentHeader {
    int gen = 0;
    int64_t offset = 0;
};

// Of the objects `nums`, those that the file's section readers are sent to
// names at a header of that object that parses, with that header: the
// section its last "startxref" names, where its chain parses to its end,
// else the nearest a few bytes from there whose chain does. None where
// neither is found. The caller holds the document's lock.
std::map<int, PdfSentHeader> headersSentTo(fz_context* ctx, const PdfDocumentState& state,
                                           const std::vector<int>& nums);

// The section MuPDF just wrote at `sectionAt` of `update` (a table, counted
// from "%PDF" like `update` itself, which starts `headerAt` bytes into the
// output it writes through) read back and written again in its place as a
// section that lists every object of the document with no /Prev: the
// file's objects where the document's reading found them, the update's
// where it wrote them, as a stream where `stream`. A reader then takes the
// update's section whole and needs nothing of the file's own chain.
mu::Caught writeWholeSection(fz_context* ctx, PdfDocumentState& state, fz_output* update, int64_t headerAt,
                             int64_t sectionAt, bool stream);

} // namespace detail
} // namespace davu
