#include "PdfDocumentState.h"
#include "PdfPage.h"

namespace davu {
namespace {

struct PlainExtraction {
    PdfDocumentState* doc;
    pdf_obj* pageObj;
    fz_buffer* utf8;
};

// Lines of every text block, joined by "\n" as string() joins them (a break
// only after some text), as UTF-8. Plain C-style: runs under fz_try.
mu::Caught extractPlain(fz_context* ctx, PlainExtraction& job)
{
    pdf_page* page = nullptr;
    fz_stext_page* text = nullptr;
    fz_device* device = nullptr;
    fz_var(page);
    fz_var(text);
    fz_var(device);
    mu::Caught caught;
    fz_try(ctx)
    {
        page = detail::loadPage(ctx, *job.doc, job.pageObj);
        text = fz_new_stext_page(ctx, fz_bound_page(ctx, reinterpret_cast<fz_page*>(page)));
        fz_stext_options options{};
        device = fz_new_stext_device(ctx, text, &options);
        pdf_run_page_contents(ctx, page, device, fz_identity, nullptr);
        fz_close_device(ctx, device);
        job.utf8 = fz_new_buffer(ctx, 4096);
        for (fz_stext_block* block = text->first_block; block; block = block->next) {
            if (block->type != FZ_STEXT_BLOCK_TEXT)
                continue;
            for (fz_stext_line* l = block->u.t.first_line; l; l = l->next) {
                if (job.utf8->len > 0)
                    fz_append_byte(ctx, job.utf8, '\n');
                for (fz_stext_char* ch = l->first_char; ch; ch = ch->next)
                    fz_append_rune(ctx, job.utf8, ch->c);
            }
        }
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_stext_page(ctx, text);
        fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

} // namespace

QString PdfPage::plainText() const
{
    if (!d)
        return {};
    DocLock lock(d->doc->mutex);
    if (d->text) // already read in full
        return d->text->string;
    if (d->doc->locked)
        return {};
    PlainExtraction job{d->doc.get(), d->obj, nullptr};
    fz_context* ctx = mu::context();
    detail::InlineAppearanceGuard unchanged(ctx, d->obj);
    mu::Caught caught = extractPlain(ctx, job);
    // A damaged content stream still yields the text read before the damage.
    (void)caught;
    QString out;
    if (job.utf8) {
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(ctx, job.utf8, &data);
        out = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
        fz_drop_buffer(ctx, job.utf8);
    }
    return out.trimmed().isEmpty() ? QString() : out;
}

} // namespace davu
