#include "PdfClearStreams.h"

#include <cstdio>
#include <cstring>

#include "PdfRepairFlagHeld.h"

namespace davu::detail {

namespace {

// The encryption of V 4 and 5 has crypt filters and /EncryptMetadata; the
// older ones encrypt every stream.
bool hasCryptFilters(fz_context* ctx, pdf_obj* encrypt)
{
    return pdf_dict_get_int(ctx, encrypt, PDF_NAME(V)) >= 4;
}

// Streams naming no crypt filter of their own are left in clear: the
// default stream filter is /Identity, named or (its default) not.
bool streamsInClearByDefault(fz_context* ctx, pdf_obj* encrypt)
{
    if (!hasCryptFilters(ctx, encrypt))
        return false;
    pdf_obj* stmf = pdf_dict_get(ctx, encrypt, PDF_NAME(StmF));
    return !stmf || pdf_name_eq(ctx, stmf, PDF_NAME(Identity));
}

bool metadataInClear(fz_context* ctx, pdf_obj* encrypt)
{
    pdf_obj* flag = pdf_dict_get(ctx, encrypt, PDF_NAME(EncryptMetadata));
    return hasCryptFilters(ctx, encrypt) && pdf_is_bool(ctx, flag) && !pdf_to_bool(ctx, flag);
}

// Where /Crypt stands in a stream's /Filter: 0 for a lone name, its index
// in an array; -1 when it is not there.
int cryptFilterIndex(fz_context* ctx, pdf_obj* dict)
{
    pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
    if (pdf_name_eq(ctx, filter, PDF_NAME(Crypt)))
        return 0;
    for (int i = 0; i < pdf_array_len(ctx, filter); ++i) {
        if (pdf_name_eq(ctx, pdf_array_get(ctx, filter, i), PDF_NAME(Crypt)))
            return i;
    }
    return -1;
}

// The crypt filter a stream names in its /Filter (/Identity when /Crypt
// comes without a /Name), or null when it names none.
pdf_obj* namedCryptFilter(fz_context* ctx, pdf_obj* dict)
{
    const int index = cryptFilterIndex(ctx, dict);
    if (index < 0)
        return nullptr;
    pdf_obj* parms = pdf_dict_get(ctx, dict, PDF_NAME(DecodeParms));
    pdf_obj* name =
        pdf_dict_get(ctx, pdf_is_array(ctx, parms) ? pdf_array_get(ctx, parms, index) : parms, PDF_NAME(Name));
    return pdf_is_name(ctx, name) ? name : PDF_NAME(Identity);
}

// `dict`'s entry `key` (an array) without its member `index`, put in as a
// copy: an array other objects share stays as it is.
void dropMember(fz_context* ctx, pdf_obj* dict, pdf_obj* key, int index)
{
    pdf_obj* array = pdf_dict_get(ctx, dict, key);
    if (!pdf_is_array(ctx, array) || index >= pdf_array_len(ctx, array))
        return;
    pdf_obj* copy = pdf_copy_array(ctx, array);
    fz_try(ctx)
    {
        pdf_array_delete(ctx, copy, index);
        if (pdf_array_len(ctx, copy) > 0)
            pdf_dict_put(ctx, dict, key, copy);
        else
            pdf_dict_del(ctx, dict, key);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, copy);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

bool isMetadata(fz_context* ctx, pdf_obj* dict)
{
    return pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Type)), PDF_NAME(Metadata));
}

// Reads object `num`'s bytes as the file stores them, undecrypted, and
// holds them in its entry when it is metadata MuPDF would decrypt. Plain
// C-style: runs under fz_try.
void holdIfClearMetadata(fz_context* ctx, pdf_document* doc, int num)
{
    pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
    if (entry->type != 'n' || entry->stm_buf)
        return;
    entry = pdf_cache_object(ctx, doc, num);
    if (entry->stm_ofs <= 0 || entry->stm_buf || !isMetadata(ctx, entry->obj) || namedCryptFilter(ctx, entry->obj))
        return;
    const int length = pdf_dict_get_int(ctx, entry->obj, PDF_NAME(Length));
    fz_stream* stored = fz_open_endstream_filter(ctx, doc->file, uint64_t(length > 0 ? length : 0), entry->stm_ofs);
    fz_buffer* bytes = nullptr;
    fz_var(bytes);
    fz_try(ctx)
    {
        bytes = fz_read_all(ctx, stored, size_t(length > 0 ? length : 0));
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, stored);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    // Held as MuPDF holds a stream it made in memory, but left where the
    // file has it: nothing marks it changed.
    entry->stm_buf = bytes;
}

