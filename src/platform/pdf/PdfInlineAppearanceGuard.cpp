/*
 * Keeps appearances that are added while a guard lives from staying in annotations written
 * straight into a page's /Annots. The constructors note such annotations that have no /AP yet,
 * holding a reference to each, and the destructor deletes whatever /AP they have by then. The
 * context must outlive the guard.
 */
#include "platform/pdf/base/PdfDocumentState.h"

#include "platform/pdf/base/MuContext.h"
#include "platform/pdf/PdfAnnotationRenderCache.h"

namespace davu::detail {

InlineAppearanceGuard::InlineAppearanceGuard(fz_context* ctx, pdf_obj* pageObj) : m_ctx(ctx)
{
    notePage(pageObj);
}

void InlineAppearanceGuard::notePage(pdf_obj* pageObj)
{
    fz_context* ctx = m_ctx;
    fz_try(ctx)
    {
        pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
        const int count = pdf_array_len(ctx, annots);
        for (int i = 0; i < count; ++i) {
            pdf_obj* item = pdf_array_get(ctx, annots, i);
            // Annotations listed by reference are passed over, and so is one with its own /AP,
            // which the destructor would otherwise delete.
            if (pdf_is_indirect(ctx, item) || !pdf_is_dict(ctx, item) || pdf_dict_get(ctx, item, PDF_NAME(AP)))
                continue;
            m_bare.push_back(pdf_keep_obj(ctx, item));
        }
    }
    // An error ends the search, but entries noted before it are still restored.
    fz_catch(ctx) {}
}

InlineAppearanceGuard::InlineAppearanceGuard(fz_context* ctx, pdf_obj* pageObj, pdf_obj* annotObj,
                                             const AnnotationRenderCache* cache)
    : m_ctx(ctx)
{
    // The number of a reference is read without resolving it: nothing throws.
    if (!cache || !cache->page || cache->pageObjectNumber != pdf_to_num(ctx, pageObj)) {
        // Without a cache of this very page, every annotation on it is looked at; with one, only
        // the annotation given.
        notePage(pageObj);
        return;
    }
    fz_try(ctx)
    {
        if (!pdf_is_indirect(ctx, annotObj) && pdf_is_dict(ctx, annotObj) && !pdf_dict_get(ctx, annotObj, PDF_NAME(AP)))
            m_bare.push_back(pdf_keep_obj(ctx, annotObj));
    }
    fz_catch(ctx) {}
}

InlineAppearanceGuard::~InlineAppearanceGuard()
{
    for (pdf_obj* item : m_bare) {
        fz_try(m_ctx) { pdf_dict_del(m_ctx, item, PDF_NAME(AP)); }
        fz_catch(m_ctx) {}
        // Outside the try, so the reference is released even when the deletion throws.
        pdf_drop_obj(m_ctx, item);
    }
}

} // namespace davu::detail
