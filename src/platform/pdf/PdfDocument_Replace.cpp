// Objects carried over by number from an unprotected copy: how additions
// made on a decrypted copy come back into the protected document, to be
// encrypted with its own keys when it is written.
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"

namespace davu {
namespace {

// `obj` of the copy rebuilt in `doc`, references kept by number. Plain
// C-style: runs under fz_try; depth bounds hostile nesting.
pdf_obj* rebuilt(fz_context* ctx, pdf_document* doc, pdf_obj* obj, int depth)
{
    if (depth > 100)
        fz_throw(ctx, FZ_ERROR_GENERIC, "object nested too deeply");
    if (pdf_is_indirect(ctx, obj))
        return pdf_new_indirect(ctx, doc, pdf_to_num(ctx, obj), 0);
    if (pdf_is_dict(ctx, obj)) {
        const int n = pdf_dict_len(ctx, obj);
        pdf_obj* out = pdf_new_dict(ctx, doc, n);
        fz_try(ctx)
        {
            for (int i = 0; i < n; ++i)
                pdf_dict_put_drop(ctx, out, pdf_dict_get_key(ctx, obj, i),
                                  rebuilt(ctx, doc, pdf_dict_get_val(ctx, obj, i), depth + 1));
        }
        fz_catch(ctx)
        {
            pdf_drop_obj(ctx, out);
            fz_rethrow(ctx);
        }
        return out;
    }
    if (pdf_is_array(ctx, obj)) {
        const int n = pdf_array_len(ctx, obj);
        pdf_obj* out = pdf_new_array(ctx, doc, n);
        fz_try(ctx)
        {
            for (int i = 0; i < n; ++i)
                pdf_array_push_drop(ctx, out, rebuilt(ctx, doc, pdf_array_get(ctx, obj, i), depth + 1));
        }
        fz_catch(ctx)
        {
            pdf_drop_obj(ctx, out);
            fz_rethrow(ctx);
        }
        return out;
    }
    // Names, numbers, strings, booleans and null belong to no document.
    return pdf_keep_obj(ctx, obj);
}

} // namespace

PdfStatus PdfDocument::replaceObjects(const QByteArray& plainPdf, const QList<int>& numbers)
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.status();
    detail::PageTreeEdit edit(*d);
    fz_context* ctx = mu::context();
    fz_stream* stream = nullptr;
    pdf_document* copy = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(plainPdf.constData()), size_t(plainPdf.size()));
        copy = pdf_open_document_with_stream(ctx, stream);
        if (pdf_needs_password(ctx, copy))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the copy is protected");
    });
    for (int i = 0; i < numbers.size() && !caught.failed(); ++i) {
        const int num = numbers[i];
        pdf_obj* source = nullptr;
        pdf_obj* made = nullptr;
        fz_buffer* raw = nullptr;
        caught = mu::guarded(ctx, [&] {
            if (num <= 0 || num >= pdf_xref_len(ctx, copy))
                fz_throw(ctx, FZ_ERROR_GENERIC, "object %d is not in the copy", num);
            source = pdf_load_object(ctx, copy, num);
            const bool isStream = pdf_obj_num_is_stream(ctx, copy, num);
            if (isStream)
                raw = pdf_load_raw_stream_number(ctx, copy, num);
            while (pdf_xref_len(ctx, d->doc) <= num)
                pdf_create_object(ctx, d->doc);
            made = rebuilt(ctx, d->doc, source, 0);
            pdf_update_object(ctx, d->doc, num, made);
            if (isStream) {
                pdf_obj* ref = pdf_new_indirect(ctx, d->doc, num, 0);
                fz_try(ctx) { pdf_update_stream(ctx, d->doc, ref, raw, 1); }
                fz_always(ctx) { pdf_drop_obj(ctx, ref); }
                fz_catch(ctx) { fz_rethrow(ctx); }
            }
        });
        fz_drop_buffer(ctx, raw);
        pdf_drop_obj(ctx, made);
        pdf_drop_obj(ctx, source);
    }
    pdf_drop_document(ctx, copy);
    fz_drop_stream(ctx, stream);
    // A page's text read before may come from an object set now (its
    // dictionary, its contents): pages held open read it again.
    for (const auto& [num, held] : d->pages) {
        if (const std::shared_ptr<PdfPageState> page = held.lock())
            page->text.reset();
    }
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

} // namespace davu
