#pragma once

// Internal to src/platform/pdf: what the rest of src/platform/pdf asks of
// the code that reads, mends and writes damaged files, and the one header
// of damaged/ it includes; the other headers there are the folder's own.
// Nothing in damaged/ includes a file of src/platform/pdf that includes
// this one: the folder stands below its callers.

#include <QByteArray>
#include <QList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/pdf/base/MuContext.h"
#include "platform/pdf/base/PdfError.h"
#include "platform/pdf/base/PdfObjectReader.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

struct PdfHeaderScan;

// MuPDF takes the page count from the root's /Count as it stands. A count
// no file of this size could hold (every page is an object of its own), a
// negative one, or none at all over a tree that lists kids, is replaced by
// the count of pages the tree really holds.
// Then loads the page tree, which surfaces a broken one at open time rather
// than in the middle of a render. Plain C-style: runs under fz_try.
void settlePageCount(fz_context* ctx, pdf_document* doc);

// Object `num` as an update that rewrites an object kept in the same
// damaged object stream carries it (damaged/PdfCarriedStreamObjects): where
// the file's own sections (not the document's changes) keep it in an object
// stream whose Flate data breaks off, its value parsed whole from the part
// that inflates before zlib's first error. Nothing where the document
// changed the object, or the file keeps it otherwise, or it does not parse
// whole from that part. `parts` keeps each stream's part between calls.
std::optional<PdfObjectReader::Value> carriedReadingOf(fz_context* ctx, pdf_document* doc, int num,
                                                       std::map<int, QByteArray>& parts);

// Where the file's last "startxref" points into the number of its
// cross-reference stream's header ("5 0 obj" of "1045 0 obj"), MuPDF reads
// the section there and takes it for the object of the number it read as
// well, which then reads as the section. Poppler and pdf.js read the
// section alone and that object where the section's rows name it: it is
// entered so, and the document's last section is taken to start at its
// header. Whether it was: the file is then damaged, and appended to as it
// stands. For a document MuPDF opened without repair, before anything is
// read of it; the caller holds the document's lock.
bool readSectionNamedInsideItsHeader(fz_context* ctx, pdf_document* doc);

// Refusals are kept for `doc` from now on, until it is forgotten. For
// documents MuPDF repaired; the caller holds the document's lock.
void keepUnreadableObjects(pdf_document* doc);

// Drops what is kept for `doc`; before the document is dropped.
void forgetUnreadableObjects(pdf_document* doc);

// Puts back into `doc` every object its file holds that MuPDF cannot load
// (none where its object is, an object that does not parse, a stream whose
// bytes cannot be read), as far as the lenient reading makes sense of it.
// Objects MuPDF loads stay as MuPDF reads them. Returns how many it put
// back. For documents repair works on: the document changes.
int salvageObjects(fz_context* ctx, PdfDocumentState& state);

// From now on lookups in `state`'s document read its lost nodes where they
// meet one, until they have been read. The caller holds the document's lock.
void watchForLostTreeNodes(PdfDocumentState& state);

// Drops the watch over `doc`; before the document is dropped.
void forgetLostTreeNodes(pdf_document* doc);

// Before MuPDF looks page `index` up in `doc`: where its way down the tree
// meets a kid that cannot be loaded, the tree's lost nodes are read. The
// caller holds the document's lock. Plain C-style: throws MuPDF errors.
void readLostNodesOnTheWayTo(fz_context* ctx, pdf_document* doc, int index);

// For a document MuPDF repaired, once: objects the file holds under a
// clean header that MuPDF's scan passed over (inside a string or a stream
// left open before them) are entered in its table where they lie, and read
// when asked like any other object, as other readers find them. Objects it
// makes from then on are numbered past every object the file holds for
// some reader: an object appended under one of their numbers would stand
// in for it there. `scanned`, when given, is what scanRepairedTableHeaders
// found in the same file. The caller holds the document's lock.
void completeRepairedTable(fz_context* ctx, PdfDocumentState& state, const PdfHeaderScan* scanned = nullptr);

// The object headers completeRepairedTable enters, scanned from the bytes
// `state` was opened from. Those never change while the document lives, and
// the scan reads the whole file: the caller need not hold the document's
// lock, and better holds none.
std::shared_ptr<const PdfHeaderScan> scanRepairedTableHeaders(fz_context* ctx, const PdfDocumentState& state);

// As PdfDocument::unreadablePages; the caller holds the document's lock.
QList<int> unreadablePages(fz_context* ctx, pdf_document* doc);

// Whether `written`, `document`'s file with an update appended, reads
// every object the update did not change where the document reads it:
// MuPDF opened it without rebuilding its table, it starts with the
// document's bytes, its last section (with those its /Prev leads to)
// names each such object's place as the document's reading found it, and
// the update changed no catalog nor node of the page tree, and a tree the
// document read leniently was read passing over no kid. A page the
// update did not change then reads in it as in the document: the indices
// of those it changed go in `changedPages`. False where any of that does
// not hold. The caller holds both documents' locks.
bool updateReadsAsTheDocument(fz_context* ctx, const PdfDocumentState& document, const PdfDocumentState& written,
                              std::vector<int>* changedPages);

// As PdfDocument::mendPageTree; the caller holds the document's lock.
QList<int> mendPageTree(fz_context* ctx, PdfDocumentState& state);

// Before a write walks `state`'s tree whole: where a kid of it anywhere
// cannot be loaded, the lost nodes are read, as the first lookup meeting
// one reads them, so that the document writes the same pages whether or
// not its pages were looked at. The caller holds the document's lock.
void readLostTreeNodesBeforeWrite(fz_context* ctx, PdfDocumentState& state);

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

