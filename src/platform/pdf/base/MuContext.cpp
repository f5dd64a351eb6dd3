#include "MuContext.h"

#include "PdfStreamBytes.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <malloc.h>
#include <pthread.h>

#include <QtGlobal>

namespace davu::mu {
namespace {

// MuPDF asks for FZ_LOCK_MAX plain (non-recursive) locks shared by all
// clones. The allocation lock is taken again by its holder, though: the
// resource store holds it while it compares keys, and comparing two objects
// can make MuPDF grow a document's cross-reference table, which allocates
// under the same lock. As a plain lock that stopped the thread for good
// (reading the text of a merged file's page whose shading another file had
// put in the store).
//
// Every MuPDF allocation takes that lock, for as long as one malloc, and
// the import's workers allocate by the million while they parse: a lock
// that puts a waiter to sleep at once spent a tenth of the import in the
// kernel, waking and sleeping. This one spins briefly before it sleeps
// (glibc's adaptive mutex), which a hold that short almost always outlasts,
// and counts its owner's holds itself to stay recursive.
class AllocationLock {
public:
    AllocationLock()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&m_mutex, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    AllocationLock(const AllocationLock&) = delete;
    AllocationLock& operator=(const AllocationLock&) = delete;

    void lock()
    {
        // Only this thread ever stores its own mark, so seeing it means it
        // holds the lock already.
        if (m_owner.load(std::memory_order_relaxed) == &threadMark) {
            ++m_depth;
            return;
        }
        pthread_mutex_lock(&m_mutex);
        m_owner.store(&threadMark, std::memory_order_relaxed);
        m_depth = 1;
    }
    void unlock()
    {
        if (--m_depth > 0)
            return;
        m_owner.store(nullptr, std::memory_order_relaxed);
        pthread_mutex_unlock(&m_mutex);
    }

private:
    static thread_local const char threadMark;
    pthread_mutex_t m_mutex;
    std::atomic<const char*> m_owner{nullptr};
    int m_depth = 0;
};

thread_local const char AllocationLock::threadMark = 0;

struct BaseContext {
    AllocationLock alloc;
    std::mutex mutexes[FZ_LOCK_MAX];
    fz_locks_context locks{};
    fz_context* ctx = nullptr;
};

// How many of MuPDF's locks other than the allocation lock this thread
// holds, and how often it holds that one (see `refused`).
thread_local int heldLocks = 0;
thread_local int allocationHolds = 0;

void lockCallback(void* user, int lock)
{
    auto* base = static_cast<BaseContext*>(user);
    if (lock == FZ_LOCK_ALLOC) {
        base->alloc.lock();
        ++allocationHolds;
    } else {
        base->mutexes[lock].lock();
        ++heldLocks;
    }
}

void unlockCallback(void* user, int lock)
{
    auto* base = static_cast<BaseContext*>(user);
    if (lock == FZ_LOCK_ALLOC) {
        --allocationHolds;
        base->alloc.unlock();
    } else {
        --heldLocks;
        base->mutexes[lock].unlock();
    }
}

thread_local bool zeroing = false;
thread_local AllocationLimit* limit = nullptr;

// A refused block makes MuPDF empty its resource store to find room. MuPDF
// takes its allocation lock around every allocation; held once more, it
// is held by the store itself, which allocates while it walks its items
// (comparing keys, growing its table): emptying it then would free the item
// the walk stands on. And dropping a font from the store takes the FreeType
// lock, which MuPDF holds while FreeType asks for memory (measuring or
// drawing a glyph): a refusal there stopped the thread on a lock it held
// itself, and with it everyone waiting on the document. Under such locks
// the block is given; the stop takes effect at the next allocation outside
// them, or at the render's own checks.
bool refused(size_t size)
{
    AllocationLimit* l = limit;
    if (!l || heldLocks > 0 || allocationHolds > 1)
        return false;
    if (size <= l->largest && !(l->stop && __atomic_load_n(l->stop, __ATOMIC_RELAXED)))
        return false;
    l->refused = true;
    return true;
}

// MuPDF grows its object tables one entry at a time: every object it
// creates (an appearance drawn for a note without one, each object a copy
// brings over) reallocates the cross-reference table to one entry more.
// Where the C library cannot extend a block in place that copies the whole
// table each time, which made thousands of new objects take quadratic time.
// Growth by small steps is therefore given room for half as much again, so
// the steps that follow land in the same block; a caller that asks for much
// more, or for much less, gets exactly what it asks for.
void* allocate(void*, size_t size)
{
    if (refused(size))
        return nullptr;
    return zeroing ? std::calloc(1, size) : std::malloc(size);
}

void* reallocate(void*, void* old, size_t size)
{
    if (!old)
        return allocate(nullptr, size);
    const size_t usable = malloc_usable_size(old);
    if (size <= usable && size >= usable / 2)
        return old;
    if (size > usable && refused(size))
        return nullptr;
    if (size > usable && size - usable < usable / 2 && usable <= SIZE_MAX / 2)
        size = usable + usable / 2;
    return std::realloc(old, size);
}

void release(void*, void* block)
{
    std::free(block);
}

// MuPDF reports every repair and syntax oddity; the layer turns real
// failures into error values, so warnings are not printed.
void quietWarning(void*, const char*) {}

BaseContext* baseContext()
{
    // Never freed: clones on other threads and cached resources may outlive
    // any static destruction order we could pick.
    static BaseContext* base = [] {
        // Writing a document, and recording our appearance drawings with
        // Qt's PDF writer, allocate and free blocks of some hundred kilobytes
        // thousands of times (a compressor's state per stream, object
        // tables). By default the C library hands the top of the heap back
        // to the system after each such free and faults it in again on the
        // next allocation, which took a fifth of a save. Freed memory up to
        // these sizes is kept for reuse instead.
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_TOP_PAD, 16 << 20);
        // Renders run on pool threads, each of which would otherwise get a
        // heap of its own that keeps what it once held: a long scroll
        // through image pages left a hundred megabytes spread over them.
        mallopt(M_ARENA_MAX, 1);
        auto* b = new BaseContext;
        b->locks.user = b;
        b->locks.lock = lockCallback;
        b->locks.unlock = unlockCallback;
        // The resource store keeps decoded fonts and images between pages.
        // It must hold a large embedded font (CJK fonts decode to 20-30 MB),
        // or every page decodes the font again: at 16 MB that made a render
        // or search of such a file ten to twenty times slower than mutool.
        // Measured on a 26 MB font with scans: 32 MB keeps the font, a larger
        // store is no faster, and each further megabyte fills with decoded
        // pictures of pages a long scroll passed (64 MB: 25 MB more at its
        // peak after 300 Page Downs). Our page view keeps its own cache of
        // rendered pages.
        static const fz_alloc_context allocator{nullptr, allocate, reallocate, release};
        b->ctx = fz_new_context(&allocator, &b->locks, size_t(32) << 20);
        if (b->ctx) {
            fz_set_warning_callback(b->ctx, quietWarning, nullptr);
            fz_set_error_callback(b->ctx, quietWarning, nullptr);
            // No document handlers: PDFs are opened with pdf_open_document_*
            // directly, and registering MuPDF's other formats (HTML, EPUB,
            // XPS, comic books, images) links their libraries into every
            // program for nothing.
        }
        return b;
    }();
    return base;
}

struct ThreadContext {
    fz_context* ctx = nullptr;
    ThreadContext()
    {
        BaseContext* base = baseContext();
        if (base->ctx) {
            ctx = fz_clone_context(base->ctx);
            if (ctx) {
                fz_set_warning_callback(ctx, quietWarning, nullptr);
                fz_set_error_callback(ctx, quietWarning, nullptr);
            }
        }
    }
    ~ThreadContext()
    {
        if (ctx)
            fz_drop_context(ctx);
    }
};

} // namespace

