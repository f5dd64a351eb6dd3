// Copies of an update's changed objects for readers that rebuild a damaged
// file's table (PdfRepairScanCopies.h).
#include "PdfRepairScanCopies.h"

#include <algorithm>

#include "platform/pdf/base/PdfDocumentState.h"
#include "platform/pdf/base/PdfObjectStreamPacking.h"

namespace davu::detail {

namespace {

// Whether the update writes `num` as an object other than a stream, which
// an object stream can hold.
bool copied(fz_context* ctx, pdf_document* doc, int num)
{
    if (!pdf_xref_is_incremental(ctx, doc, num))
        return false;
    const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
    // An object stream's member has no generation ('o' keeps its place in
    // the stream there); one standing alone must have the 0 it would get.
    return (entry->type == 'o' || (entry->type == 'n' && entry->gen == 0)) && entry->obj && !entry->stm_buf
           && !pdf_is_stream(ctx, entry->obj) && !pdf_is_null(ctx, entry->obj);
}

// Fills `header` and `body`, the object stream's two parts: pairs of number
// and offset, then the objects. How many it holds. Plain C-style.
int fillCopies(fz_context* ctx, pdf_document* doc, int fileLength, fz_buffer* header, fz_buffer* body)
{
    int count = 0;
    for (int num = 1; num < fileLength; ++num) {
        if (!copied(ctx, doc, num))
            continue;
        fz_append_printf(ctx, header, "%d %d ", num, int(fz_buffer_storage(ctx, body, nullptr)));
        size_t length = 0;
        char* text = pdf_sprint_obj(ctx, nullptr, 0, &length, pdf_get_xref_entry_no_null(ctx, doc, num)->obj, 1, 0);
        fz_try(ctx)
        {
            fz_append_data(ctx, body, text, length);
            fz_append_byte(ctx, body, '\n');
        }
        fz_always(ctx) fz_free(ctx, text);
        fz_catch(ctx) fz_rethrow(ctx);
        ++count;
    }
    return count;
}

} // namespace

mu::Caught writeRepairScanCopies(fz_context* ctx, PdfDocumentState& state, int fileLength, fz_output* out,
                                 bool* written)
{
    *written = false;
    pdf_document* doc = state.doc;
    if (doc->num_incremental_sections == 0 || !keptObjectStreams(ctx, state))
        return {};
    fz_buffer* header = nullptr;
    fz_buffer* body = nullptr;
    fz_buffer* sealed = nullptr;
    int count = 0;
    mu::Caught caught = mu::guarded(ctx, [&] {
        header = fz_new_buffer(ctx, 1024);
        body = fz_new_buffer(ctx, 16 * 1024);
        count = fillCopies(ctx, doc, std::min(fileLength, pdf_xref_len(ctx, doc)), header, body);
        if (count == 0)
            return;
        const int first = int(fz_buffer_storage(ctx, header, nullptr));
        fz_append_buffer(ctx, header, body);
        // Past every object the update numbers, the cross-reference stream
        // its writer makes last included: of two objects of one number, a
        // scan keeps the later.
        const int num = pdf_xref_len(ctx, doc) + 1;
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(ctx, header, &data);
        sealed = doc->crypt ? encryptedData(ctx, doc->crypt, num, 0, data, size) : fz_keep_buffer(ctx, header);
        const size_t length = fz_buffer_storage(ctx, sealed, &data);
        fz_write_printf(ctx, out, "\n%d 0 obj\n<</Type/ObjStm/N %d/First %d/Length %zu>>\nstream\n", num, count, first,
                        length);
        fz_write_data(ctx, out, data, length);
        fz_write_string(ctx, out, "\nendstream\nendobj\n");
    });
    mu::guarded(ctx, [&] {
        fz_drop_buffer(ctx, sealed);
        fz_drop_buffer(ctx, body);
        fz_drop_buffer(ctx, header);
    });
    *written = !caught.failed() && count > 0;
    return caught;
}

} // namespace davu::detail
