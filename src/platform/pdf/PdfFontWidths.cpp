/*
 * Loads a font through MuPDF under its document's lock and looks up the width of each one-byte
 * code, giving up the whole list if any step fails.
 */
#include "PdfFontWidths.h"

#include "PdfObjectState.h"

namespace davu::PdfFontWidths {

std::optional<QList<double>> simpleFont(const PdfObject& font)
{
    const std::shared_ptr<PdfObjectState>& state = PdfObjectAccess::state(font);
    if (!state)
        return std::nullopt;
    DocLock lock(state->doc->mutex);
    fz_context* ctx = mu::context();
    QList<double> widths(256, 0.0);
    pdf_font_desc* desc = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        desc = pdf_load_font(ctx, state->doc->doc, nullptr, state->obj);
        // Simple fonts keep their widths by code.
        for (int code = 0; code < 256; ++code)
            widths[code] = pdf_lookup_hmtx(ctx, desc, code).w;
    });
    // Runs on both paths; `desc` is still null when loading failed, which pdf_drop_font accepts.
    pdf_drop_font(ctx, desc);
    if (caught.failed())
        return std::nullopt;
    return widths;
}

} // namespace davu::PdfFontWidths
