#pragma once

// Internal to src/platform/pdf/damaged: whether a page-tree node read again
// from a damaged object stream (PdfObjectSalvage) is the node its place
// names. Past a flipped bit, compressed data can copy text from anywhere
// before it (zlib may not even notice): a page read there may be another
// page's dictionary, or hold keys the file never held ("/Res91rces"). Such
// a node proves itself by its place and what it holds.

#include <unordered_map>

#include "platform/pdf/base/MuContext.h"

namespace davu::detail {

struct TreeStep;

// What the tree read so far holds that a node read again must not: each
// content stream and annotation by the page that names it, and each page
// and node by the node whose /Kids lists it (object numbers; 0 for a page
// or node written inside another).
struct PdfTreeHoldings {
    std::unordered_map<int, int> contents;
    std::unordered_map<int, int> annotations;
    std::unordered_map<int, int> listedBy;
};

// The number by which /Kids and /Parent name `node`: 0 for one written
// inside another.
int nodeNumber(fz_context* ctx, pdf_obj* node);

// Adds what a step of a walk of the page tree meets: a page's content
// streams and annotations, where a page, a lost kid and a node are listed.
// What was noted before keeps its first holder. Plain C-style: throws
// MuPDF errors.
void noteTreeStep(fz_context* ctx, PdfTreeHoldings& holdings, const TreeStep& step);

// Adds what page `page`, read again as object `num`, names in /Contents
// and /Annots. Plain C-style: throws MuPDF errors.
void notePageHoldings(fz_context* ctx, PdfTreeHoldings& holdings, int num, pdf_obj* page);

// Where a node stands: the number of the node whose /Kids lists it, or
// `notListed` for a page the tree does not reach (Repair places such a
// page by its /Parent).
constexpr int notListed = -1;

// What a node was read from.
enum class PdfSalvagedFrom {
    // The part of a damaged object stream that MuPDF's own reading decodes
    // (zlib does not notice every bad copy there either).
    decodedPart,
    // The part past where MuPDF's reading stops, read on as lenient readers
    // read it: past a flipped bit the codes may copy text from anywhere
    // before, another page's dictionary or a garbled key.
    pastTheDamage,
};

// Whether `node`, read again as object `num`, may stand where `listedBy`
// lists it. A page (/Type /Page) names that node as its /Parent, holds only
// a page's keys, with values of their kinds, and names no content stream
// or annotation another page names. A node of pages (typed /Pages, or
// untyped with /Kids: a flipped bit can garble the line that types it)
// has kids, and read past the damage a count: its kids read again prove
// their own place in turn. Never throws: what cannot be read proves
// nothing.
bool provesItsPlace(fz_context* ctx, const PdfTreeHoldings& holdings, int num, pdf_obj* node, int listedBy,
                    PdfSalvagedFrom from);

// A node of pages `num` that proved its place keeps only the keys such a
// node has, typed as one, with the node listing it as its /Parent, so that
// nothing read from garbled bytes stays in it; a kid that is another
// node's (the tree lists it elsewhere, or it names as its parent a node
// that lists it) becomes a place nothing can be read of, so that no page
// shows at two places. A page is left as it is. Plain C-style: throws
// MuPDF errors.
void settleProvenNode(fz_context* ctx, const PdfTreeHoldings& holdings, pdf_obj* node, int num, int listedBy);

} // namespace davu::detail
