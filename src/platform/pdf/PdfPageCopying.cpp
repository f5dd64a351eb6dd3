#include "PdfPageCopying.h"

namespace davu::detail {

namespace {

// Keys of a page dictionary worth copying (the rest points into the source
// document: its tree, its threads, its structure), inherited ones included.
pdf_obj* const copiedKeys[] = {PDF_NAME(Contents), PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox),
                               PDF_NAME(BleedBox), PDF_NAME(TrimBox),   PDF_NAME(ArtBox),   PDF_NAME(UserUnit),
                               PDF_NAME(Group),    PDF_NAME(Rotate)};

// Position of the object `ref` refers to among `objs`, -1 when absent.
int positionOf(fz_context* ctx, pdf_obj* const* objs, int n, pdf_obj* ref)
{
    const int num = pdf_to_num(ctx, ref);
    for (int i = 0; num > 0 && i < n; ++i)
        if (pdf_to_num(ctx, objs[i]) == num)
            return i;
    return -1;
}

// A /Dest, or a GoTo /A, that names a page object: the page is another
// document's, so the copy goes without it.
bool leadsToPage(fz_context* ctx, pdf_obj* key, pdf_obj* value)
{
    if (pdf_name_eq(ctx, key, PDF_NAME(A))) {
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, value, PDF_NAME(S)), PDF_NAME(GoTo)))
            return false;
        value = pdf_dict_get(ctx, value, PDF_NAME(D));
    } else if (!pdf_name_eq(ctx, key, PDF_NAME(Dest))) {
        return false;
    }
    return pdf_is_array(ctx, value) && pdf_is_indirect(ctx, pdf_array_get(ctx, value, 0));
}

// The annotations of `srcPage` rebuilt key by key on `page` (of the
// target), so that /P, /Popup and /IRT point at the copies and nothing
// drags the source's page tree along; a widget leaves its field behind.
// Plain C-style: runs under fz_try.
void copyAnnotations(fz_context* ctx, pdf_document* dst, pdf_graft_map* map, pdf_obj* srcPage, pdf_obj* page)
{
    pdf_obj* annots = pdf_dict_get(ctx, srcPage, PDF_NAME(Annots));
    const int n = pdf_array_len(ctx, annots);
    if (n <= 0)
        return;
    pdf_obj** copies = nullptr;
    int made = 0;
    fz_var(copies);
    fz_var(made);
    fz_try(ctx)
    {
        copies = static_cast<pdf_obj**>(fz_calloc(ctx, size_t(n) * 2, sizeof(pdf_obj*)));
        pdf_obj** sources = copies + n;
        for (int i = 0; i < n; ++i) {
            sources[i] = pdf_array_get(ctx, annots, i);
            if (pdf_is_indirect(ctx, sources[i]) && pdf_is_dict(ctx, sources[i])) {
                copies[i] = pdf_add_new_dict(ctx, dst, 8);
                made = i + 1;
            }
        }
        pdf_obj* out = pdf_dict_put_array(ctx, page, PDF_NAME(Annots), n);
        for (int i = 0; i < n; ++i) {
            if (!copies[i])
                continue;
            pdf_obj* src = sources[i];
            const bool widget = pdf_name_eq(ctx, pdf_dict_get(ctx, src, PDF_NAME(Subtype)), PDF_NAME(Widget));
            for (int k = 0; k < pdf_dict_len(ctx, src); ++k) {
                pdf_obj* key = pdf_dict_get_key(ctx, src, k);
                pdf_obj* value = pdf_dict_get_val(ctx, src, k);
                if (pdf_name_eq(ctx, key, PDF_NAME(P)))
                    continue;
                if (pdf_name_eq(ctx, key, PDF_NAME(Popup)) || pdf_name_eq(ctx, key, PDF_NAME(IRT))
                    || pdf_name_eq(ctx, key, PDF_NAME(Parent))) {
                    const int j = positionOf(ctx, sources, n, value);
                    if (j >= 0 && copies[j] && !(widget && pdf_name_eq(ctx, key, PDF_NAME(Parent))))
                        pdf_dict_put(ctx, copies[i], key, copies[j]);
                    continue;
                }
                if (leadsToPage(ctx, key, value))
                    continue;
                pdf_dict_put_drop(ctx, copies[i], key, pdf_graft_mapped_object(ctx, map, value));
            }
            pdf_dict_put(ctx, copies[i], PDF_NAME(P), page);
            pdf_array_push(ctx, out, copies[i]);
        }
    }
    fz_always(ctx)
    {
        for (int i = 0; copies && i < made; ++i)
            pdf_drop_obj(ctx, copies[i]);
        fz_free(ctx, copies);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

} // namespace

pdf_obj* copyPageObject(fz_context* ctx, pdf_document* dst, pdf_graft_map* map, pdf_obj* srcPage)
{
    pdf_obj* dict = nullptr;
    pdf_obj* page = nullptr;
    fz_var(dict);
    fz_var(page);
    fz_try(ctx)
    {
        dict = pdf_new_dict(ctx, dst, 10);
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Page));
        for (pdf_obj* key : copiedKeys) {
            if (pdf_obj* value = pdf_dict_get_inheritable(ctx, srcPage, key))
                pdf_dict_put_drop(ctx, dict, key, pdf_graft_mapped_object(ctx, map, value));
        }
        page = pdf_add_object(ctx, dst, dict);
        copyAnnotations(ctx, dst, map, srcPage, page);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, dict); }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, page);
        fz_rethrow(ctx);
    }
    return page;
}

} // namespace davu::detail
