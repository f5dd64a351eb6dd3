#include "PdfPlacementScope.h"

#include "PdfDocument.h"
#include "base/PdfDocumentState.h"
#include "PdfObjectState.h"

namespace davu {

namespace detail {

pdf_graft_map* PlacementGrafts::mapFor(fz_context* ctx, pdf_document* dst,
                                       const std::shared_ptr<PdfDocumentState>& source)
{
    for (const auto& [doc, map] : maps) {
        if (doc == source)
            return map;
    }
    pdf_graft_map* made = pdf_new_graft_map(ctx, dst);
    maps.emplace_back(source, made);
    return made;
}

} // namespace detail

struct PdfPlacementScope::State {
    std::shared_ptr<PdfDocumentState> doc;
    detail::PlacementGrafts grafts;
    detail::PlacementGrafts* previous = nullptr;
};

PdfPlacementScope::PdfPlacementScope(const PdfDocument& target) : d(std::make_unique<State>())
{
    d->doc = PdfObjectAccess::doc(target);
    if (!d->doc)
        return;
    DocLock lock(d->doc->mutex);
    // Scopes nest: the innermost one holds the maps.
    d->previous = d->doc->placementGrafts;
    d->doc->placementGrafts = &d->grafts;
}

PdfPlacementScope::~PdfPlacementScope()
{
    if (!d->doc)
        return;
    DocLock lock(d->doc->mutex);
    d->doc->placementGrafts = d->previous;
    fz_context* ctx = mu::context();
    // A map holds only a reference to its source, which the pair keeps alive.
    for (auto& [source, map] : d->grafts.maps)
        pdf_drop_graft_map(ctx, map);
}

} // namespace davu
