#pragma once

// Internal to src/platform/pdf: what a write does about damage in a document.
//
// The document the user has open is only ever read by a write. Damage is
// mended on the private copy that the final write opens from our snapshot,
// so a failed or partial write cannot change what the user sees.

#include <QList>

#include <optional>
#include <vector>

#include "MuContext.h"

namespace davu::detail {

// Objects a writer cannot take as they are: their text cannot be parsed at
// all, or their stream's bytes cannot be read. Every reader of the document
// already takes them for null, or for an empty stream.
struct UnreadableObjects {
    QList<int> objects;
    QList<int> streams;
};
// What is looked at: each object's text, and (reading the whole file) each
// stream's bytes too.
enum class ObjectCheck { text, textAndBytes };
UnreadableObjects findUnreadableObjects(fz_context* ctx, pdf_document* doc,
                                        ObjectCheck check = ObjectCheck::textAndBytes);

// Each unreadable object is made the null (or the empty stream) that every
// reader already takes it for, so that the writer can write it. What a
// reader sees stays the same: no page moves, none goes. Returns what it
// replaced.
UnreadableObjects takeUnreadableObjectsAsEmpty(fz_context* ctx, pdf_document* doc,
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

// Whether the catalog holds a page tree with a /Kids array to write.
bool hasPageTree(fz_context* ctx, pdf_document* doc);

// While it lives, MuPDF does not repair `doc` when an object fails to load:
// a repair rebuilds the document from what it finds in the file, which can
// change the pages the user sees. A write only reads the open document.
class RepairsHeldOff {
public:
    explicit RepairsHeldOff(pdf_document* doc);
    ~RepairsHeldOff();
    RepairsHeldOff(const RepairsHeldOff&) = delete;
    RepairsHeldOff& operator=(const RepairsHeldOff&) = delete;

private:
    pdf_document* m_doc;
    int m_was;
};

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
