/*
 * Readies a document's streams for writing and answers questions about its page tree.
 * settleStreams and keepHexStreamsWhole change the document: they go through the object numbers
 * from 1 and treat each stream in a guarded call of its own, so an error in one does not keep the
 * rest from being treated. Whatever a turn acquired is declared outside that call and dropped in a
 * second one. The other functions only read, and turn a MuPDF error into a plain result or leave
 * it to their caller.
 */
#include "PdfWriteMending.h"

#include "PdfStreamBytes.h"
#include "PdfTreeWalk.h"

namespace davu::detail {

namespace {

// The pages under `root` that are dictionaries (a kid that is none is no
// page). Runs under fz_try.
int leavesUnder(fz_context* ctx, pdf_obj* root)
{
    int leaves = 0;
    walkPageTree(ctx, root, [&](const TreeStep& step) {
        // Every node below is left before the root, so the last value assigned is the root's
        // total.
        if (step.kind == TreeStep::Leave)
            leaves = step.pages;
        return true;
    });
    return leaves;
}

} // namespace

bool hasPageTree(fz_context* ctx, pdf_document* doc)
{
    // Stays 0 if MuPDF throws, so a tree that cannot be read counts as none.
    int has = 0;
    mu::guarded(ctx, [&] {
        pdf_obj* root = pageTreeRoot(ctx, doc);
        has = pdf_is_dict(ctx, root) && pdf_is_array(ctx, pdf_dict_get(ctx, root, PDF_NAME(Kids)));
    });
    return has;
}

// Makes the same two tests as settleStreams, which changes nothing in a stream that passes both.
// Keep them in step.
bool streamIsSettled(fz_context* ctx, pdf_obj* dict)
{
    return isSoundStreamLength(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Length))) && filterParametersFit(ctx, dict);
}

void settleStreams(fz_context* ctx, pdf_document* doc)
{
    const int count = objectCount(ctx, doc);
    for (int num = 1; num < count; ++num) {
        fz_buffer* raw = nullptr;
        pdf_obj* obj = nullptr;
        mu::guarded(ctx, [&] {
            if (!pdf_obj_num_is_stream(ctx, doc, num))
                return;
            obj = pdf_load_object(ctx, doc, num);
            if (!isSoundStreamLength(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Length)))) {
                raw = loadRawStream(ctx, doc, num);
                // Replaces whatever stood there, a reference included, with the direct count of
                // the bytes just loaded.
                pdf_dict_put_int(ctx, obj, PDF_NAME(Length), int64_t(fz_buffer_storage(ctx, raw, nullptr)));
            }
            // A parameter missing for a filter is the filter's defaults.
            pdf_obj* filters = pdf_dict_geta(ctx, obj, PDF_NAME(Filter), PDF_NAME(F));
            pdf_obj* params = pdf_dict_geta(ctx, obj, PDF_NAME(DecodeParms), PDF_NAME(DP));
            if (!filterParametersFit(ctx, obj)) {
                // Three filters with one entry of parameters get two nulls added at the end;
                // entries already there keep their places.
                while (pdf_array_len(ctx, params) < pdf_array_len(ctx, filters))
                    pdf_array_push(ctx, params, PDF_NULL);
                // Entries beyond the last filter belong to none and are taken off from the end.
                while (pdf_array_len(ctx, params) > pdf_array_len(ctx, filters))
                    pdf_array_delete(ctx, params, pdf_array_len(ctx, params) - 1);
            }
        });
        mu::guarded(ctx, [&] {
            fz_drop_buffer(ctx, raw);
            pdf_drop_obj(ctx, obj);
        });
    }
}

namespace {

bool isHexDigitOrSpace(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ' ' || c == '\n'
           || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// The stream's filter list begins with /ASCIIHexDecode, or its short name.
bool hexFirst(fz_context* ctx, pdf_obj* dict)
{
    // Only the first filter matters, as it is the one that decodes the stored bytes themselves.
    pdf_obj* filter = pdf_dict_get(ctx, dict, PDF_NAME(Filter));
    if (pdf_is_array(ctx, filter))
        filter = pdf_array_get(ctx, filter, 0);
    return pdf_name_eq(ctx, filter, PDF_NAME(ASCIIHexDecode)) || pdf_name_eq(ctx, filter, PDF_NAME(AHx));
}

} // namespace

// Scans the stored bytes up to the first that is neither a hex digit nor white space. "48 65>"
// stops at the end mark and loses nothing; "48 6x>" stops at x, and "4865" or an empty stream runs
// out of bytes, so these count as losing.
bool hexWouldLoseBytes(fz_context* ctx, pdf_document* doc, int num, pdf_obj* dict)
{
    if (!hexFirst(ctx, dict))
        return false;
    fz_buffer* raw = loadRawStream(ctx, doc, num);
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx, raw, &data);
    size_t at = 0;
    while (at < size && isHexDigitOrSpace(data[at]))
        ++at;
    // What follows ">", the end of the data, every reader leaves alone.
    // Data without that end the writer loses whole where it ends in half a
    // byte, and may where it is cut short: kept as it is too. Read before
    // the buffer goes.
    const bool loses = at == size || data[at] != '>';
    fz_drop_buffer(ctx, raw);
    return loses;
}

