#include "base/PdfDocumentState.h"
#include "PdfPage.h"

namespace davu {
namespace {

struct PlainExtraction {
    PdfDocumentState* doc;
    pdf_obj* pageObj;
    fz_buffer* utf8;
    detail::RenderStop* stop;
};

// Lines of every text block, joined by "\n" as string() joins them (a break
// only after some text), as UTF-8. Only the page's content is run, as a
// loaded page runs it, without loading the page: loading reads every
// annotation, resolves every link (on a manual, thousands) and draws
// appearances for annotations without one, none of which the text needs and
// all of which stays in memory with the document. Plain C-style: runs under
// fz_try.
mu::Caught extractPlain(fz_context* ctx, PlainExtraction& job)
{
    fz_stext_page* text = nullptr;
    fz_device* device = nullptr;
    fz_device* guard = nullptr;
    pdf_processor* processor = nullptr;
    fz_var(text);
    fz_var(device);
    fz_var(guard);
    fz_var(processor);
    mu::Caught caught;
    fz_try(ctx)
    {
        fz_rect box;
        fz_matrix pageCtm;
        pdf_page_obj_transform(ctx, job.pageObj, &box, &pageCtm);
        text = fz_new_stext_page(ctx, fz_transform_rect(box, pageCtm));
        fz_stext_options options{};
        device = fz_new_stext_device(ctx, text, &options);
        guard = detail::newGuardDevice(ctx, device, *job.stop);
        processor = pdf_new_run_processor(ctx, guard, pageCtm, "View", nullptr, nullptr, nullptr);
        pdf_obj* resources = pdf_dict_get_inheritable(ctx, job.pageObj, PDF_NAME(Resources));
        pdf_obj* contents = pdf_dict_get(ctx, job.pageObj, PDF_NAME(Contents));
        pdf_process_contents(ctx, processor, job.doc->doc, resources, contents, &job.stop->mupdfCookie);
        pdf_close_processor(ctx, processor);
        fz_close_device(ctx, guard);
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
        pdf_drop_processor(ctx, processor);
        fz_drop_device(ctx, guard);
        fz_drop_device(ctx, device);
        fz_drop_stext_page(ctx, text);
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
    fz_context* ctx = mu::context();
    // A page taken out of its document has no text there.
    int number = -1;
    mu::guarded(ctx, [&] { number = detail::pageNumber(ctx, *d->doc, d->obj); });
    if (number < 0)
        return {};
    detail::RenderStop stop;
    stop.start(nullptr, textTimeLimitMs);
    PlainExtraction job{d->doc.get(), d->obj, nullptr, &stop};
    mu::Caught caught;
    {
        const detail::WatchedStop watched(stop);
        caught = extractPlain(ctx, job);
    }
    // A damaged content stream still yields the text read before the
    // damage; a reading given up yields none.
    (void)caught;
    QString out;
    if (job.utf8 && stop.finish() == detail::RenderStop::None) {
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(ctx, job.utf8, &data);
        out = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    fz_drop_buffer(ctx, job.utf8);
    return out.trimmed().isEmpty() ? QString() : out;
}

} // namespace davu