// The crypt filter MuPDF's writer encrypts every stream and string with:
// the string filter; null when that leaves them in clear.
pdf_obj* writersFilter(fz_context* ctx, pdf_obj* encrypt)
{
    if (!hasCryptFilters(ctx, encrypt))
        return PDF_NAME(StdCF); // what the filter of RC4 without crypt filters is parsed as
    pdf_obj* strf = pdf_dict_get(ctx, encrypt, PDF_NAME(StrF));
    return pdf_is_name(ctx, strf) && !pdf_name_eq(ctx, strf, PDF_NAME(Identity)) ? strf : nullptr;
}

// The file just written into `out`, read back to find where its objects lie.
struct WrittenFile {
    fz_stream* stream;
    pdf_document* doc;
};

// Where in `header` (`size` bytes) "/Length" is followed by `length` as a
// number: the first of its digits, -1 when nowhere.
ptrdiff_t lengthDigits(const char* header, size_t size, int length)
{
    char digits[16];
    const int count = std::snprintf(digits, sizeof digits, "%d", length);
    static const char key[] = "/Length";
    const size_t keySize = sizeof key - 1;
    for (size_t at = 0; at + keySize < size; ++at) {
        if (std::memcmp(header + at, key, keySize) != 0)
            continue;
        size_t p = at + keySize;
        while (p < size && (header[p] == ' ' || header[p] == '\n' || header[p] == '\r' || header[p] == '\t'))
            ++p;
        if (p == at + keySize || p + size_t(count) > size || std::memcmp(header + p, digits, size_t(count)) != 0)
            continue;
        const size_t end = p + size_t(count);
        if (end < size && header[end] >= '0' && header[end] <= '9')
            continue;
        return ptrdiff_t(p);
    }
    return -1;
}

// Where the dictionary of `header` (`size` bytes, up to the stream's
// bytes) closes: its last ">>", followed by nothing but the stream
// keyword; -1 when it is not so.
ptrdiff_t dictionaryEnd(const char* header, size_t size)
{
    static const char keyword[] = "stream";
    const size_t keywordSize = sizeof keyword - 1;
    size_t end = size;
    while (end > 0 && (header[end - 1] == '\n' || header[end - 1] == '\r'))
        --end;
    if (end < keywordSize || std::memcmp(header + end - keywordSize, keyword, keywordSize) != 0)
        return -1;
    end -= keywordSize;
    while (end > 0 && (header[end - 1] == ' ' || header[end - 1] == '\n' || header[end - 1] == '\r'))
        --end;
    return end >= 2 && header[end - 2] == '>' && header[end - 1] == '>' ? ptrdiff_t(end - 2) : -1;
}

