#include "PdfWriteMending.h"

#include <algorithm>
#include <vector>

namespace davu::detail {

namespace {

int objectCount(fz_context* ctx, pdf_document* doc)
{
    int count = 0;
    if (mu::guarded(ctx, [&] { count = pdf_xref_len(ctx, doc); }).failed())
        return 0;
    return count;
}

// A reference chain from a stream's /Length: a number at its end, or -1
// when it loops or ends in anything else. Runs under fz_try.
int64_t lengthAtEndOfChain(fz_context* ctx, pdf_obj* length)
{
    for (int hop = 0; hop < 8 && pdf_is_indirect(ctx, length); ++hop)
        length = pdf_resolve_indirect(ctx, length);
    if (pdf_is_indirect(ctx, length) || !pdf_is_number(ctx, length) || pdf_is_stream(ctx, length))
        return -1;
    return pdf_to_int64(ctx, length);
}

struct PageBox {
    fz_rect box = fz_make_rect(0, 0, 595, 842); // A4 until a page says otherwise
    bool known = false;
};

// The media box of the first page the tree can read, for empty pages that
// come before any readable one. Runs under fz_try.
void firstReadableBox(fz_context* ctx, pdf_obj* node, int depth, PageBox& out)
{
    if (out.known || depth > 64 || !pdf_is_dict(ctx, node) || pdf_mark_obj(ctx, node))
        return;
    fz_try(ctx)
    {
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        if (!pdf_is_array(ctx, kids)) {
            pdf_obj* own = pdf_dict_get_inheritable(ctx, node, PDF_NAME(MediaBox));
            if (pdf_is_array(ctx, own) && !fz_is_empty_rect(pdf_to_rect(ctx, own))) {
                out.box = pdf_to_rect(ctx, own);
                out.known = true;
            }
        }
        for (int i = 0, n = pdf_array_len(ctx, kids); i < n && !out.known; ++i)
            firstReadableBox(ctx, pdf_array_get(ctx, kids, i), depth + 1, out);
    }
    fz_always(ctx) { pdf_unmark_obj(ctx, node); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// A kid of the page tree that is no dictionary: a page nothing is left of,
// or the debris of a damaged reference ("8 0!R" reads as 8, null).
struct LostKid {
    pdf_obj* node = nullptr; // borrowed from the document
    int index = 0;
    fz_rect box; // of the page before it
};

// Collects the lost kids in page order and counts the pages that can be
// read. Runs under fz_try.
void findLostKids(fz_context* ctx, pdf_obj* node, int depth, PageBox& last, std::vector<LostKid>& lost, int& readable)
{
    if (depth > 64 || !pdf_is_dict(ctx, node) || pdf_mark_obj(ctx, node))
        return;
    fz_try(ctx)
    {
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        if (!pdf_is_array(ctx, kids)) {
            ++readable;
            pdf_obj* own = pdf_dict_get_inheritable(ctx, node, PDF_NAME(MediaBox));
            if (pdf_is_array(ctx, own) && !fz_is_empty_rect(pdf_to_rect(ctx, own)))
                last.box = pdf_to_rect(ctx, own);
        }
        for (int i = 0, n = pdf_array_len(ctx, kids); i < n; ++i) {
            pdf_obj* kid = pdf_array_get(ctx, kids, i);
            if (pdf_is_dict(ctx, kid))
                findLostKids(ctx, kid, depth + 1, last, lost, readable);
            else
                lost.push_back({node, i, last.box});
        }
    }
    fz_always(ctx) { pdf_unmark_obj(ctx, node); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// Every node's /Count made the leaves under it. Runs under fz_try.
int recount(fz_context* ctx, pdf_obj* node, int depth)
{
    if (depth > 64 || !pdf_is_dict(ctx, node) || pdf_mark_obj(ctx, node))
        return 0;
    int leaves = 0;
    fz_try(ctx)
    {
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        if (!pdf_is_array(ctx, kids)) {
            leaves = 1;
        } else {
            for (int i = 0, n = pdf_array_len(ctx, kids); i < n; ++i)
                leaves += recount(ctx, pdf_array_get(ctx, kids, i), depth + 1);
            pdf_dict_put_int(ctx, node, PDF_NAME(Count), leaves);
        }
    }
    fz_always(ctx) { pdf_unmark_obj(ctx, node); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return leaves;
}

// Runs under fz_try.
int leavesUnder(fz_context* ctx, pdf_obj* node, int depth)
{
    if (depth > 64 || pdf_mark_obj(ctx, node))
        return 0;
    int leaves = 0;
    fz_try(ctx)
    {
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        if (!pdf_is_array(ctx, kids)) {
            leaves = 1;
        } else {
            for (int i = 0, n = pdf_array_len(ctx, kids); i < n; ++i)
                leaves += leavesUnder(ctx, pdf_array_get(ctx, kids, i), depth + 1);
        }
    }
    fz_always(ctx) { pdf_unmark_obj(ctx, node); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return leaves;
}

pdf_obj* pageTreeRoot(fz_context* ctx, pdf_document* doc)
{
    return pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
}

} // namespace

UnreadableObjects findUnreadableObjects(fz_context* ctx, pdf_document* doc)
{
    UnreadableObjects found;
    const int count = objectCount(ctx, doc);
    for (int num = 1; num < count; ++num) {
        bool parsed = false;
        fz_buffer* raw = nullptr;
        const mu::Caught caught = mu::guarded(ctx, [&] {
            pdf_drop_obj(ctx, pdf_load_object(ctx, doc, num));
            parsed = true;
            if (pdf_obj_num_is_stream(ctx, doc, num))
                raw = pdf_load_raw_stream_number(ctx, doc, num);
        });
        mu::guarded(ctx, [&] { fz_drop_buffer(ctx, raw); });
        if (!caught.failed() || caught.code == FZ_ERROR_MEMORY)
            continue;
        (parsed ? found.streams : found.objects).append(num);
    }
    return found;
}

UnreadableObjects takeUnreadableObjectsAsEmpty(fz_context* ctx, pdf_document* doc)
{
    UnreadableObjects taken;
    const UnreadableObjects found = findUnreadableObjects(ctx, doc);
    for (int num : found.objects) {
        if (!mu::guarded(ctx, [&] { pdf_update_object(ctx, doc, num, PDF_NULL); }).failed())
            taken.objects.append(num);
    }
    for (int num : found.streams) {
        fz_buffer* empty = nullptr;
        pdf_obj* ref = nullptr;
        const mu::Caught caught = mu::guarded(ctx, [&] {
            empty = fz_new_buffer(ctx, 0);
            ref = pdf_new_indirect(ctx, doc, num, 0);
            pdf_update_stream(ctx, doc, ref, empty, 0);
        });
        mu::guarded(ctx, [&] {
            pdf_drop_obj(ctx, ref);
            fz_drop_buffer(ctx, empty);
        });
        if (!caught.failed())
            taken.streams.append(num);
    }
    return taken;
}

int blankUnreadablePages(fz_context* ctx, pdf_document* doc, int wanted)
{
    int made = 0;
    mu::guarded(ctx, [&] {
        pdf_obj* root = pageTreeRoot(ctx, doc);
        PageBox last;
        firstReadableBox(ctx, root, 0, last);
        std::vector<LostKid> lost;
        int readable = 0;
        findLostKids(ctx, root, 0, last, lost, readable);
        if (lost.empty())
            return;
        // As many lost kids as the document has pages left to fill become
        // empty pages, in order; the rest is debris and goes.
        const size_t fill = wanted < 0 ? lost.size() : size_t(std::clamp(wanted - readable, 0, int(lost.size())));
        for (size_t k = lost.size(); k-- > 0;) {
            pdf_obj* kids = pdf_dict_get(ctx, lost[k].node, PDF_NAME(Kids));
            if (k >= fill) {
                pdf_array_delete(ctx, kids, lost[k].index);
                continue;
            }
            pdf_obj* page = pdf_add_page(ctx, doc, lost[k].box, 0, nullptr, nullptr);
            fz_try(ctx)
            {
                pdf_dict_put(ctx, page, PDF_NAME(Parent), lost[k].node);
                pdf_array_put(ctx, kids, lost[k].index, page);
            }
            fz_always(ctx) { pdf_drop_obj(ctx, page); }
            fz_catch(ctx) { fz_rethrow(ctx); }
            ++made;
        }
        recount(ctx, root, 0);
    });
    return made;
}

void settleStreamLengths(fz_context* ctx, pdf_document* doc)
{
    const int count = objectCount(ctx, doc);
    for (int num = 1; num < count; ++num) {
        fz_buffer* raw = nullptr;
        pdf_obj* obj = nullptr;
        mu::guarded(ctx, [&] {
            if (!pdf_obj_num_is_stream(ctx, doc, num))
                return;
            obj = pdf_load_object(ctx, doc, num);
            pdf_obj* length = pdf_dict_get(ctx, obj, PDF_NAME(Length));
            if (!pdf_is_indirect(ctx, length) || lengthAtEndOfChain(ctx, length) >= 0)
                return;
            // The length is put in first, as "unknown", so that reading the
            // bytes does not follow the loop either; MuPDF then reads up to
            // "endstream".
            pdf_dict_put_int(ctx, obj, PDF_NAME(Length), 0);
            raw = pdf_load_raw_stream_number(ctx, doc, num);
            pdf_dict_put_int(ctx, obj, PDF_NAME(Length), int64_t(fz_buffer_storage(ctx, raw, nullptr)));
        });
        mu::guarded(ctx, [&] {
            fz_drop_buffer(ctx, raw);
            pdf_drop_obj(ctx, obj);
        });
    }
}

int countPageLeaves(fz_context* ctx, pdf_document* doc)
{
    int leaves = -1;
    mu::guarded(ctx, [&] {
        pdf_obj* root = pageTreeRoot(ctx, doc);
        leaves = pdf_is_dict(ctx, root) ? leavesUnder(ctx, root, 0) : 0;
    });
    return leaves;
}

} // namespace davu::detail