// Packs the stored bytes, still in hex, with Flate and puts that filter in front, so that decoding
// Flate gives back exactly the bytes the file held. A second run passes over the streams already
// changed, since their first filter is no longer hex.
void keepHexStreamsWhole(fz_context* ctx, pdf_document* doc)
{
    const int count = objectCount(ctx, doc);
    for (int num = 1; num < count; ++num) {
        pdf_obj* obj = nullptr;
        pdf_obj* ref = nullptr;
        fz_buffer* raw = nullptr;
        fz_buffer* kept = nullptr;
        mu::guarded(ctx, [&] {
            if (!pdf_obj_num_is_stream(ctx, doc, num))
                return;
            obj = pdf_load_object(ctx, doc, num);
            if (!hexWouldLoseBytes(ctx, doc, num, obj))
                return;
            raw = loadRawStream(ctx, doc, num);
            size_t length = 0;
            unsigned char* packed = fz_new_deflated_data_from_buffer(ctx, &length, raw, FZ_DEFLATE_DEFAULT);
            // The new buffer takes over `packed`, so dropping `kept` frees it.
            kept = fz_new_buffer_from_data(ctx, packed, length);
            // Flate first, then the stream's own filters with their parameters.
            // Kept: putting the new lists in drops the old ones.
            pdf_obj* filters = pdf_keep_obj(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Filter)));
            pdf_obj* params = pdf_keep_obj(ctx, pdf_dict_get(ctx, obj, PDF_NAME(DecodeParms)));
            const bool list = pdf_is_array(ctx, filters);
            // A lone filter name counts as a list of one: /AHx becomes [/FlateDecode /AHx].
            const int own = list ? pdf_array_len(ctx, filters) : 1;
            pdf_obj* newParams = nullptr;
            fz_var(newParams);
            fz_try(ctx)
            {
                pdf_obj* newFilters = pdf_dict_put_array(ctx, obj, PDF_NAME(Filter), own + 1);
                pdf_array_push(ctx, newFilters, PDF_NAME(FlateDecode));
                // Without parameters before, none are needed now: every filter, Flate included,
                // has its defaults.
                if (params)
                    newParams = pdf_new_array(ctx, doc, own + 1);
                for (int i = 0; i < own; ++i)
                    pdf_array_push(ctx, newFilters, list ? pdf_array_get(ctx, filters, i) : filters);
                if (newParams) {
                    // Holds Flate's place, so each old entry moves along with its filter: [null X]
                    // becomes [null null X].
                    pdf_array_push(ctx, newParams, PDF_NULL);
                    for (int i = 0; i < own; ++i)
                        pdf_array_push(ctx, newParams,
                                       pdf_is_array(ctx, params) ? pdf_array_get(ctx, params, i) : params);
                    pdf_dict_put(ctx, obj, PDF_NAME(DecodeParms), newParams);
                }
            }
            fz_always(ctx)
            {
                pdf_drop_obj(ctx, newParams);
                pdf_drop_obj(ctx, params);
                pdf_drop_obj(ctx, filters);
            }
            fz_catch(ctx)
            {
                fz_rethrow(ctx);
            }
            ref = pdf_new_indirect(ctx, doc, num, 0);
            // The last argument says the data is already compressed, so MuPDF keeps the filters
            // and parameters set above instead of removing them; it also sets /Length to the
            // packed size.
            pdf_update_stream(ctx, doc, ref, kept, 1);
        });
        mu::guarded(ctx, [&] {
            fz_drop_buffer(ctx, kept);
            fz_drop_buffer(ctx, raw);
            pdf_drop_obj(ctx, ref);
            pdf_drop_obj(ctx, obj);
        });
    }
}

int countPageLeaves(fz_context* ctx, pdf_document* doc)
{
    // -1 tells a walk that failed from a document with no page tree, which gives 0.
    int leaves = -1;
    mu::guarded(ctx, [&] {
        pdf_obj* root = pageTreeRoot(ctx, doc);
        leaves = pdf_is_dict(ctx, root) ? leavesUnder(ctx, root) : 0;
    });
    return leaves;
}

// One more than the highest object number, so callers loop below it. On an error it gives 0, and
// their loops do nothing.
int objectCount(fz_context* ctx, pdf_document* doc)
{
    int count = 0;
    if (mu::guarded(ctx, [&] { count = pdf_xref_len(ctx, doc); }).failed())
        return 0;
    return count;
}

} // namespace davu::detail
