#pragma once

// Internal to src/platform/pdf: the state behind PdfObject handles.

#include <memory>

#include "PdfAnnotation.h"
#include "PdfDocument.h"
#include "base/PdfDocumentState.h"
#include "PdfObject.h"
#include "PdfPage.h"

namespace davu {

struct PdfObjectState {
    std::shared_ptr<PdfDocumentState> doc;
    pdf_obj* obj = nullptr; // as reached: an indirect reference or a direct object
    ~PdfObjectState()
    {
        DocLock lock(doc->mutex);
        pdf_drop_obj(mu::context(), obj);
    }
};

// Builds handles from the state behind the public handle classes.
struct PdfObjectAccess {
    static PdfObject make(const std::shared_ptr<PdfDocumentState>& doc, pdf_obj* obj)
    {
        if (!doc || !obj)
            return {};
        auto state = std::make_shared<PdfObjectState>();
        state->doc = doc;
        state->obj = pdf_keep_obj(mu::context(), obj);
        return PdfObject(std::move(state));
    }
    static const std::shared_ptr<PdfDocumentState>& doc(const PdfDocument& d) { return d.d; }
    static PdfDocument makeDocument(std::shared_ptr<PdfDocumentState> state) { return PdfDocument(std::move(state)); }
    // Opens `state`'s file or bytes as Repair does: what MuPDF gives up of
    // a catalog or page tree read leniently.
    static PdfResult<PdfDocument> openForRepair(std::shared_ptr<PdfDocumentState> state)
    {
        return PdfDocument::openState(std::move(state), PdfDocument::LostObjects::readAgain);
    }
    static const std::shared_ptr<PdfPageState>& page(const PdfPage& p) { return p.d; }
    static const std::shared_ptr<PdfAnnotationState>& annotation(const PdfAnnotation& a) { return a.d; }
    static PdfAnnotation makeAnnotation(std::shared_ptr<PdfAnnotationState> state)
    {
        return PdfAnnotation(std::move(state));
    }
    static const std::shared_ptr<PdfObjectState>& state(const PdfObject& o) { return o.d; }
};

namespace detail {
// The object itself, references followed; null for broken references.
inline pdf_obj* resolvedObject(fz_context* ctx, pdf_obj* obj)
{
    pdf_obj* r = nullptr;
    mu::guarded(ctx, [&] { r = pdf_resolve_indirect_chain(ctx, obj); });
    return r;
}
} // namespace detail

} // namespace davu
