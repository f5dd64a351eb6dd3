#pragma once

#include <vector>

// Internal to src/platform/pdf: the shared state behind the handle classes.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <optional>

#include "MuContext.h"

class QPainter;
class QSize;
class QSizeF;

namespace davu {

struct PdfPageState;
struct PdfAnnotationState;
class PdfFileSource;
struct PdfFileChain;
namespace detail {
struct AnnotationRenderCache;
struct PlacementGrafts;
}

// MuPDF's map of a page tree, kept aside between our lookups (PdfPageMap.cpp).
struct PdfPageMapCache {
    bool built = false;
    void* forward = nullptr;
    void* reverse = nullptr;
    int count = 0;
    int pagesNumber = 0;  // the tree it maps, as the tree looked then
    int claimedCount = 0;
    int repaired = 0;
    // What the lookups made without a map have walked so far, in pages.
    long long walked = 0;
    // MuPDF could not map the tree as it stood then (a kid that is neither
    // page nor node): not tried again until the tree changes.
    bool unmappable = false;
};

// One open MuPDF document. Every call through a handle takes `mutex`, so a
// document is used by one thread at a time whichever thread that is.
// Holding it, a thread never waits for work that may itself wait for it:
// renders and the like wait for it on Dispatch's pools, never on Qt's
// global pool, which the holder waits on when Qt converts or scales a
// large image it paints (an appearance, a printed or flattened page); and
// the holder waits on no pool of ours but through Dispatch::concurrentFor,
// which runs itself what no pool thread has taken.
struct PdfDocumentState {
    std::recursive_mutex mutex;
    pdf_document* doc = nullptr;
    fz_buffer* source = nullptr; // the bytes it was opened from (none for new documents)
    QByteArray sourceBytes;      // what `source` reads, when opened from memory: shared, not copied
    std::shared_ptr<PdfFileSource> file; // or the file, read on demand
    // For a document made of other documents' objects: the files its copied
    // streams are read from, laid one after another (MuPDF's file of it).
    std::shared_ptr<PdfFileChain> borrowed;
    bool encrypted = false;
    // Protected after it was opened (protectLike): its file's bytes are not
    // under that protection, so no write may leave them in what it makes.
    bool protectedAfterOpening = false;
    bool locked = false;
    // Made from pages of a file that kept objects in object streams.
    bool objectStreams = false;
    // Whether its own file kept objects in object streams, once asked.
    std::optional<bool> fileKeptObjectStreams;
    QByteArray password; // what unlocked it, needed to re-open our own snapshots
    // Objects a write took as the null (or the empty stream) every reader
    // already takes them for, so that MuPDF's writer could write them: the
    // writes after it put them back as the file read again holds them.
    std::set<int> takenAsEmpty;
    // Once MuPDF repaired it: its table made to hold what other readers
    // find in the file (damaged/PdfDamagedFile.h).
    bool repairedTableCompleted = false;
    // The objects that made it hold: MuPDF's own repair reads them
    // otherwise, or not at all.
    std::set<int> enteredBeyondRepair;
    // Whether an object or page it reaches cannot be read, once looked at.
    std::optional<bool> damageFound;
    // Whether nodes of its page tree MuPDF gives up were read leniently on
    // opening: MuPDF alone reads the file's tree otherwise.
    bool treeReadLeniently = false;
    // Handles are unique per object so that identity comparisons hold.
    std::map<int, std::weak_ptr<PdfPageState>> pages;
    std::map<int, std::weak_ptr<PdfAnnotationState>> annotations;
    PdfPageMapCache pageMap; // every change to the page tree drops it
    // Set while a PdfAnnotationRenderScope lives (PdfAnnotationRenderCache.h).
    detail::AnnotationRenderCache* renderCache = nullptr;
    // Set while a PdfPlacementScope on this document lives.
    detail::PlacementGrafts* placementGrafts = nullptr;

