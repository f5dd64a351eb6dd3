#pragma once

// Internal to src/platform/pdf: a page tree changed where it stands, node by
// node, for a document whose file is appended to: a page taken out of its
// parent's /Kids or put in at a place, every node above it counting one
// page less or more. Only the nodes on the way change; every other node
// and page stays as the file holds it.

#include <vector>

#include "MuContext.h"

namespace davu::detail {

// A kid of a page tree node that is no node, as a walk from the root meets
// it: a page, or what stands in a page's place (a reference to an object
// that cannot be read, the debris of one).
struct PdfTreeLeaf {
    pdf_obj* kid = nullptr;     // the entry of its parent's /Kids (borrowed; the array keeps it)
    int num = 0;                // the object it refers to; 0 for one written inside /Kids or no reference
    bool page = false;          // a dictionary: a page as the walk takes one
    std::vector<pdf_obj*> path; // the nodes from the root down to its parent (borrowed)
};

// Every leaf under the document's page tree root, in order. A node is
// walked once however often the tree lists it, and none deeper than any
// sound tree nests; a page listed twice is a leaf each time. Plain C-style:
// throws MuPDF errors.
std::vector<PdfTreeLeaf> treeLeaves(fz_context* ctx, pdf_document* doc);

// Whether `node` can be written back as it is read: its /Kids lists
// references alone (a kid of anything else shows a reading of a damaged
// array that other readers may read otherwise) and its /Count is a number.
bool rewritableNode(fz_context* ctx, pdf_obj* node);

// Every node of the tree held as changed, to be written again as it is
// read, each counting the leaves under it, so that a reader that could not
// read a node of the file (or one whose reading differs) reads the whole
// tree as the others do. Throws where a node cannot be written back
// as it is read (rewritableNode). Plain C-style.
void rewriteEveryNode(fz_context* ctx, pdf_document* doc, const std::vector<PdfTreeLeaf>& leaves);

// Where `leaf` stands in its parent's /Kids; -1 once it is taken out.
int kidIndex(fz_context* ctx, const PdfTreeLeaf& leaf);

// Takes `leaf` out of its parent's /Kids; every node on its path counts one
// page less. Plain C-style.
void takeOut(fz_context* ctx, const PdfTreeLeaf& leaf);

// Puts page object `num` into the /Kids of the last node of `path` at `at`,
// as the page's /Parent (a page that names it already, or that is no
// dictionary, stays as it is); every node on the path counts one page more.
// Returns the leaf it makes. Plain C-style.
PdfTreeLeaf putIn(fz_context* ctx, pdf_document* doc, const std::vector<pdf_obj*>& path, int at, int num);

// For `page` put under `newPath` that stood under `oldPath` (none for a page
// new to the tree): each attribute it inherited there (/Resources,
// /MediaBox, /CropBox, /Rotate) that the new place would give otherwise
// becomes its own, and where it inherited none and the new place would
// give one, it gets the default every reader takes (no turn; a crop box
// of its media box), so that every reader draws it as before. Plain C-style.
void keepInherited(fz_context* ctx, pdf_obj* page, const std::vector<pdf_obj*>& oldPath,
                   const std::vector<pdf_obj*>& newPath);

} // namespace davu::detail
