#pragma once

// Internal to src/platform/pdf: what a write does about damage in a document.
//
// The document the user has open is only ever read by a write. Damage is
// mended on the private copy that the final write opens from our snapshot,
// so a failed or partial write cannot change what the user sees.

#include <QList>

#include "MuContext.h"

namespace davu::detail {

// Objects a writer cannot take as they are: their text cannot be parsed at
// all, or their stream's bytes cannot be read. Every reader of the document
// already takes them for null, or for an empty stream.
struct UnreadableObjects {
    QList<int> objects;
    QList<int> streams;
};
UnreadableObjects findUnreadableObjects(fz_context* ctx, pdf_document* doc);

// Each unreadable object is made the null (or the empty stream) that every
// reader already takes it for, so that the writer can write it. What a
// reader sees stays the same: no page moves, none goes. Returns what it
// replaced.
UnreadableObjects takeUnreadableObjectsAsEmpty(fz_context* ctx, pdf_document* doc);

// On a private copy about to be written: the pages it shows become the
// pages of a tree of one node, page for page, as many as `wanted` (all of
// them when negative): a place whose page cannot be read, and a place
// beyond the pages the copy holds, get an empty page the size of the page
// before; pages the tree holds beyond `wanted` (kids past what a node's
// /Count claims) go. So each page keeps its place and its number, and the
// written file holds the pages the document shows. Nothing changes when
// every page can be read and the tree holds just them. Returns how many
// empty pages it made, -1 when the tree could not be mended whole.
int blankUnreadablePages(fz_context* ctx, pdf_document* doc, int wanted);

// On a private copy about to be written: a trailer /Encrypt that names no
// dictionary goes, so that no object made for the copy takes its number
// (the file would then read as encrypted by a page).
void dropDanglingEncryption(fz_context* ctx, pdf_document* doc);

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

// The pages the page tree really holds, whatever its /Count entries say: its
// leaves that are dictionaries.
int countPageLeaves(fz_context* ctx, pdf_document* doc);

} // namespace davu::detail
