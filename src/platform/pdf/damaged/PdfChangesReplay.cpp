#include "PdfChangesReplay.h"

#include "platform/pdf/base/PdfRepairFlagHeld.h"

namespace davu::detail {

namespace {

// `obj` of `from` made again in `doc`, references kept by number. Plain
// C-style: runs under fz_try; depth bounds hostile nesting.
pdf_obj* rebuilt(fz_context* ctx, pdf_document* doc, pdf_obj* obj, int depth)
{
    if (depth > 100)
        fz_throw(ctx, FZ_ERROR_GENERIC, "object nested too deeply");
    if (pdf_is_indirect(ctx, obj))
        return pdf_new_indirect(ctx, doc, pdf_to_num(ctx, obj), pdf_to_gen(ctx, obj));
    const bool dict = pdf_is_dict(ctx, obj);
    if (!dict && !pdf_is_array(ctx, obj)) {
        // Names, numbers, strings, booleans and null belong to no document.
        return pdf_keep_obj(ctx, obj);
    }
    const int n = dict ? pdf_dict_len(ctx, obj) : pdf_array_len(ctx, obj);
    pdf_obj* out = dict ? pdf_new_dict(ctx, doc, n) : pdf_new_array(ctx, doc, n);
    fz_try(ctx)
    {
        for (int i = 0; i < n; ++i) {
            if (dict)
                pdf_dict_put_drop(ctx, out, pdf_dict_get_key(ctx, obj, i),
                                  rebuilt(ctx, doc, pdf_dict_get_val(ctx, obj, i), depth + 1));
            else
                pdf_array_push_drop(ctx, out, rebuilt(ctx, doc, pdf_array_get(ctx, obj, i), depth + 1));
        }
    }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, out);
        fz_rethrow(ctx);
    }
    return out;
}

bool holdsObject(const pdf_xref_entry* entry)
{
    return entry && (entry->type == 'n' || entry->type == 'o');
}

// Object `num` of `from` set in `to`. A stream whose bytes `from` still
// reads from the file keeps them there in `to` too; bytes held in memory
// (new or replaced) are copied as stored, decrypted, for the write to
// protect as it protects every change. Plain C-style.
void replayObject(fz_context* ctx, pdf_document* from, pdf_document* to, int num)
{
    const pdf_xref_entry* entry = pdf_get_xref_entry(ctx, from, num);
    if (!holdsObject(entry)) {
        if (holdsObject(pdf_get_xref_entry(ctx, to, num)))
            pdf_delete_object(ctx, to, num);
        return;
    }
    const bool inMemory = entry->stm_buf != nullptr;
    pdf_obj* obj = pdf_load_object(ctx, from, num);
    pdf_obj* made = nullptr;
    fz_buffer* raw = nullptr;
    pdf_obj* ref = nullptr;
    fz_var(made);
    fz_var(raw);
    fz_var(ref);
    fz_try(ctx)
    {
        made = rebuilt(ctx, to, obj, 0);
        const bool stream = pdf_obj_num_is_stream(ctx, from, num);
        if (stream && !inMemory && pdf_obj_num_is_stream(ctx, to, num)) {
            // The entry of `to` moves to its changes as it is, with where its
            // stream lies in the file.
            pdf_xref_ensure_incremental_object(ctx, to, num);
            pdf_update_object(ctx, to, num, made);
        } else {
            if (stream)
                raw = pdf_load_raw_stream_number(ctx, from, num);
            pdf_update_object(ctx, to, num, made);
            if (stream) {
                ref = pdf_new_indirect(ctx, to, num, 0);
                pdf_update_stream(ctx, to, ref, raw, 1);
            }
        }
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ref);
        fz_drop_buffer(ctx, raw);
        pdf_drop_obj(ctx, made);
        pdf_drop_obj(ctx, obj);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// The trailer's entries that name the document's parts, where `from` changed them.
void replayTrailer(fz_context* ctx, pdf_document* from, pdf_document* to)
{
    for (pdf_obj* key : {PDF_NAME(Root), PDF_NAME(Info)}) {
        pdf_obj* changed = pdf_dict_get(ctx, pdf_trailer(ctx, from), key);
        pdf_obj* own = pdf_dict_get(ctx, pdf_trailer(ctx, to), key);
        if (!changed || (pdf_is_indirect(ctx, changed) && pdf_is_indirect(ctx, own)
                         && pdf_to_num(ctx, changed) == pdf_to_num(ctx, own)))
            continue;
        pdf_dict_put_drop(ctx, pdf_trailer(ctx, to), key, rebuilt(ctx, to, changed, 0));
    }
}

} // namespace

mu::Caught replayChanges(fz_context* ctx, pdf_document* from, pdf_document* to)
{
    if (from->num_incremental_sections == 0)
        return {};
    const RepairFlagHeld heldFrom(from);
    const RepairFlagHeld heldTo(to);
    return mu::guarded(ctx, [&] {
        const int count = pdf_xref_len(ctx, from);
        // Numbers `from` made stay free in `to` until set, so that what
        // `to` makes later is numbered past them.
        while (pdf_xref_len(ctx, to) < count)
            pdf_create_object(ctx, to);
        for (int num = 1; num < count; ++num) {
            if (pdf_xref_is_incremental(ctx, from, num))
                replayObject(ctx, from, to, num);
        }
        replayTrailer(ctx, from, to);
    });
}

} // namespace davu::detail
