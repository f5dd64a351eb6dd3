#include "PdfStreamBytes.h"

#include "PdfRepairFlagHeld.h"
#include "PdfTokenizer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

namespace davu::detail {

namespace {

const char endstream[] = "endstream";
constexpr int64_t keywordSize = sizeof endstream - 1;
constexpr int64_t searchChunk = 16 * 1024;

// Where "endstream" stands after `at` of the file, white space before it
// passed over, as readers check a stream's end; -1 where it does not.
// Plain C-style.
int64_t keywordAfter(fz_context* ctx, fz_stream* file, int64_t at)
{
    unsigned char bytes[64];
    fz_seek(ctx, file, at, SEEK_SET);
    const size_t n = fz_read(ctx, file, bytes, sizeof bytes);
    size_t i = 0;
    while (i < n && PdfTokenizer::isSpace(bytes[i]))
        ++i;
    return n >= i + keywordSize && std::memcmp(bytes + i, endstream, keywordSize) == 0 ? at + int64_t(i) : -1;
}

bool endsAt(fz_context* ctx, fz_stream* file, int64_t at)
{
    return keywordAfter(ctx, file, at) >= 0;
}

// The length of the stream whose data starts at `start`: up to its first
// "endstream", less the end of line before that keyword; -1 where none
// starts within `reach` bytes of `start`. Plain C-style.
int64_t lengthToItsEnd(fz_context* ctx, fz_stream* file, int64_t start, uint64_t reach)
{
    unsigned char bytes[searchChunk + keywordSize];
    for (int64_t at = start; uint64_t(at - start) <= reach; at += searchChunk) {
        fz_seek(ctx, file, at, SEEK_SET);
        const size_t n = fz_read(ctx, file, bytes, sizeof bytes);
        const unsigned char* found = std::search(bytes, bytes + n, endstream, endstream + keywordSize);
        if (found != bytes + n) {
            int64_t end = at + (found - bytes);
            if (uint64_t(end - start) > reach)
                return -1;
            unsigned char eol[2] = {0, 0};
            const int64_t back = std::min<int64_t>(end - start, 2);
            fz_seek(ctx, file, end - back, SEEK_SET);
            fz_read(ctx, file, eol + 2 - back, size_t(back));
            if (end > start && eol[1] == '\n') {
                --end;
                eol[1] = eol[0];
            }
            if (end > start && eol[1] == '\r')
                --end;
            return end - start;
        }
        if (n < sizeof bytes)
            return -1;
    }
    return -1;
}

constexpr int maxDictionaryTokens = 4096;     // a stream's dictionary is shorter
constexpr qint64 dictionaryReach = 64 * 1024; // in bytes, likewise

// The /Length, a number, that the file writes for the stream whose data
// starts at `start`: in the dictionary of the nearest object header before
// it whose "stream" keyword leads there over white space; -1 where there is
// none within `dictionaryReach` bytes, or it writes a reference.
int64_t lengthWrittenBefore(PdfTokenizer& tokens, qint64 start)
{
    // Most dictionaries stand in the first reach; the second reads on.
    for (const qint64 reach : {qint64(2048), dictionaryReach}) {
        const qint64 from = std::max<qint64>(0, start - reach);
        const QByteArray before = tokens.bytes(from, start - from);
        for (qsizetype at = before.lastIndexOf("obj"); at >= 0; at = at > 0 ? before.lastIndexOf("obj", at - 1) : -1) {
            const std::optional<PdfTokenizer::ObjectHeader> header = tokens.objectHeaderEndingAt(from + at);
            if (!header)
                continue;
            const WrittenStreamDictionary dictionary = writtenStreamDictionary(tokens, header->offset);
            if (dictionary.lengthGeneration >= 0 || dictionary.streamKeywordEnd < 0
                || dictionary.streamKeywordEnd >= start)
                return -1;
            for (qint64 p = dictionary.streamKeywordEnd; p < start; ++p) {
                const int c = tokens.byteAt(p);
                if (c < 0 || !PdfTokenizer::isSpace(uchar(c)))
                    return -1;
            }
            return dictionary.length;
        }
        if (from == 0)
            break;
    }
    return -1;
}

// The length of the stream whose data starts at `start` where its bytes end
// at a damaged "endstream" (endsAtDamagedKeyword): `given` where it is
// there; where the keyword stands right at `given` (MuPDF's repair measures
// a stream whose /Length it found no keyword after up to the next one), the
// /Length the file writes, where it ends there; else -1. Reads are guarded:
// nothing here throws MuPDF's errors.
int64_t lengthToDamagedKeyword(fz_context* ctx, fz_stream* file, int64_t start, uint64_t given, bool keywordAtGiven)
{
    PdfTokenizer tokens = streamTokens(ctx, file, 4096);
    if (!keywordAtGiven)
        return endsAtDamagedKeyword(tokens, start + int64_t(given)) ? int64_t(given) : -1;
    const int64_t written = lengthWrittenBefore(tokens, start);
    return written >= 0 && uint64_t(written) < given && endsAtDamagedKeyword(tokens, start + written) ? written : -1;
}

} // namespace

uint64_t streamLengthReadersRead(fz_context* ctx, fz_stream* file, int64_t start, uint64_t given, bool* exact)
{
    if (exact)
        *exact = false;
    if (start < 0)
        return given;
    const bool fits = given < uint64_t(INT64_MAX - start);
    const int64_t keyword = fits ? keywordAfter(ctx, file, start + int64_t(given)) : -1;
    // White space before the keyword: the length as a producer writes it.
    if (keyword > start + int64_t(given))
        return given;
    if (fits) {
        const int64_t damaged = lengthToDamagedKeyword(ctx, file, start, given, keyword >= 0);
        if (damaged >= 0) {
            if (exact)
                *exact = true;
            return uint64_t(damaged);
        }
    }
    if (keyword >= 0)
        return given;
    const int64_t toItsEnd = lengthToItsEnd(ctx, file, start, given);
    return toItsEnd >= 0 && uint64_t(toItsEnd) < given ? uint64_t(toItsEnd) : given;
}

WrittenStreamDictionary writtenStreamDictionary(PdfTokenizer& tokens, qint64 ofs)
{
    using Kind = PdfTokenizer::Kind;
    WrittenStreamDictionary written;
    const std::optional<PdfTokenizer::ObjectHeader> header = tokens.objectHeader(ofs);
    if (!header)
        return written;
    tokens.seek(header->end);
    const PdfTokenizer::Token open = tokens.next();
    if (open.kind != Kind::delimiter || open.text != "<<")
        return written;
    bool lengthRead = false;
    for (int depth = 1, count = 0; count < maxDictionaryTokens; ++count) {
        const PdfTokenizer::Token token = tokens.next();
        if (token.kind == Kind::delimiter && (token.text == "<<" || token.text == "[")) {
            ++depth;
        } else if (token.kind == Kind::delimiter && (token.text == ">>" || token.text == "]")) {
            if (--depth == 0) {
                if (tokens.next().isKeyword("stream"))
                    written.streamKeywordEnd = tokens.position();
                return written;
            }
        } else if (token.kind == Kind::end || token.isKeyword("stream") || token.isKeyword("endobj")) {
            return written;
        } else if (depth == 1 && !lengthRead && token.kind == Kind::name && token.text == "Length") {
            // The first /Length, as the file's readers take it.
            lengthRead = true;
            const PdfTokenizer::Token value = tokens.next();
            if (value.kind != Kind::integer)
                return written;
            written.length = value.value;
            // "12 0 R": the number that object holds.
            const qint64 after = tokens.position();
            const PdfTokenizer::Token generation = tokens.next();
            if (generation.kind == Kind::integer && tokens.next().isKeyword("R"))
                written.lengthGeneration = int(std::clamp<int64_t>(generation.value, 0, INT_MAX));
            else
                tokens.seek(after);
        }
    }
    return written;
}

bool endsAtDamagedKeyword(PdfTokenizer& tokens, qint64 at)
{
    static constexpr QByteArrayView keyword("endstream");
    qint64 first = at;
    for (int c = tokens.byteAt(first); c >= 0 && PdfTokenizer::isSpace(uchar(c)); c = tokens.byteAt(first))
        ++first;
    // The changed byte may be the keyword's first, made white space.
    for (const qint64 start : {first, first - 1}) {
        if (start < at)
            continue;
        const QByteArray word = tokens.bytes(start, keyword.size());
        if (word.size() != keyword.size())
            continue;
        int changed = 0;
        for (qsizetype i = 0; i < word.size(); ++i)
            changed += word[i] != keyword[i];
        const int after = tokens.byteAt(start + keyword.size());
        if (changed != 1 || (after >= 0 && !PdfTokenizer::isDelimiter(uchar(after))))
            continue;
        tokens.seek(start + keyword.size());
        const PdfTokenizer::Token next = tokens.next();
        if (next.isKeyword("endobj") || tokens.objectHeader(next.offset))
            return true;
    }
    return false;
}

bool everyStreamEndsAtItsLength(fz_context* ctx, pdf_document* doc)
{
    if (!doc->file)
        return true;
    // Reading every object must not have MuPDF rebuild the table of a file
    // it read whole so far.
    const RepairFlagHeld heldOff(doc);
    bool every = true;
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_xref_len(ctx, doc); });
    for (int num = 1; num < count && every; ++num) {
        mu::guarded(ctx, [&] {
            // An object written since (MuPDF asks the section at its base,
            // which is the file's own until an update is begun).
            if (doc->num_incremental_sections > 0 && pdf_xref_is_incremental(ctx, doc, num))
                return;
            const pdf_xref_entry* entry = pdf_cache_object(ctx, doc, num);
            if (entry->type != 'n' || entry->stm_buf || entry->stm_ofs <= 0)
                return;
            pdf_obj* length = pdf_dict_get(ctx, entry->obj, PDF_NAME(Length));
            const int64_t given =
                isSoundStreamLength(ctx, length) ? pdf_to_int64(ctx, pdf_resolve_indirect(ctx, length)) : -1;
            every = given >= 0 && given < INT64_MAX - entry->stm_ofs && endsAt(ctx, doc->file, entry->stm_ofs + given);
        });
    }
    return every;
}