// Object `num`, written by MuPDF's writer into `out` at or after `from`
// with its bytes encrypted, written over in clear where it lies: the bytes
// the writer encrypted (read back and decrypted with the document's own key
// when it was kept, else the stream's own), its /Length theirs. The room
// the encryption took goes to blanks at the end of its dictionary, so its
// "endstream" follows its bytes and nothing after the object moves. Plain
// C-style: runs under fz_try.
void writeOverInClear(fz_context* ctx, pdf_document* doc, int num, fz_output* out, int64_t from,
                      const pdf_write_options* options, pdf_obj* encrypt, WrittenFile* written)
{
    const bool kept = options->do_encrypt == PDF_ENCRYPT_KEEP;
    pdf_obj* filter = kept ? writersFilter(ctx, encrypt) : PDF_NAME(StdCF);
    if (!filter || (kept && !doc->crypt))
        return; // written in clear already
    if (!written->doc) {
        fz_flush_output(ctx, out);
        written->stream = fz_stream_from_output(ctx, out);
        written->doc = pdf_open_document_with_stream(ctx, written->stream);
        // Read without a key: only where the objects lie and their lengths.
        pdf_drop_crypt(ctx, written->doc->crypt);
        written->doc->crypt = nullptr;
    }
    if (num >= pdf_xref_len(ctx, written->doc))
        return;
    pdf_xref_entry* entry = pdf_cache_object(ctx, written->doc, num);
    if (entry->type != 'n' || entry->ofs < from || entry->stm_ofs <= entry->ofs)
        return;
    const int stored = pdf_dict_get_int(ctx, entry->obj, PDF_NAME(Length));
    const int64_t headerSize = entry->stm_ofs - entry->ofs;
    if (stored <= 0 || headerSize > (int64_t(1) << 20))
        fz_throw(ctx, FZ_ERROR_GENERIC, "object %d cannot be written in clear", num);

    char* object = nullptr;
    fz_buffer* clear = nullptr;
    fz_stream* part = nullptr;
    fz_stream* decrypted = nullptr;
    fz_var(object);
    fz_var(clear);
    fz_var(part);
    fz_var(decrypted);
    fz_try(ctx)
    {
        if (kept) {
            part = fz_open_null_filter(ctx, written->stream, uint64_t(stored), entry->stm_ofs);
            decrypted = pdf_open_crypt_with_filter(ctx, part, doc->crypt, filter, num, entry->gen);
            clear = fz_read_all(ctx, decrypted, size_t(stored));
        } else {
            clear = pdf_load_raw_stream_number(ctx, doc, num);
        }
        unsigned char* bytes = nullptr;
        const size_t size = fz_buffer_storage(ctx, clear, &bytes);
        const size_t room = size_t(stored) - size;
        if (size > size_t(stored))
            fz_throw(ctx, FZ_ERROR_GENERIC, "object %d cannot be written in clear", num);
        // The object as it will lie: its header with the room put in, then
        // its bytes; as long as what the writer wrote.
        const size_t total = size_t(headerSize) + size_t(stored);
        object = static_cast<char*>(fz_malloc(ctx, total));
        fz_seek(ctx, written->stream, entry->ofs, SEEK_SET);
        if (fz_read(ctx, written->stream, reinterpret_cast<unsigned char*>(object), size_t(headerSize))
            != size_t(headerSize))
            fz_throw(ctx, FZ_ERROR_GENERIC, "object %d cannot be read back", num);
        const ptrdiff_t digits = lengthDigits(object, size_t(headerSize), stored);
        const ptrdiff_t closing = dictionaryEnd(object, size_t(headerSize));
        if (digits < 0 || closing < digits)
            fz_throw(ctx, FZ_ERROR_GENERIC, "the length of object %d cannot be found", num);
        // The new length takes the old one's room, blanks before it.
        char number[16];
        const int wide = std::snprintf(nullptr, 0, "%d", stored);
        std::snprintf(number, sizeof number, "%*zu", wide, size);
        std::memcpy(object + digits, number, size_t(wide));
        std::memmove(object + closing + room, object + closing, size_t(headerSize - closing));
        std::memset(object + closing, ' ', room);
        std::memcpy(object + headerSize + room, bytes, size);
        fz_seek_output(ctx, out, entry->ofs, SEEK_SET);
        fz_write_data(ctx, out, object, total);
        fz_seek_output(ctx, out, 0, SEEK_END);
    }
    fz_always(ctx)
    {
        fz_free(ctx, object);
        fz_drop_buffer(ctx, clear);
        fz_drop_stream(ctx, decrypted);
        fz_drop_stream(ctx, part);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// Object `num`'s dictionary when it is a stream that can be read, borrowed;
// null otherwise (nor could the writer have written it). Plain C-style:
// runs under fz_try.
pdf_obj* streamDictionary(fz_context* ctx, pdf_document* doc, int num)
{
    pdf_obj* dict = nullptr;
    fz_var(dict);
    fz_try(ctx)
    {
        if (pdf_obj_num_is_stream(ctx, doc, num))
            dict = pdf_get_xref_entry_no_null(ctx, doc, num)->obj;
    }
    fz_catch(ctx)
    {
        if (fz_caught(ctx) == FZ_ERROR_MEMORY)
            fz_rethrow(ctx);
        dict = nullptr;
    }
    return dict;
}

bool inClearByItsFilter(fz_context* ctx, pdf_obj* dict)
{
    pdf_obj* named = namedCryptFilter(ctx, dict);
    return named && pdf_name_eq(ctx, named, PDF_NAME(Identity));
}

// Object `num`'s /Identity crypt filter taken out, its bytes held first:
// read from the file, they are left undecrypted only while the filter is
// named. Plain C-style: runs under fz_try.
void takeOutIdentityCryptFilter(fz_context* ctx, pdf_document* doc, int num)
{
    holdStoredStream(ctx, doc, num);
    pdf_obj* ref = pdf_new_indirect(ctx, doc, num, 0);
    fz_try(ctx)
    {
        dropIdentityCryptFilter(ctx, pdf_resolve_indirect(ctx, ref));
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ref);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

} // namespace

bool storedInClear(fz_context* ctx, pdf_obj* encrypt, pdf_obj* dict)
{
    if (!pdf_is_dict(ctx, encrypt))
        return false;
    if (pdf_obj* named = namedCryptFilter(ctx, dict))
        return pdf_name_eq(ctx, named, PDF_NAME(Identity));
    return streamsInClearByDefault(ctx, encrypt) || (metadataInClear(ctx, encrypt) && isMetadata(ctx, dict));
}

void holdStoredStream(fz_context* ctx, pdf_document* doc, int num)
{
    fz_buffer* raw = pdf_load_raw_stream_number(ctx, doc, num);
    pdf_obj* ref = nullptr;
    fz_var(ref);
    fz_try(ctx)
    {
        ref = pdf_new_indirect(ctx, doc, num, 0);
        pdf_update_stream(ctx, doc, ref, raw, 1);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ref);
        fz_drop_buffer(ctx, raw);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

void dropIdentityCryptFilter(fz_context* ctx, pdf_obj* dict)
{
    if (!inClearByItsFilter(ctx, dict))
        return;
    const int index = cryptFilterIndex(ctx, dict);
    if (pdf_is_name(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Filter)))) {
        pdf_dict_del(ctx, dict, PDF_NAME(Filter));
        pdf_dict_del(ctx, dict, PDF_NAME(DecodeParms));
        return;
    }
    dropMember(ctx, dict, PDF_NAME(Filter), index);
    dropMember(ctx, dict, PDF_NAME(DecodeParms), index);
}

void holdClearStreams(fz_context* ctx, pdf_document* doc)
{
    if (!doc || !doc->crypt)
        return;
    // MuPDF decrypts streams by the default stream filter alone: only
    // metadata left in clear by /EncryptMetadata false comes out garbled.
    int wanted = 0;
    mu::guarded(ctx, [&] {
        pdf_obj* encrypt = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Encrypt));
        wanted = metadataInClear(ctx, encrypt) && !streamsInClearByDefault(ctx, encrypt);
    });
    if (!wanted)
        return;
    // Looking may load every object: what it loads goes again after it,
    // and what cannot be read stays as MuPDF reads it.
    const RepairFlagHeld unrepaired(doc);
    int count = 0;
    mu::guarded(ctx, [&] {
        pdf_mark_xref(ctx, doc);
        count = pdf_xref_len(ctx, doc);
    });
    for (int num = 1; num < count; ++num) {
        if (mu::guarded(ctx, [&] { holdIfClearMetadata(ctx, doc, num); }).code == FZ_ERROR_MEMORY)
            break;
    }
    mu::guarded(ctx, [&] { pdf_clear_xref_to_mark(ctx, doc); });
}

