#pragma once

// Internal to src/platform/pdf: the names a document built from copied pages
// carries, mended after the copy: named destinations whose page was not
// copied, and form fields of different sources that share a name.

#include <set>
#include <string>

#include "base/MuContext.h"

namespace davu::detail {

class PdfObjectCopier;

// Takes out of `doc`'s catalog every named destination whose page was not
// copied (its page reference became null): entries of the /Dests dictionary
// and pairs of the /Names /Dests tree, whose limits are set again and whose
// emptied nodes go. Destinations to copied pages stay as they are. Plain
// C-style: runs under fz_try.
void dropLostNamedDestinations(fz_context* ctx, pdf_document* doc);

// `fields` holds the top-level fields copied from one source. Each one whose
// name is in `taken` (the top-level names of the sources copied before) is
// renamed with "+n" appended, the smallest n that no field of either holds,
// so that it stays a field of its own; its kids, widgets and value stay as
// they are. Fields of one source are never renamed against each other. The
// names of `fields` then join `taken`. Plain C-style: runs under fz_try.
void renameClashingFields(fz_context* ctx, pdf_obj* fields, std::set<std::string>& taken);

// The named destinations of `src` copied into `copied` (an array of the
// copier's target): key, destination, key, ... where a key is a name for an
// entry of the catalog's /Dests and a string for one of the /Names /Dests
// tree. Plain C-style: runs under fz_try.
void copyNamedDestinations(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_obj* copied);

// Adds the destinations of `copied` (its objects copied in full) whose page
// was copied to `doc`'s catalog: names to /Dests, strings to the /Names
// /Dests tree. One whose key an earlier source took gets "+n" appended, the
// smallest n free, and the links on `pages` and the outline items under
// `outline` (what was copied from the same source; `outline` may be null)
// that name it follow. Plain C-style: runs under fz_try.
void addNamedDestinations(fz_context* ctx, pdf_document* doc, pdf_obj* copied, pdf_obj* pages, pdf_obj* outline);

// The keys of `doc`'s named destinations as bytes, into `keys`: the names of
// the catalog's /Dests and the strings of the /Names /Dests tree, every
// node of it read (a tree out of order is still read whole). Plain C-style:
// runs under fz_try; `keys` is filled as it goes.
using DestinationKeys = std::set<std::string>;
void namedDestinationKeys(fz_context* ctx, pdf_document* doc, DestinationKeys& keys);
// Whether `dest`, a destination as a link, outline item or action holds it,
// is a name or string that none of `keys` is, so that it leads nowhere.
bool namesMissingDestination(fz_context* ctx, pdf_obj* dest, const DestinationKeys& keys);

// The attached files of `src` (the leaves of its /Names /EmbeddedFiles
// tree, every node read once) copied into `copied`: key, file
// specification, ... Plain C-style: runs under fz_try.
void copyEmbeddedFiles(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_obj* copied);

// The attached files of `copied` (key, file specification, ... of every
// source in turn) become `doc`'s /Names /EmbeddedFiles tree: one leaf, an
// object of its own, in the order of the keys. A file whose key one before
// it took is kept under the key with "+n" put before its extension
// ("data+1.txt"), the smallest n free, so that no file hides another. Plain
// C-style: runs under fz_try.
void addEmbeddedFiles(fz_context* ctx, pdf_document* doc, pdf_obj* copied);

// Puts the pairs of `doc`'s /Names /Dests tree (one leaf, as
// addNamedDestinations makes it) in the order of their keys.
void sortNamedDestinations(fz_context* ctx, pdf_document* doc);

} // namespace davu::detail