fz_context* context()
{
    thread_local ThreadContext threadContext;
    if (!threadContext.ctx)
        qFatal("MuPDF context could not be created");
    return threadContext.ctx;
}

bool zeroAllocations(bool on)
{
    const bool was = zeroing;
    zeroing = on;
    return was;
}

AllocationLimit* limitAllocations(AllocationLimit* to)
{
    AllocationLimit* was = limit;
    limit = to;
    return was;
}

namespace {
// The last refused write thrown on this thread: its errno counts for the
// error caught next only when that is the same error (its message), not one
// MuPDF raised after it had caught this one itself.
struct RefusedWrite {
    int error = 0;
    char message[256] = {};
};
thread_local RefusedWrite refusedWrite;
} // namespace

void throwRefusedWrite(fz_context* ctx, const char* what, int error)
{
    std::snprintf(refusedWrite.message, sizeof refusedWrite.message, "%s: %s", what, std::strerror(error));
    refusedWrite.error = error;
    fz_throw(ctx, FZ_ERROR_GENERIC, "%s", refusedWrite.message);
}

void copyCaught(fz_context* ctx, Caught& out)
{
    out.code = fz_caught(ctx);
    if (out.code == 0)
        out.code = FZ_ERROR_GENERIC;
    const char* msg = fz_caught_message(ctx);
    std::strncpy(out.message, msg ? msg : "", sizeof(out.message) - 1);
    if (refusedWrite.error != 0 && std::strcmp(out.message, refusedWrite.message) == 0)
        out.systemError = refusedWrite.error;
    refusedWrite.error = 0;
}

Caught caughtMessage(const QString& message)
{
    Caught caught;
    caught.code = FZ_ERROR_GENERIC;
    std::snprintf(caught.message, sizeof caught.message, "%s", message.toLocal8Bit().constData());
    return caught;
}

