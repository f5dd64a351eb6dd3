/*
 * Keeps a document's form fields in step with its pages when pages go or come from another
 * document. One function gathers the annotations the pages still list and has the field tree
 * mended against them. The other two work as a pair: copyFormFields brings a source's fields over
 * into a separate array, and addFormFields later mends and renames those and joins them to the
 * target's form.
 */
#include "PdfFormFields.h"

#include <unordered_set>

#include "PdfCarriedCatalog.h"
#include "base/PdfDocumentState.h"
#include "PdfObjectCopier.h"
#include "base/PdfTreePages.h"

namespace davu::detail {

mu::Caught dropFieldsWithoutWidgets(fz_context* ctx, pdf_document* doc)
{
    // A tree that cannot be loaded whole is looked up page by page, so that
    // no widget a page lists is missed.
    const bool loaded = !mu::guarded(ctx, [&] { detail::loadPageTree(ctx, doc); }).failed();
    // Stays 0 when counting fails; the loop then does not run and the error is returned below.
    int count = 0;
    mu::Caught caught = mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, doc); });
    std::unordered_set<int> listed;
    for (int i = 0; i < count && !caught.failed(); ++i) {
        caught = mu::guarded(ctx, [&] {
            pdf_obj* annots = pdf_dict_get(ctx, lookupPageObject(ctx, doc, i), PDF_NAME(Annots));
            for (int a = 0; a < pdf_array_len(ctx, annots); ++a) {
                // Widgets are recognised by object number, so an annotation written directly in
                // the array has nothing to be listed under.
                if (pdf_is_indirect(ctx, pdf_array_get(ctx, annots, a)))
                    listed.insert(pdf_to_num(ctx, pdf_array_get(ctx, annots, a)));
            }
        });
    }
    // Dropped before the early return below, so the loaded page tree is released on failure too,
    // and only if it was loaded here.
    if (loaded)
        mu::guarded(ctx, [&] { pdf_drop_page_tree(ctx, doc); });
    // A page that cannot be read may list widgets too: nothing is dropped on a guess.
    if (caught.failed())
        return caught;
    return mu::guarded(ctx, [&] {
        pdf_obj* form = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/AcroForm");
        mendFields(ctx, pdf_dict_get(ctx, form, PDF_NAME(Fields)), &listed);
        mendCalculationOrder(ctx, doc, form);
    });
}

void copyFormFields(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst, pdf_obj* copied)
{
    // Works on the source's top-level fields; a source without any leaves the target untouched,
    // with no form created.
    pdf_obj* form = pdf_dict_getp(ctx, pdf_trailer(ctx, src), "Root/AcroForm");
    pdf_obj* fields = pdf_dict_get(ctx, form, PDF_NAME(Fields));
    if (pdf_array_len(ctx, fields) == 0)
        return;
    pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
    // Only a target without a form takes over the source's form-wide entries. With several sources
    // the first one that has fields sets them, and later ones add fields only.
    if (!pdf_dict_get(ctx, root, PDF_NAME(AcroForm))) {
        pdf_obj* target = pdf_dict_put_dict(ctx, root, PDF_NAME(AcroForm), 4);
        for (int k = 0; k < pdf_dict_len(ctx, form); ++k) {
            pdf_obj* key = pdf_dict_get_key(ctx, form, k);
            // /Fields is made afresh below, since its entries must pass through `copied` first;
            // /XFA is not carried over.
            if (!pdf_name_eq(ctx, key, PDF_NAME(Fields)) && !pdf_name_eq(ctx, key, PDF_NAME(XFA)))
                pdf_dict_put_drop(ctx, target, key, copier.copy(pdf_dict_get_val(ctx, form, k)));
        }
        pdf_dict_put_array(ctx, target, PDF_NAME(Fields), pdf_array_len(ctx, fields));
    }
    for (int i = 0; i < pdf_array_len(ctx, fields); ++i)
        pdf_array_push_drop(ctx, copied, copier.copy(pdf_array_get(ctx, fields, i)));
}

// Needs the target's /Fields array to exist already, as copyFormFields leaves it when it creates
// the form.
void addFormFields(fz_context* ctx, pdf_document* dst, pdf_obj* copied, std::set<std::string>& takenNames)
{
    if (pdf_array_len(ctx, copied) == 0)
        return;
    mendFields(ctx, copied);
    // Done before the fields join the target, so clashes are settled while the new fields are
    // still apart from those already there.
    renameClashingFields(ctx, copied, takenNames);
    pdf_obj* out = pdf_dict_getp(ctx, pdf_trailer(ctx, dst), "Root/AcroForm/Fields");
    for (int i = 0; i < pdf_array_len(ctx, copied); ++i)
        pdf_array_push(ctx, out, pdf_array_get(ctx, copied, i));
}

} // namespace davu::detail
