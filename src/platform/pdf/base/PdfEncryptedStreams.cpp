// Empty streams before an encrypted write (PdfEncryptedStreams.h).
#include "PdfEncryptedStreams.h"

#include "PdfDocumentState.h"

namespace davu::detail {

namespace {

// zlib's stream for zero input bytes.
constexpr unsigned char deflatedNothing[] = {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};

// The largest /Length an encrypted empty stream is stored with (an AES
// initialisation vector and one block of padding); anything longer holds data.
constexpr int largestEmptyLength = 32;

// Whether a write with `options` encrypts what it writes of `doc`.
bool encrypts(pdf_document* doc, const pdf_write_options* options)
{
    if (options->do_encrypt == PDF_ENCRYPT_NONE)
        return false;
    if (options->do_encrypt == PDF_ENCRYPT_KEEP)
        return doc->crypt != nullptr;
    return true;
}

// Plain C-style: runs under fz_try.
void mendIfEmpty(fz_context* ctx, pdf_document* doc, int num)
{
    pdf_obj* obj = pdf_load_object(ctx, doc, num);
    fz_buffer* raw = nullptr;
    fz_buffer* filled = nullptr;
    pdf_obj* ref = nullptr;
    fz_var(raw);
    fz_var(filled);
    fz_var(ref);
    fz_try(ctx)
    {
        const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
        // A stream read from the file is only loaded when its stored length
        // could be that of no bytes; one changed in memory is looked at directly.
        const bool inMemory = entry->stm_buf != nullptr;
        if (pdf_obj_num_is_stream(ctx, doc, num) && (inMemory || pdf_dict_get_int(ctx, obj, PDF_NAME(Length)) <= largestEmptyLength)) {
            raw = pdf_load_raw_stream_number(ctx, doc, num);
            if (fz_buffer_storage(ctx, raw, nullptr) == 0) {
                filled = fz_new_buffer_from_copied_data(ctx, deflatedNothing, sizeof deflatedNothing);
                ref = pdf_new_indirect(ctx, doc, num, 0);
                pdf_update_stream(ctx, doc, ref, filled, 1);
                pdf_dict_put(ctx, obj, PDF_NAME(Filter), PDF_NAME(FlateDecode));
                pdf_dict_del(ctx, obj, PDF_NAME(DecodeParms));
                pdf_dict_del(ctx, obj, PDF_NAME(DL));
            }
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ref);
        fz_drop_buffer(ctx, filled);
        fz_drop_buffer(ctx, raw);
        pdf_drop_obj(ctx, obj);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

} // namespace

void fillEmptyStreamsBeforeEncryptedWrite(fz_context* ctx, pdf_document* doc, const pdf_write_options* options)
{
    if (!encrypts(doc, options))
        return;
    int count = 0;
    if (mu::guarded(ctx, [&] { count = pdf_xref_len(ctx, doc); }).failed())
        return;
    for (int num = 1; num < count; ++num) {
        // An appended update writes only what changed: the file's own
        // streams are written as they are and need nothing.
        int skip = 0;
        mu::guarded(ctx, [&] { skip = options->do_incremental && !pdf_xref_is_incremental(ctx, doc, num); });
        // The writer meets an unreadable object on its own and says so.
        if (!skip)
            mu::guarded(ctx, [&] { mendIfEmpty(ctx, doc, num); });
    }
}

} // namespace davu::detail
