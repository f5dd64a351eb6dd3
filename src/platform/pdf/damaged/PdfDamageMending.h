#pragma once

// Internal to src/platform/pdf/damaged: what a write mends of a damaged
// document's objects and pages, on the private copy it writes (or, for
// objects nothing can read, on the snapshot of the open document).

#include <QList>

#include <optional>
#include <set>
#include <vector>

#include "PdfDamagedFile.h"
#include "platform/pdf/MuContext.h"

namespace davu::detail {

UnreadableObjects findUnreadableObjects(fz_context* ctx, pdf_document* doc,
                                        ObjectCheck check = ObjectCheck::textAndBytes);

// The pages a private copy about to be written shows, place by place, as
// many as `wanted` (all of them when negative): the object number of the
// page read at each place, or the page written directly in /Kids there, or
// neither where the copy holds no page for it. Where the kids of the tree
// hold pages the lookups do not reach (the debris of a damaged reference in
// /Kids moves them), those fill the places the lookups find none for.
struct CopyPlaces {
    std::vector<int> shown;
    std::vector<pdf_obj*> direct; // borrowed
    // Every place holds a page, and the tree holds just them: nothing to mend.
    bool settled = false;
    // False when the tree could not be read.
    bool read = false;

    bool holdsPage(size_t place) const { return shown[place] > 0 || direct[place]; }
};
CopyPlaces placesOfPages(fz_context* ctx, pdf_document* doc, int wanted);

// The copy's pages become `places`, page for page, in a tree of one node: a
// place that holds none gets an empty page the size of the page before;
// pages the tree holds beyond them (kids past what a node's /Count claims)
// go. So each page keeps its place and its number, and the written file
// holds the pages the document shows. Nothing changes for settled places.
// Returns the places that got an empty page; none when the tree could not
// be mended whole.
std::optional<QList<int>> rebuildFromPlaces(fz_context* ctx, pdf_document* doc, const CopyPlaces& places);

// The objects `lost` of the copy `doc` put back under their numbers as
// `from` (the file read as Repair reads it, numbering its objects as the
// copy does: those below `fileObjects`) reads them: their text, references
// keeping their numbers, a stream's bytes as stored. Where it reads one as
// null, or not at all, it stays as the copy holds it. Returns those put back.
std::set<int> carryFromReading(fz_context* ctx, pdf_document* doc, pdf_document* from, int fileObjects,
                               const std::set<int>& lost);

// The places of the pages of `doc` (in its tree's order) that use an object
// of `lost`: their dictionary, resources, fonts, pictures, contents or
// annotations lead to it (not through another page or a node of the tree).
// The places of `skipped` are not looked at.
QList<int> pagesUsing(fz_context* ctx, pdf_document* doc, const std::set<int>& lost, const QList<int>& skipped);

// On a private copy about to be written: a trailer /Encrypt that names no
// dictionary goes, so that no object made for the copy takes its number
// (the file would then read as encrypted by a page).
void dropDanglingEncryption(fz_context* ctx, pdf_document* doc);

// Before objects are made in a damaged document: a reference to a number
// past its last object reads as null, until an object made later takes that
// number (MuPDF numbers new objects after its last) and the reference leads
// there, a font to an empty page. Such references become the nulls they
// read as.
void nullDanglingReferences(fz_context* ctx, pdf_document* doc);

} // namespace davu::detail