bool isSoundStreamLength(fz_context* ctx, pdf_obj* length)
{
    for (int hop = 0; hop < 8 && pdf_is_indirect(ctx, length); ++hop)
        length = pdf_resolve_indirect(ctx, length);
    return !pdf_is_indirect(ctx, length) && pdf_is_number(ctx, length) && pdf_to_int64(ctx, length) >= 0;
}

bool filterParametersFit(fz_context* ctx, pdf_obj* dict)
{
    pdf_obj* filters = pdf_dict_geta(ctx, dict, PDF_NAME(Filter), PDF_NAME(F));
    pdf_obj* params = pdf_dict_geta(ctx, dict, PDF_NAME(DecodeParms), PDF_NAME(DP));
    return !pdf_is_array(ctx, filters) || !pdf_is_array(ctx, params)
           || pdf_array_len(ctx, params) == pdf_array_len(ctx, filters);
}

fz_buffer* loadRawStream(fz_context* ctx, pdf_document* doc, int num)
{
    pdf_obj* dict = pdf_load_object(ctx, doc, num);
    int sound = 0;
    fz_try(ctx)
    {
        sound = isSoundStreamLength(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Length)));
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    const pdf_xref_entry* entry = pdf_cache_object(ctx, doc, num);
    if (sound || entry->stm_buf || entry->stm_ofs <= 0 || !doc->file)
        return pdf_load_raw_stream_number(ctx, doc, num);
    // Read from where the bytes start, looking for "endstream" from the
    // first byte on.
    fz_stream* bytes = fz_open_endstream_filter(ctx, doc->file, 0, entry->stm_ofs);
    fz_stream* plain = nullptr;
    fz_buffer* out = nullptr;
    fz_var(plain);
    fz_try(ctx)
    {
        plain =
            doc->crypt ? pdf_open_crypt(ctx, bytes, doc->crypt, entry->num, entry->gen) : fz_keep_stream(ctx, bytes);
        out = fz_read_all(ctx, plain, 0);
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, plain);
        fz_drop_stream(ctx, bytes);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return out;
}

