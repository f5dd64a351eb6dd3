#pragma once

// Internal to src/platform/pdf: a stream's bytes read as they are stored,
// whatever its dictionary says about them. A /Length that leads nowhere
// sound (a negative number, a loop of references, anything but a number)
// made MuPDF ask for a buffer of that many bytes, and the write or copy
// fail as if memory had run out.

#include <QByteArray>

#include <cstdint>

#include "MuContext.h"
#include "PdfTokenizer.h"

namespace davu::detail {

// How many bytes of the stream whose data starts at `start` of `file` every
// write and copy takes, its dictionary giving `given`: `given` where
// "endstream" follows them (white space passed over) or ends later; where
// the first "endstream" after `start` comes before `given` does, the bytes
// up to it, less the end of line before it. A /Length that runs past its
// stream's end (a producer's miscount) made MuPDF read on from there to the
// next "endstream", taking in the objects after it (another page's text),
// where Poppler and pdf.js stop at the stream's end. One short of its data
// is left as given: MuPDF reads on to the keyword, as the others do.
// Where the /Length the file writes ends at "endstream" with one byte
// changed, followed by "endobj" or the next object's header
// (endsAtDamagedKeyword), that /Length; also where MuPDF's repair measured
// the stream on to the next "endstream" and `given` is that measure (then
// only a /Length written as a number, not a reference, is known); then
// `*exact` (when given) is set: no keyword is to be looked for after the
// bytes, since MuPDF's reading, finding none, would read on into the next
// objects. The one rule for the document's reading of its streams (MuPDF's
// opening of a stored stream comes here: MuContext.cpp) and for the update
// of a damaged file (damaged/PdfTrueLengthStreams). Moves `file`. Plain
// C-style.
uint64_t streamLengthReadersRead(fz_context* ctx, fz_stream* file, int64_t start, uint64_t given,
                                 bool* exact = nullptr);

// A stream's dictionary as the file's bytes write it.
struct WrittenStreamDictionary {
    // Its /Length: the number (every digit taken, as readers that take them
    // all read it; MuPDF's lexer keeps the low 32 bits of a longer one), or
    // where it is a reference, the object number; -1 where none is written.
    int64_t length = -1;
    int lengthGeneration = -1;    // of the reference; -1 where it is a number
    qint64 streamKeywordEnd = -1; // just past "stream" where the dictionary is closed and that follows
};

// The dictionary of the object whose header starts at the first token at
// or after `ofs`, read through `tokens`; empty where no header stands there.
WrittenStreamDictionary writtenStreamDictionary(PdfTokenizer& tokens, qint64 ofs);

// Whether the bytes from `at` on read, white space passed over, as
// "endstream" with exactly one of its bytes changed (into any byte, white
// space or a delimiter too), ending a token, then "endobj" or an object's
// header: the keyword of a stream whose data ends at `at`, a bit of it
// flipped. Poppler takes such a stream's /Length as it stands; MuPDF and
// pdf.js read on to the next "endstream", through the objects after it.
bool endsAtDamagedKeyword(PdfTokenizer& tokens, qint64 at);

// Whether every stream `doc`'s file stores (not one the document changed)
// ends where its /Length says: "endstream" follows, white space passed
// over. Reads every object. Plain C-style, never throws.
bool everyStreamEndsAtItsLength(fz_context* ctx, pdf_document* doc);

// Whether `length`, a stream's /Length, gives a length a reader can take: a
// number no less than 0, directly or at the end of a short chain of
// references. Plain C-style.
bool isSoundStreamLength(fz_context* ctx, pdf_obj* length);

// Whether a stream's /DecodeParms fits its /Filter: one entry per filter
// when the filters are an array. MuPDF's writer fails on a shorter list
// ("index out of bounds") when it takes a filter off a stream.
bool filterParametersFit(fz_context* ctx, pdf_obj* dict);

// The stream's bytes as stored (decrypted when the document is): by its
// /Length when that is sound, else from where they start up to
// "endstream". Never changes the document. Plain C-style.
fz_buffer* loadRawStream(fz_context* ctx, pdf_document* doc, int num);

// Stream `num`'s bytes as stored (loadRawStream) where Flate, without
// parameters, is its only filter, as an object stream's usually is; empty
// otherwise. Plain C-style.
QByteArray flateOnlyStoredBytes(fz_context* ctx, pdf_document* doc, int num);

// The bytes `file` reads, as tokens read `window` bytes at a time; the
// stream must outlive them.
PdfTokenizer streamTokens(fz_context* ctx, fz_stream* file, qint64 window = 16 * 1024);

} // namespace davu::detail
