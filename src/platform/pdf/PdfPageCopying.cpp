/*
 * Copies pages from a copier's source document into a target, once or several times. The copier
 * binds source object numbers to their copies, so what pages share is copied once. copyPageAgain()
 * lifts the bindings of the page and its annotations, copies and drains, then puts them back. For
 * widgets whose fields are not copied, leaveFieldsBehind() works on the bindings before the copy
 * and dropWidgetParents() on the result after it. Apart from copyPageAgain(), which returns what
 * it caught, these functions let MuPDF errors through to the caller's fz_try.
 */
#include "PdfPageCopying.h"

#include <climits>
#include <utility>

#include "PdfObjectCopier.h"
#include "PdfPageScan.h"

namespace davu::detail {

namespace {

// Bindings go by object number, so an object written directly inside another has none to collect.
void addNumber(fz_context* ctx, pdf_obj* obj, std::vector<int>& numbers)
{
    if (pdf_is_indirect(ctx, obj))
        numbers.push_back(pdf_to_num(ctx, obj));
}

// The objects of an annotation's appearance: /AP, and /N, /R and /D, each a
// stream or a dictionary of states and their streams.
void addAppearance(fz_context* ctx, pdf_obj* annot, std::vector<int>& own)
{
    pdf_obj* ap = pdf_dict_get(ctx, annot, PDF_NAME(AP));
    if (!pdf_is_dict(ctx, ap))
        return;
    addNumber(ctx, ap, own);
    for (pdf_obj* key : {PDF_NAME(N), PDF_NAME(R), PDF_NAME(D)}) {
        pdf_obj* kind = pdf_dict_get(ctx, ap, key);
        addNumber(ctx, kind, own);
        // A stream counts as a dictionary too. Without the second test its entries, such as
        // /Resources, would be taken for states and copied again instead of shared.
        if (!pdf_is_dict(ctx, kind) || pdf_is_stream(ctx, kind))
            continue;
        // A check box with /N << /Yes 12 0 R /Off 13 0 R >> adds 12 and 13.
        for (int i = 0; i < pdf_dict_len(ctx, kind); ++i)
            addNumber(ctx, pdf_dict_get_val(ctx, kind, i), own);
    }
}

// An annotation (a reference) and what is its own: its popup and the
// appearances of both.
void addAnnotation(fz_context* ctx, pdf_obj* annot, std::vector<int>& own)
{
    if (!pdf_is_indirect(ctx, annot) || !pdf_is_dict(ctx, annot))
        return;
    own.push_back(pdf_to_num(ctx, annot));
    addAppearance(ctx, annot, own);
    pdf_obj* popup = pdf_dict_get(ctx, annot, PDF_NAME(Popup));
    if (pdf_is_indirect(ctx, popup) && pdf_is_dict(ctx, popup)) {
        own.push_back(pdf_to_num(ctx, popup));
        addAppearance(ctx, popup, own);
    }
}

// What a page copied again takes a copy of its own of: its annotations,
// listed and off the page, with their popups and appearances.
void addOwnObjects(fz_context* ctx, pdf_document* src, const PdfPageCopy& copy, std::vector<int>& own)
{
    pdf_obj* annots = pdf_dict_get(ctx, copy.page, PDF_NAME(Annots));
    for (int i = 0; i < pdf_array_len(ctx, annots); ++i)
        addAnnotation(ctx, pdf_array_get(ctx, annots, i), own);
    for (int num : copy.offPage) {
        if (num <= 0)
            continue;
        // A new reference that belongs to this loop, dropped whether or not the call below throws.
        pdf_obj* ref = pdf_new_indirect(ctx, src, num, 0);
        fz_try(ctx) { addAnnotation(ctx, ref, own); }
        fz_always(ctx) { pdf_drop_obj(ctx, ref); }
        fz_catch(ctx) { fz_rethrow(ctx); }
    }
}

// Marks a number that had no binding. 0 and -1 cannot serve, as both are bound below.
constexpr int unbound = INT_MIN;

} // namespace

void copyPageDict(fz_context* ctx, PdfObjectCopier& copier, pdf_document* dst, pdf_obj* src, int dstNum)
{
    pdf_obj* dict = pdf_new_dict(ctx, dst, pdf_dict_len(ctx, src) + 4);
    fz_try(ctx)
    {
        pdf_dict_put(ctx, dict, PDF_NAME(Type), PDF_NAME(Page));
        for (int k = 0; k < pdf_dict_len(ctx, src); ++k) {
            pdf_obj* key = pdf_dict_get_key(ctx, src, k);
            // /Parent leads into the source's page tree, where the copy has no place; /Type is
            // already set.
            if (pdf_name_eq(ctx, key, PDF_NAME(Parent)) || pdf_name_eq(ctx, key, PDF_NAME(Type)))
                continue;
            pdf_dict_put_drop(ctx, dict, key, copier.copy(pdf_dict_get_val(ctx, src, k)));
        }
        // The copy is cut off from the source's tree nodes, so values the page took from them are
        // written on it. An entry of its own wins.
        for (pdf_obj* key : inheritedPageKeys) {
            if (pdf_dict_get(ctx, src, key))
                continue;
            if (pdf_obj* value = pdf_dict_get_inheritable(ctx, src, key))
                pdf_dict_put_drop(ctx, dict, key, copier.copy(value));
        }
        // The dictionary becomes object dstNum, which the caller has set aside, so references
        // already bound to that number lead to this page.
        pdf_update_object(ctx, dst, dstNum, dict);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, dict); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

void copyPage(fz_context* ctx, PdfObjectCopier& copier, pdf_document* dst, PdfPageCopy& copy)
{
    copyPageDict(ctx, copier, dst, copy.page, copy.dstNum);
    copy.offPageCopies.clear();
    for (int num : copy.offPage) {
        if (num <= 0) {
            // Keeps the two lists in step: offPage 5, 0, 9 gives the copy of 5, then 0, then the
            // copy of 9.
            copy.offPageCopies.push_back(0);
            continue;
        }
        pdf_obj* ref = pdf_new_indirect(ctx, copier.source(), num, 0);
        pdf_obj* made = nullptr;
        // Assigned inside fz_try and read in fz_always: without this, a jump out of the block
        // could leave an old value there and leak the copy.
        fz_var(made);
        fz_try(ctx)
        {
            made = copier.copy(ref);
            copy.offPageCopies.push_back(pdf_is_indirect(ctx, made) ? pdf_to_num(ctx, made) : 0);
        }
        fz_always(ctx)
        {
            pdf_drop_obj(ctx, made);
            pdf_drop_obj(ctx, ref);
        }
        fz_catch(ctx) { fz_rethrow(ctx); }
    }
}

mu::Caught copyPageAgain(fz_context* ctx, PdfObjectCopier& copier, pdf_document* dst, PdfPageCopy& copy)
{
    std::vector<int> own;
    // Collected before any binding is touched, so a failure here can return with nothing to put
    // back.
    mu::Caught caught = mu::guarded(ctx, [&] { addOwnObjects(ctx, copier.source(), copy, own); });
    if (caught.failed())
        return caught;
    // Bound for this copy alone, then as they were: what reaches them later
    // (the outline, the form, a link on another page) finds the first copy.
    if (copy.num > 0)
        own.push_back(copy.num);
    std::vector<std::pair<int, int>> saved;
    saved.reserve(own.size());
    // All are saved before the first is changed. A popup that /Annots also lists comes twice, with
    // the same value both times, so restoring it twice does no harm.
    for (int num : own)
        saved.emplace_back(num, copier.isBound(num) ? copier.boundTo(num) : unbound);
    for (int num : own)
        copier.bind(num, -1);
    // After the loop, which has also set the page's own number to -1: the /P of the new
    // annotations must lead to this copy.
    if (copy.num > 0)
        copier.bind(copy.num, copy.dstNum);
    caught = mu::guarded(ctx, [&] {
        copyPage(ctx, copier, dst, copy);
        // Drained while the temporary bindings hold: queued objects copied after the restore would
        // refer to the first copy's annotations.
        copier.drain();
        dropWidgetParents(ctx, dst, copy.dstNum);
    });
    // Runs after a failed copy as well. A number bound to 7 before is -1 during the copy and 7
    // again from here.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        if (it->second == unbound)
            copier.unbind(it->first);
        else
            copier.bind(it->first, it->second);
    }
    return caught;
}

void leaveFieldsBehind(fz_context* ctx, PdfObjectCopier& copier, pdf_obj* page)
{
    pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
    for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget)))
            continue;
        pdf_obj* field = pdf_dict_get(ctx, annot, PDF_NAME(Parent));
        // A field that already has a binding keeps it, so one that was copied earlier is not cut
        // off; the others are bound to 0, for no copy.
        if (pdf_is_indirect(ctx, field) && !copier.isBound(pdf_to_num(ctx, field)))
            copier.bind(pdf_to_num(ctx, field), 0);
    }
}

void dropWidgetParents(fz_context* ctx, pdf_document* dst, int pageNum)
{
    pdf_obj* page = pdf_new_indirect(ctx, dst, pageNum, 0);
    fz_try(ctx)
    {
        pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
        for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
            pdf_obj* annot = pdf_array_get(ctx, annots, i);
            // Only widgets: the /Parent of a popup leads to its annotation and stays. No field is
            // looked up, so each widget listed on the page loses the entry.
            if (pdf_name_eq(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Subtype)), PDF_NAME(Widget)))
                pdf_dict_del(ctx, annot, PDF_NAME(Parent));
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, page); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

} // namespace davu::detail
