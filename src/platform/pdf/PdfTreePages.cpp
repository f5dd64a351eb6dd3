// The pages a page tree holds (PdfTreePages.h).
#include "PdfTreePages.h"

#include "PdfDocumentState.h"

namespace davu::detail {

pdf_obj* const inheritedPageKeys[4] = {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate)};

bool isPageDict(fz_context* ctx, pdf_obj* obj)
{
    if (!pdf_is_dict(ctx, obj) || pdf_is_stream(ctx, obj))
        return false;
    pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
    if (type && pdf_name_eq(ctx, type, PDF_NAME(Page)))
        return true;
    // No /Type: a page if it carries anything a page does. A flipped bit in
    // a reference in /Kids can make it name any dictionary (an action, say),
    // which MuPDF's walk takes for a page: that one cannot be read.
    if (!type)
        return pdf_dict_get(ctx, obj, PDF_NAME(Parent)) || pdf_dict_get(ctx, obj, PDF_NAME(MediaBox))
               || pdf_dict_get(ctx, obj, PDF_NAME(Contents)) || pdf_dict_get(ctx, obj, PDF_NAME(Resources));
    // A /Type a flipped bit damaged ("/Pagd"): a dictionary hanging in the
    // tree with what only a page carries is one. A node or an annotation
    // where a page was is none.
    if (pdf_name_eq(ctx, type, PDF_NAME(Pages)) || pdf_name_eq(ctx, type, PDF_NAME(Annot)))
        return false;
    return pdf_dict_get(ctx, obj, PDF_NAME(Parent))
           && (pdf_dict_get(ctx, obj, PDF_NAME(MediaBox)) || pdf_dict_get(ctx, obj, PDF_NAME(Contents))
               || pdf_dict_get(ctx, obj, PDF_NAME(Resources)));
}

std::vector<PdfTreePage> readTreePages(fz_context* ctx, pdf_document* doc)
{
    std::vector<PdfTreePage> pages;
    int count = 0;
    if (mu::guarded(ctx, [&] { count = pdf_count_pages(ctx, doc); }).failed() || count <= 0)
        return pages;
    // The loaded tree maps every index to its page in one walk; a tree that
    // cannot be loaded whole is looked up page by page.
    const bool loaded = !mu::guarded(ctx, [&] { detail::loadPageTree(ctx, doc); }).failed();
    pages.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        PdfTreePage* page = &pages[size_t(i)];
        mu::guarded(ctx, [&] {
            pdf_obj* obj = lookupPageObject(ctx, doc, i);
            if (!isPageDict(ctx, obj))
                return;
            if (pdf_is_indirect(ctx, obj)) {
                page->num = pdf_to_num(ctx, obj);
            } else {
                // The loaded tree hands out dictionaries: a page object's own
                // number, or the tree node holding a page written in /Kids.
                const int num = pdf_obj_parent_num(ctx, obj);
                pdf_obj* own = num > 0 ? pdf_load_object(ctx, doc, num) : nullptr;
                if (own == obj)
                    page->num = num;
                pdf_drop_obj(ctx, own);
            }
            page->obj = pdf_resolve_indirect(ctx, obj);
        });
    }
    if (loaded)
        mu::guarded(ctx, [&] { pdf_drop_page_tree(ctx, doc); });
    // The loaded tree knows pages by object number only, so a page written
    // directly in /Kids is looked up in the tree itself, and made an object.
    for (int i = 0; loaded && i < count; ++i) {
        PdfTreePage* page = &pages[size_t(i)];
        if (page->obj)
            continue;
        mu::guarded(ctx, [&] {
            pdf_obj* obj = ownPageObject(ctx, doc, lookupPageObject(ctx, doc, i));
            if (pdf_is_indirect(ctx, obj) && isPageDict(ctx, obj)) {
                page->num = pdf_to_num(ctx, obj);
                page->obj = pdf_resolve_indirect(ctx, obj);
            }
        });
    }
    return pages;
}

} // namespace davu::detail
