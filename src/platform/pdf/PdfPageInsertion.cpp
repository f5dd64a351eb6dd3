/*
 * Turns an encoded picture into a one-page content stream and inserts that page into the
 * destination document, handing any MuPDF error back as a value instead of throwing it.
 */
#include "PdfPageInsertion.h"

namespace davu::detail {

mu::Caught insertImagePage(fz_context* ctx, ImagePage& job)
{
    fz_buffer* data = nullptr;
    fz_image* image = nullptr;
    pdf_obj* resources = nullptr;
    fz_buffer* contents = nullptr;
    pdf_obj* page = nullptr;
    // fz_try is built on setjmp; without fz_var the drops in fz_always could see stale pointers
    // after a throw.
    fz_var(data);
    fz_var(image);
    fz_var(resources);
    fz_var(contents);
    fz_var(page);
    mu::Caught caught;
    fz_try(ctx)
    {
        data = fz_new_buffer_from_copied_data(ctx, job.data, job.size);
        image = fz_new_image_from_buffer(ctx, data);
        const float w = job.width > 0 ? float(job.width) : float(image->w);
        const float h = job.height > 0 ? float(job.height) : float(image->h);
        resources = pdf_new_dict(ctx, job.dst, 1);
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
        pdf_dict_puts_drop(ctx, xobjects, "Im0", pdf_add_image(ctx, job.dst, image));
        contents = fz_new_buffer(ctx, 64);
        // An image fills the unit square, so the matrix scales it to the page: 200 by 100 gives
        // "200 0 0 100 0 0 cm".
        fz_append_printf(ctx, contents, "q %g 0 0 %g 0 0 cm /Im0 Do Q\n", w, h);
        page = pdf_add_page(ctx, job.dst, fz_make_rect(0, 0, w, h), 0, resources, contents);
        pdf_insert_page(ctx, job.dst, job.at, page);
        // Set last, so a failure leaves it untouched; this reference outlives the drop below.
        job.result = pdf_keep_obj(ctx, page);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, page);
        fz_drop_buffer(ctx, contents);
        pdf_drop_obj(ctx, resources);
        fz_drop_image(ctx, image);
        fz_drop_buffer(ctx, data);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

} // namespace davu::detail