    bool hasSource() const { return source || file; }
    ~PdfDocumentState();
};

using DocLock = std::unique_lock<std::recursive_mutex>;

// A page's text, extracted once: the string and, per UTF-16 unit, the box
// in page space and the line it belongs to.
struct PdfPageText {
    struct Style {
        QString font; // as the file names it, subset prefix included
        double size = 0;
        unsigned rgb = 0;
        bool operator==(const Style&) const = default;
    };
    QString string;
    QList<QRectF> boxes;
    QList<QPointF> origins; // where each unit's glyph sits on its baseline; null for breaks we add
    QList<int> lines;
    QList<int> styles; // index into `styleTable` per unit, -1 for breaks we add
    QList<Style> styleTable;
    // The reading was given up at its time limit: the page has text, but
    // none of it is here.
    bool stopped = false;
};

struct PdfPageState {
    std::shared_ptr<PdfDocumentState> doc;
    pdf_obj* obj = nullptr; // indirect reference to the page dictionary, kept
    std::shared_ptr<const PdfPageText> text; // on first use
    ~PdfPageState();
};

// Our own appearance drawing: called with a painter whose coordinates are
// the annotation's bounds in points, origin top left, y down, and their size.
using PdfAppearanceDrawer = std::function<void(QPainter&, const QSizeF&)>;

struct PdfAnnotationState {
    std::shared_ptr<PdfDocumentState> doc; // a private scratch document until added
    pdf_obj* obj = nullptr;                // indirect reference to the annotation dictionary
    std::shared_ptr<PdfPageState> page; // the page whose /Annots lists it
    PdfAppearanceDrawer drawer;            // turned into /AP /N before writing
    QByteArray appearanceBlendMode;        // how the drawing mixes with what lies under it; empty: normal
    double appearanceOpacity = 1;          // the drawing as one group at this opacity
    bool appearanceStale = false;
    ~PdfAnnotationState();
};

class PdfRenderCookie;
struct PdfPageFrame;

namespace detail {
// Why a render (or a reading of a page's text) stopped early, if it did,
// and what stops it. One flag stops the work, MuPDF's cookie's `abort`:
// the watch (WatchedStop) sets it once the caller's cookie is aborted or
// the time limit passes, and everything that can end the work reads it.
struct RenderStop {
    enum Reason { None, Aborted, TimedOut };
    const PdfRenderCookie* cookie = nullptr;
    bool hasDeadline = false;
    long long deadline = 0; // steady clock ticks
    Reason reason = None;
    fz_cookie mupdfCookie{};
    void start(const PdfRenderCookie* cookie, int timeLimitMs);
    // Why the work stopped, once the flag is set.
    Reason finish();
    // Whether the caller's cookie is aborted or the time limit has passed.
    bool due() const;
    bool flagged() const;
};

// While it lives, one thread watches `stop` (the same thread for every
// stop under way) and sets its flag once it is due. Three things read the
// flag: MuPDF between the operators of a content stream, also where nothing
// is drawn (a content stream of gigabytes of junk); the guard device below
// at every drawing call, also inside forms, patterns and glyph procedures,
// where MuPDF looks at no cookie; and the allocations of the page's work,
// which are refused once it is set, for work that neither sees (a decoder
// making a picture of gigabytes, a JBIG2 bomb; forms nested in forms that
// draw nothing). No block larger than any page needs (largestPageBlock) is
// given either; a refused block sets the flag, as a stop.
class WatchedStop {
public:
    static constexpr size_t largestPageBlock = size_t(512) << 20;
    explicit WatchedStop(RenderStop& stop);
    ~WatchedStop();
    WatchedStop(const WatchedStop&) = delete;
    WatchedStop& operator=(const WatchedStop&) = delete;

private:
    RenderStop& m_stop;
    bool m_watched;
    mu::AllocationLimit m_limit;
    mu::AllocationLimit* m_outer;
};
// A device that forwards to `drawDevice` (kept) and throws MuPDF's abort
// error from the next drawing call once the flag of `stop` is set. The calls
// that end a group, mask, clip or tile run with allocations allowed.
fz_device* newGuardDevice(fz_context* ctx, fz_device* drawDevice, RenderStop& stop);

// The page at `index` as pdf_load_page loads it. With MuPDF's page map in
// place its lookup hands the page's dictionary out kept, and the load keeps
// it for the page and never drops the lookup's reference, also when it
// fails: that one is dropped. Plain C-style: runs under fz_try.
pdf_page* loadPageAt(fz_context* ctx, pdf_document* doc, int index);

// For MuPDF's calls that look a page up through its page map and never
// drop what the lookup hands out: the dictionary the map names for `index`,
// kept, or null where no map is in place or it names none; and, after the
// call, every reference to it beyond the `before` counted (pdf_obj_refs)
// ahead of the call and the `kept` ones the call keeps on purpose dropped,
// with the one this handed out. Plain C-style: run under fz_try.
pdf_obj* mappedPageDictionary(fz_context* ctx, pdf_document* doc, int index);
void dropLookupReferences(fz_context* ctx, pdf_obj* dict, int before, int kept);

// A page's crop box and rotation, read as PdfPage reads them (its
// rotation alone: pageRotation, PdfTreePages.h).
PdfPageFrame pageFrame(fz_context* ctx, pdf_obj* page);

// The shared handle state for an object, created on first use.
std::shared_ptr<PdfPageState> pageState(const std::shared_ptr<PdfDocumentState>& doc, pdf_obj* pageObj);
std::shared_ptr<PdfAnnotationState> annotationState(const std::shared_ptr<PdfDocumentState>& doc, pdf_obj* annotObj);
// Draws a pending appearance into /AP /N; the caller holds the document lock.
PdfStatus drawAppearance(PdfAnnotationState& annotation);
// Turns every pending drawing of `state` into /AP /N; the caller holds its lock.
PdfStatus materialiseAppearances(PdfDocumentState& state);
// Our drawings are recorded with Qt's PDF writer. Code that only might meet
// one (a write, an annotation's last handle) calls it through these, which
// the first drawer given in the process turns on: a program that never gives
// one links no drawing code, and until then no annotation has a drawing.
struct AppearanceDrawing {
    PdfStatus (*one)(PdfAnnotationState&);
    PdfStatus (*all)(PdfDocumentState&);
};
void useAppearanceDrawing(const AppearanceDrawing& drawing);
PdfStatus drawPendingAppearance(PdfAnnotationState& annotation);
PdfStatus materialisePendingAppearances(PdfDocumentState& state);
// Records `draw` as a one-page PDF of `pageSize` whole points.
QByteArray recordDrawing(const PdfAppearanceDrawer& draw, const QSizeF& size, const QSize& pageSize);
// A document of our own, for annotations that are not on a page yet.
std::shared_ptr<PdfDocumentState> newScratchDocument();
// The graft maps pages placed onto a document share while a
// PdfPlacementScope lives: one per source document, kept alive by it.
struct PlacementGrafts {
    std::vector<std::pair<std::shared_ptr<PdfDocumentState>, pdf_graft_map*>> maps;
    // The map for `source`, made on first use. Plain C-style: runs under fz_try.
    pdf_graft_map* mapFor(fz_context* ctx, pdf_document* dst, const std::shared_ptr<PdfDocumentState>& source);
};
// A Form XObject in `dst` that draws `srcPage`'s content: its streams joined,
// /BBox its media box, its resources and transparency group grafted through
// `map`. The caller drops the result. Plain C-style: runs under fz_try.
pdf_obj* pageForm(fz_context* ctx, pdf_graft_map* map, pdf_document* dst, pdf_obj* srcPage);

// Page lookups through the document's kept map of its page tree
// (PdfPageMap.cpp): constant time instead of a walk over the tree. Plain
// C-style: they throw MuPDF errors; the caller holds the document lock.
pdf_page* loadPage(fz_context* ctx, PdfDocumentState& state, pdf_obj* pageObj);
int pageNumber(fz_context* ctx, PdfDocumentState& state, pdf_obj* pageObj);
// 0 when out of range.
int pageObjectNumber(fz_context* ctx, PdfDocumentState& state, int index);
// Puts the kept map in place (building it when out of date, or when the
// lookups made without it have walked as far as building it reads); false
// when there is none yet, it cannot be built, or another map is in place.
bool attachPageMap(fz_context* ctx, PdfDocumentState& state);
// The same for a pass over every page, which builds the map at once and
// leaves it kept for later lookups.
bool attachPageMapForPass(fz_context* ctx, PdfDocumentState& state);
void detachPageMap(PdfDocumentState& state);
// Drops the kept map: the page tree changed or may have (PdfPageMapCache.cpp).
void pagesChanged(PdfDocumentState& state);
// For the length of a change to the page tree: the kept map goes before it
// and again after it, so no lookup in between or later sees the old tree.
class PageTreeEdit {
public:
    explicit PageTreeEdit(PdfDocumentState& state);
    ~PageTreeEdit();
    PageTreeEdit(const PageTreeEdit&) = delete;
    PageTreeEdit& operator=(const PageTreeEdit&) = delete;

private:
    PdfDocumentState& m_state;
};

// Loading a page makes MuPDF draw appearances for annotations that have
// none. For annotations written inline in /Annots that drawing lands in the
// document itself, so a later save would store it as if the file had held
// it. The guard notes those annotations before a page is loaded and takes
// the made-up appearances off again when it goes. Plain C-style: the caller
// holds the document lock.
class InlineAppearanceGuard {
public:
    InlineAppearanceGuard(fz_context* ctx, pdf_obj* pageObj);
    // For drawing `annotObj` alone: when `cache` already holds the page
    // loaded, loading (which draws the missing appearances) does not happen
    // again, so only that annotation is noted, not the whole list. Many
    // draws on one page then cost one walk over its annotations.
    InlineAppearanceGuard(fz_context* ctx, pdf_obj* pageObj, pdf_obj* annotObj, const AnnotationRenderCache* cache);
    ~InlineAppearanceGuard();
    InlineAppearanceGuard(const InlineAppearanceGuard&) = delete;
    InlineAppearanceGuard& operator=(const InlineAppearanceGuard&) = delete;

private:
    void notePage(pdf_obj* pageObj);
    fz_context* m_ctx;
    std::vector<pdf_obj*> m_bare;
};
} // namespace detail

} // namespace davu
