/*
 * Moves document-level entries from a source's catalog and trailer into the built document, then
 * repairs what the copies lead to. Both catalog routines pass every value through the caller's
 * PdfObjectCopier and finish with copyInfo. The mending routines touch only the destination, and
 * rely on dropLostTarget to judge a target against the destination names that were kept.
 */
#include "PdfAssemblyCatalog.h"

#include <cstring>

#include "PdfCarriedCatalog.h"
#include "PdfObjectCopier.h"
#include "PdfPageScan.h"

namespace davu::detail {
namespace {

// The open action of a merge's first source, when it leads to a place in
// the document (a destination, or a GoTo action): whether that place is
// kept is settled once the pages are in. Anything else it might run stays
// behind.
bool leadsToPlace(fz_context* ctx, pdf_obj* action)
{
    // A GoTo action is unwrapped to its /D, so one test below serves both forms; an absent entry
    // fails every test and gives false.
    if (pdf_is_dict(ctx, action)) {
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo)))
            return false;
        action = pdf_dict_get(ctx, action, PDF_NAME(D));
    }
    if (pdf_is_name(ctx, action) || pdf_is_string(ctx, action))
        return true;
    // An explicit destination must start with a reference to a page object; one starting with a
    // plain page number, such as [3 /Fit], is refused.
    return pdf_is_array(ctx, action) && pdf_is_indirect(ctx, pdf_array_get(ctx, action, 0));
}

} // namespace

void copyInfo(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst)
{
    pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, src), PDF_NAME(Info));
    if (!pdf_is_dict(ctx, info))
        return;
    pdf_obj* copied = copier.copy(info);
    // The trailer's Info has to be an indirect reference. A source that holds it inline yields a
    // direct copy, which is made an object of its own here; the direct handle is dropped whether
    // or not that succeeds.
    if (!pdf_is_indirect(ctx, copied)) {
        pdf_obj* direct = copied;
        copied = nullptr;
        fz_try(ctx) { copied = pdf_add_object(ctx, dst, direct); }
        fz_always(ctx) { pdf_drop_obj(ctx, direct); }
        fz_catch(ctx) { fz_rethrow(ctx); }
    }
    pdf_dict_put_drop(ctx, pdf_trailer(ctx, dst), PDF_NAME(Info), copied);
}

void copyCatalog(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst)
{
    pdf_obj* from = pdf_dict_get(ctx, pdf_trailer(ctx, src), PDF_NAME(Root));
    pdf_obj* to = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
    for (int k = 0; k < pdf_dict_len(ctx, from); ++k) {
        pdf_obj* key = pdf_dict_get_key(ctx, from, k);
        // The destination has its own Type and page tree, and the source's labels count pages by
        // their old positions.
        if (pdf_name_eq(ctx, key, PDF_NAME(Type)) || pdf_name_eq(ctx, key, PDF_NAME(Pages))
            || !strcmp(pdf_to_name(ctx, key), "PageLabels"))
            continue;
        pdf_dict_put_drop(ctx, to, key, copier.copy(pdf_dict_get_val(ctx, from, k)));
    }
    copyInfo(ctx, copier, src, dst);
}

void copyLeadingParts(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst)
{
    static const char* const keys[] = {"Metadata", "Lang", "ViewerPreferences", "PageMode", "PageLayout"};
    pdf_obj* from = pdf_dict_get(ctx, pdf_trailer(ctx, src), PDF_NAME(Root));
    pdf_obj* to = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
    for (const char* key : keys) {
        if (pdf_obj* value = pdf_dict_gets(ctx, from, key))
            pdf_dict_puts_drop(ctx, to, key, copier.copy(value));
    }
    pdf_obj* action = pdf_dict_gets(ctx, from, "OpenAction");
    if (leadsToPlace(ctx, action))
        pdf_dict_puts_drop(ctx, to, "OpenAction", copier.copy(action));
    copyInfo(ctx, copier, src, dst);
}

void mendOpenAction(fz_context* ctx, pdf_document* doc, pdf_obj* root, const DestinationKeys& named)
{
    pdf_obj* action = pdf_dict_gets(ctx, root, "OpenAction");
    if (pdf_is_array(ctx, action)) {
        if (pdf_array_len(ctx, action) > 0 && pdf_is_null(ctx, pdf_array_get(ctx, action, 0)))
            pdf_dict_dels(ctx, root, "OpenAction");
    } else if (pdf_is_dict(ctx, action)) {
        // The action is wrapped as the /A of a temporary dictionary, so that dropLostTarget can
        // treat it like a link annotation.
        pdf_obj* holder = pdf_new_dict(ctx, doc, 1);
        fz_try(ctx)
        {
            pdf_dict_put(ctx, holder, PDF_NAME(A), action);
            if (dropLostTarget(ctx, holder, named))
                pdf_dict_dels(ctx, root, "OpenAction");
        }
        fz_always(ctx) { pdf_drop_obj(ctx, holder); }
        fz_catch(ctx) { fz_rethrow(ctx); }
    }
}

void mendAnnotations(fz_context* ctx, pdf_obj* page, const DestinationKeys& named)
{
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    // Runs from the end, so deleting an entry does not shift those still to be visited.
    for (int i = pdf_array_len(ctx, annots) - 1; i >= 0; --i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (!pdf_is_dict(ctx, annot))
            pdf_array_delete(ctx, annots, i);
        else
            dropLostTarget(ctx, annot, named);
    }
}

} // namespace davu::detail
