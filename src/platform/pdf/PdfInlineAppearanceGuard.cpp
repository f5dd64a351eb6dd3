#include "platform/pdf/PdfDocumentState.h"

#include "platform/pdf/MuContext.h"

namespace davu::detail {

InlineAppearanceGuard::InlineAppearanceGuard(fz_context* ctx, pdf_obj* pageObj) : m_ctx(ctx)
{
    fz_try(ctx)
    {
        pdf_obj* annots = pdf_dict_get(ctx, pageObj, PDF_NAME(Annots));
        const int count = pdf_array_len(ctx, annots);
        for (int i = 0; i < count; ++i) {
            pdf_obj* item = pdf_array_get(ctx, annots, i);
            if (pdf_is_indirect(ctx, item) || !pdf_is_dict(ctx, item) || pdf_dict_get(ctx, item, PDF_NAME(AP)))
                continue;
            m_bare.push_back(pdf_keep_obj(ctx, item));
        }
    }
    fz_catch(ctx) {}
}

InlineAppearanceGuard::~InlineAppearanceGuard()
{
    for (pdf_obj* item : m_bare) {
        fz_try(m_ctx) { pdf_dict_del(m_ctx, item, PDF_NAME(AP)); }
        fz_catch(m_ctx) {}
        pdf_drop_obj(m_ctx, item);
    }
}

} // namespace davu::detail