PdfError toError(const Caught& caught, PdfErrorCode fallback)
{
    if (caught.code == FZ_ERROR_MEMORY)
        return pdfError(PdfErrorCode::OutOfMemory, QString::fromUtf8(caught.message));
    PdfError error = pdfError(fallback, QString::fromUtf8(caught.message));
    error.systemError = caught.systemError;
    return error;
}

} // namespace davu::mu

// MuPDF's resource store keeps the keys it cannot hash (the dictionaries and
// arrays written in place that name a font, a shading, a function or a
// colour space) in one list for every open document, and a lookup compares
// its key with each of them by pdf_objcmp, under the allocation lock. In
// MuPDF 1.21 two dictionaries that read alike are then looked up in their
// documents' cross-reference tables, which can grow a table of a document
// whose lock the looking thread does not hold (and never needs to). Nor
// are they the same: their references are numbers in two different files,
// so a page could be handed another document's font. Objects of two
// documents are therefore never equal, and neither is looked into. The
// linker sends every call of pdf_objcmp here (--wrap, cmake/MuPDF.cmake);
// this file is in every program that uses MuPDF, as its context is.
extern "C" int __real_pdf_objcmp(fz_context* ctx, pdf_obj* a, pdf_obj* b);

extern "C" int __wrap_pdf_objcmp(fz_context* ctx, pdf_obj* a, pdf_obj* b)
{
    pdf_document* first = pdf_get_bound_document(ctx, a);
    pdf_document* second = pdf_get_bound_document(ctx, b);
    if (first && second && first != second)
        return 1;
    return __real_pdf_objcmp(ctx, a, b);
}

// Reads of objects from other MuPDF files (pdf_resolve_indirect's above
// all) come here, so that an object a damaged object stream cannot give is
// refused at once after the first try (damaged/PdfUnreadableObjects.h sets
// the reading).
extern "C" pdf_xref_entry* __real_pdf_cache_object(fz_context* ctx, pdf_document* doc, int num);

namespace {

std::atomic<davu::mu::ObjectRead> objectRead{__real_pdf_cache_object};

} // namespace

void davu::mu::readObjectsThrough(ObjectRead read)
{
    objectRead.store(read ? read : __real_pdf_cache_object, std::memory_order_release);
}

extern "C" pdf_xref_entry* __wrap_pdf_cache_object(fz_context* ctx, pdf_document* doc, int num)
{
    return objectRead.load(std::memory_order_acquire)(ctx, doc, num);
}

// MuPDF gives up on a page whose chain of /Parent comes back on itself (two
// nodes each other's parent): every lookup of a key the page inherits
// throws, so the page can neither be drawn nor read nor copied, though
// other readers read it, taking what the tree gives on the way to it. Here
// such a chain ends where it comes back: what it held up to there is
// inherited, and a key none of it holds is absent. The linker sends every
// call of pdf_dict_get_inheritable here (--wrap, cmake/MuPDF.cmake).
extern "C" pdf_obj* __wrap_pdf_dict_get_inheritable(fz_context* ctx, pdf_obj* node, pdf_obj* key)
{
    // Brent's way of finding a loop: `mark` stands still while `node` runs
    // on, and moves up to it after twice as many steps each time, so a loop
    // brings `node` back to it without a list of what was seen.
    pdf_obj* mark = nullptr;
    for (long long steps = 0, stretch = 1; node; ++steps) {
        if (pdf_obj* value = pdf_dict_get(ctx, node, key))
            return value;
        if (steps == stretch) {
            mark = pdf_resolve_indirect(ctx, node);
            stretch *= 2;
        }
        node = pdf_dict_get(ctx, node, PDF_NAME(Parent));
        if (node && pdf_resolve_indirect(ctx, node) == mark)
            return nullptr;
    }
    return nullptr;
}

// MuPDF opens every stream stored in a file (to draw it, to write it, to
// copy it into another document) through its endstream filter, which
// reads the stream's /Length and, where "endstream" does not follow, reads
// on to the next one. A /Length that runs past its stream's end then took
// in the objects after it, and a write carried them as the stream's data
// (another page's text drawn on the page). Here the filter is given the
// length readers read (PdfStreamBytes.h). Where that ends at an
// "endstream" with a byte changed, the filter, finding no keyword there,
// would read on all the same: those bytes are read as they are, through
// no filter that looks for it. The linker sends every call of
// fz_open_endstream_filter here (--wrap, cmake/MuPDF.cmake).
extern "C" fz_stream* __real_fz_open_endstream_filter(fz_context* ctx, fz_stream* chain, uint64_t len, int64_t offset);

extern "C" fz_stream* __wrap_fz_open_endstream_filter(fz_context* ctx, fz_stream* chain, uint64_t len, int64_t offset)
{
    if (chain && len > 0) {
        bool exact = false;
        len = davu::detail::streamLengthReadersRead(ctx, chain, offset, len, &exact);
        if (exact)
            return fz_open_null_filter(ctx, chain, len, offset);
    }
    return __real_fz_open_endstream_filter(ctx, chain, len, offset);
}