QByteArray flateOnlyStoredBytes(fz_context* ctx, pdf_document* doc, int num)
{
    pdf_obj* dict = pdf_load_object(ctx, doc, num);
    pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
    if (pdf_is_array(ctx, filter) && pdf_array_len(ctx, filter) == 1)
        filter = pdf_array_get(ctx, filter, 0);
    const bool flate =
        pdf_name_eq(ctx, filter, PDF_NAME(FlateDecode)) && !pdf_dict_get(ctx, dict, PDF_NAME(DecodeParms));
    pdf_drop_obj(ctx, dict);
    if (!flate)
        return {};
    fz_buffer* raw = loadRawStream(ctx, doc, num);
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx, raw, &data);
    // A QByteArray cannot fail but by aborting: the buffer is dropped.
    QByteArray stored(reinterpret_cast<const char*>(data), qsizetype(size));
    fz_drop_buffer(ctx, raw);
    return stored;
}

PdfTokenizer streamTokens(fz_context* ctx, fz_stream* file, qint64 window)
{
    // Its end is where its reads end: the size is not asked of it.
    constexpr qint64 unbounded = INT64_MAX / 2;
    return PdfTokenizer(
        [ctx, file](qint64 offset, char* into, qint64 size) {
            qint64 n = -1;
            mu::guarded(ctx, [&] {
                fz_seek(ctx, file, offset, SEEK_SET);
                n = qint64(fz_read(ctx, file, reinterpret_cast<unsigned char*>(into), size_t(size)));
            });
            return n;
        },
        unbounded, window);
}

} // namespace davu::detail