// Each unreadable object is made the null (or the empty stream) that every
// reader already takes it for, so that the writer can write it. What a
// reader sees stays the same: no page moves, none goes. Returns what it
// replaced.
UnreadableObjects takeUnreadableObjectsAsEmpty(fz_context* ctx, pdf_document* doc,
                                               ObjectCheck check = ObjectCheck::textAndBytes);

// What the mending of the copy a write makes reads again, and what it left
// empty.
struct Mending {
    // In: objects the document took as empty (a write of it met them and
    // could not read them), and the file read as Repair reads it, numbering
    // its objects as the copy does (those below `*fileObjects`): made when
    // first asked for, null where there is none.
    std::set<int> takenAsEmpty;
    std::function<pdf_document*(int* fileObjects)> readAgain;
    QList<int> emptied; // the places written as empty pages
    // The other places written without an object they use (their
    // resources, a font, their contents) that nothing could read.
    QList<int> partial;
};

// Mends the private copy `doc` for its final write: the pages it shows, as
// many as `shown` (the pages the live document shows; all of the copy's
// when negative), each from the copy, else from the file read again, else
// an empty page. What the copy and the document could not read is read
// again (Mending::readAgain) where that reads it, else taken as empty. A
// copy written `packed` keeps its hex streams as they are.
// Returns how many pages it then holds, -1 (with the error in `caught`)
// when it cannot be mended.
int mendCopy(fz_context* ctx, pdf_document* doc, int shown, bool packed, Mending& mending, mu::Caught& caught);

// Writes into `out` the bytes the document was opened from, followed by
// what changed since, for a document whose file MuPDF had to repair, or
// holds objects that do not parse: a file written anew from such a reading
// loses, moves or swaps what other readers read in it, so only what changed
// goes after its bytes. The update's table names the file's own last section
// as the one before it, so readers that follow the file's table read every
// other object as before; readers that rebuild a damaged table by scanning
// take the update's objects, which keep the file's numbers, as the last ones.
// A document with nothing to append is written as its file's bytes alone.
mu::Caught appendToDamagedFile(fz_context* ctx, PdfDocumentState& state, fz_output* out);

// Whether appendToDamagedFile would append nothing: the document holds no
// change of its file (objects it made that nothing reaches any more go
// first). The caller holds the document's lock.
bool damagedFileUpdateIsEmpty(fz_context* ctx, PdfDocumentState& state);

// `again`, the file `document` was opened from opened once more, reads as
// `document` does: the tree's nodes MuPDF gave up read as `document` read
// them (`readLeniently`), repaired where `document` was (`repaired`) and
// numbering the file's objects as `document` does, its repaired table
// completed, and every change of `document` set in it by number, with what
// `document` knows of the file's damage. The caller holds both locks.
mu::Caught readAsDocumentReads(fz_context* ctx, PdfDocumentState& document, PdfDocumentState& again, bool repaired,
                               bool readLeniently);

// One page of the new order.
struct PdfInPlaceItem {
    int kept = -1;         // the index of a page the document showed, or -1
    int num = 0;           // for a new page: its object, on no tree yet
    int extraRotation = 0; // degrees, a multiple of 90
};

// How the file's tree was read, beyond what MuPDF reads in it.
struct PdfTreeReading {
    std::set<int> unread; // objects MuPDF gave up, which the document stands in for
    // Nodes MuPDF's own repair reads otherwise, or not at all: a reader that
    // reads them so would read changed nodes among pages standing in for
    // the lost ones, each page after them in another page's place.
    std::set<int> readOtherwise;
    bool readLeniently = false; // nodes MuPDF gave up were read leniently (as other readers read them)
};

// A page tree rearranged where it stands (PdfDocument::arrangedInPlace):
// which leaves stay, which go, where moved and new pages go in, and the
// change made node by node (platform/pdf/base/PdfPageTreeEdits.h).
//
// Changes the page tree of `doc` to hold `order`. `shown` holds per page
// the document showed (a reading of the same file and tree) the object it
// found there, 0 for none. A page stays where the tree holds it wherever
// it can: of the pages kept, those whose order does not change stay, the
// rest are taken out and put in again beside the page before them in the
// new order (else before the one after), as are new pages. `expected` gets
// per position the object that must stand there, 0 where that cannot be
// told (a page the tree does not hold).
//
// Where some reader may read the tree otherwise than the document (nodes
// read leniently or read otherwise by MuPDF's own repair, a page nothing
// can read, a /Count that is not the pages under it) and the document's
// reading can be written whole (each page the leaf at its place, once, and
// every node as every reader reads it), every node is written with the
// change, counting the pages under it, so that every reader reads the
// pages in the document's order. Elsewhere only the nodes on the way
// change, each counting one page less or more for each page taken out or
// put in: every reader reads the rest of the tree as before (a page listed
// twice stays listed twice, a node holding debris stays as the file holds
// it). Each node written says /Type /Pages and names the parent the walk
// found (the root none), whatever its damaged bytes said. The pages stay
// as the file holds them.
//
// Fails before changing anything where that cannot be done soundly, naming
// in PdfError::pages the pages shown that stand in the way: PagesUnreadable
// for a page nothing can read that would have to go, move or turn where
// the file's damage keeps it; NotInPlace for a node to change that reads
// as a damaged one, a page the tree lists twice that would turn or move
// under another node, or pages shown in another order than the tree's. The
// caller holds the lock and keeps repairs off.
PdfStatus arrangeTreeInPlace(fz_context* ctx, pdf_document* doc, const std::vector<int>& shown,
                             const std::vector<PdfInPlaceItem>& order, const PdfTreeReading& reading,
                             std::vector<int>& expected);

} // namespace detail
} // namespace davu
