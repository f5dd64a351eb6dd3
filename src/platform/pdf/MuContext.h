#pragma once

// Internal to src/platform/pdf: MuPDF contexts and error conversion.

// MuPDF's headers are read as the library was built, with NDEBUG (as
// Debian builds it), whatever this build's: without it, their inline
// fz_lock and fz_unlock call lock checks (fz_lock_debug_lock) that only a
// debug build of MuPDF defines, and a Debug build of ours would not link.
#ifndef NDEBUG
#define NDEBUG
#define DAVU_MUPDF_HEADERS_SET_NDEBUG
#endif
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
#ifdef DAVU_MUPDF_HEADERS_SET_NDEBUG
#undef NDEBUG
#undef DAVU_MUPDF_HEADERS_SET_NDEBUG
// MuPDF's headers read <assert.h>: read again, assert checks again.
#include <assert.h>
#endif

#include <type_traits>

#include "PdfError.h"

namespace davu::mu {

// The calling thread's MuPDF context: one clone per thread of a shared base
// context that carries the locks, font and resource caches. Clones die with
// their thread; the base lives for the whole process.
fz_context* context();

// Outcome of one guarded MuPDF call, filled inside fz_catch.
struct Caught {
    int code = 0; // FZ_ERROR_*; 0 = no error
    char message[256] = {};
    int systemError = 0; // the errno of a write the file system refused (throwRefusedWrite)
    bool failed() const { return code != 0; }
};

void copyCaught(fz_context* ctx, Caught& out);

// Throws "`what`: <the system's words for `error`>" from an output of ours
// whose file the file system refused, keeping `error` for the Caught that
// catches it (MuPDF's errors carry text only).
[[noreturn]] void throwRefusedWrite(fz_context* ctx, const char* what, int error);

// Runs `body` under fz_try. The body must be plain C-style code: MuPDF calls,
// raw pointers and trivially destructible locals only, since a MuPDF error
// longjmps out of it. Never inlined: the setjmp then lives in this frame
// alone, and the caller's variables that the body writes through its
// captures stay in memory, valid after a longjmp.
template <typename Body>
[[gnu::noinline]] Caught guarded(fz_context* ctx, Body&& body)
{
    Caught caught;
    fz_try(ctx) { body(); }
    fz_catch(ctx) { copyCaught(ctx, caught); }
    return caught;
}

// While on, MuPDF's allocations on the calling thread come zeroed: for the
// MuPDF calls that fill only part of what they allocate. Returns what it was.
bool zeroAllocations(bool on);

// While one is set on a thread, MuPDF's allocations there fail when larger
// than `largest`, and all of them once `*stop` is non-zero; MuPDF then gives
// its work up as out of memory, and `refused` is set. For page work that
// must end: a decoder (JBIG2's, say) that makes a picture of gigabytes runs
// for minutes inside one call, where no cookie is looked at, but it
// allocates that picture first. No block is refused while the thread holds
// one of MuPDF's locks for anything but the allocation itself: a refusal
// makes MuPDF empty its store to find room, which must not happen under a
// walk of the store (its lookups allocate while they compare keys) nor
// under a lock the emptying takes again.
struct AllocationLimit {
    size_t largest = 0;
    const int* stop = nullptr; // read as the thread allocates; set by another
    bool refused = false;
};
// Sets `limit` (null for none) on the calling thread; returns the one before.
AllocationLimit* limitAllocations(AllocationLimit* limit);

// Every read of an object from a PDF file by MuPDF (pdf_cache_object, the
// linker sends its calls here) goes through `read` from when it is set, in
// every thread; until then, straight to MuPDF. `read` is given MuPDF's own
// reading, to call in turn. For the code that reads damaged files (which
// sets it when it first keeps something for a document), so that this file
// knows nothing of it. Plain C-style: `read` throws MuPDF errors.
using ObjectRead = pdf_xref_entry* (*)(fz_context* ctx, pdf_document* doc, int num);
void readObjectsThrough(ObjectRead read);

// A failure in our own words, as MuPDF reports its own.
Caught caughtMessage(const QString& message);

// Maps a caught MuPDF error to our error value; `fallback` names the failed
// operation (MuPDF's own codes are too coarse to choose it).
PdfError toError(const Caught& caught, PdfErrorCode fallback);

} // namespace davu::mu