void writeKeepingClearStreams(fz_context* ctx, pdf_document* doc, fz_output* out, const pdf_write_options* options)
{
    const int64_t from = fz_tell_output(ctx, out);
    if (options->do_encrypt == PDF_ENCRYPT_NONE) {
        // Written without protection, a stream says nothing of crypt filters.
        const int count = pdf_xref_len(ctx, doc);
        for (int num = 1; num < count; ++num) {
            if (pdf_obj* dict = streamDictionary(ctx, doc, num); dict && inClearByItsFilter(ctx, dict))
                takeOutIdentityCryptFilter(ctx, doc, num);
        }
        pdf_write_document(ctx, doc, out, options);
        return;
    }
    pdf_write_document(ctx, doc, out, options);
    // The protection written: the document's own, or the new one the writer
    // put in its trailer.
    pdf_obj* encrypt = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Encrypt));
    if (!pdf_is_dict(ctx, encrypt))
        return;
    WrittenFile written = {nullptr, nullptr};
    fz_var(written.stream);
    fz_var(written.doc);
    fz_try(ctx)
    {
        const int count = pdf_xref_len(ctx, doc);
        for (int num = 1; num < count; ++num) {
            // An appended update holds only the objects it changed.
            if (options->do_incremental && !pdf_xref_is_incremental(ctx, doc, num))
                continue;
            pdf_obj* dict = streamDictionary(ctx, doc, num);
            if (dict && storedInClear(ctx, encrypt, dict))
                writeOverInClear(ctx, doc, num, out, from, options, encrypt, &written);
        }
    }
    fz_always(ctx)
    {
        pdf_drop_document(ctx, written.doc);
        fz_drop_stream(ctx, written.stream);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

} // namespace davu::detail
