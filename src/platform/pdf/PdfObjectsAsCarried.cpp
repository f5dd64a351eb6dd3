/*
 * Looks up an object by number and, only where the document itself reads it as nothing, rebuilds
 * it from what can be recovered from its damaged object stream. The recovered value becomes a new
 * MuPDF object tied to the same document. Answers are kept by number, so each object is worked out
 * once.
 */
#include "PdfObjectsAsCarried.h"

#include "PdfDocumentCall.h"
#include "PdfObjectState.h"
#include "base/PdfDocumentState.h"
#include "base/PdfObjectFromValue.h"
#include "base/PdfRepairFlagHeld.h"
#include "damaged/PdfDamagedFile.h"

#include <optional>
#include <utility>

namespace davu {

PdfObjectsAsCarried::PdfObjectsAsCarried(PdfDocument document) : m_document(std::move(document)) {}

PdfObject PdfObjectsAsCarried::object(int number)
{
    if (const auto known = m_objects.find(number); known != m_objects.end())
        return known->second;
    // Stores the null object before any work, so each early return below is remembered as an
    // answer too. The reference stays good, as a std::map doesn't move its elements.
    PdfObject& result = m_objects[number];
    const std::shared_ptr<PdfDocumentState>& state = PdfObjectAccess::doc(m_document);
    const detail::PdfDocumentCall call(state);
    if (!call || number <= 0)
        return result;
    fz_context* ctx = mu::context();
    // Asking must not have MuPDF rebuild the document's table.
    const detail::RepairFlagHeld unrepaired(state->doc);
    pdf_obj* reference = nullptr;
    mu::guarded(ctx, [&] {
        if (number < pdf_xref_len(ctx, state->doc))
            reference = pdf_new_indirect(ctx, state->doc, number, 0);
    });
    pdf_obj* own = reference ? detail::resolvedObject(ctx, reference) : nullptr;
    const bool readsNothing = reference && (!own || pdf_is_null(ctx, own));
    mu::guarded(ctx, [&] { pdf_drop_obj(ctx, reference); });
    // Also taken when no reference was made, as for a number past the end of the table.
    if (!readsNothing)
        return result;
    const std::optional<detail::PdfObjectReader::Value> carried =
        detail::carriedReadingOf(ctx, state->doc, number, m_parts);
    if (!carried)
        return result;
    pdf_obj* made = nullptr;
    if (mu::guarded(ctx, [&] { made = detail::newObjectFromValue(ctx, state->doc, *carried); }).failed())
        return result;
    result = PdfObjectAccess::make(state, made);
    mu::guarded(ctx, [&] { pdf_drop_obj(ctx, made); });
    return result;
}

} // namespace davu
