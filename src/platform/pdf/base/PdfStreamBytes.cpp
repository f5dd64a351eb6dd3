#include "PdfStreamBytes.h"

namespace davu::detail {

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

} // namespace davu::detail
