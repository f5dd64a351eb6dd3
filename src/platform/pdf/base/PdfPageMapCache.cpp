// A document's kept map of its page tree dropped when the tree changes
// (PdfDocumentState.h). Apart from the map's building and lookups
// (PdfPageMap.cpp), which read pages through the damaged-file code: that
// code's mending changes the tree and drops the map through these.
#include "PdfDocumentState.h"

namespace davu::detail {

void pagesChanged(PdfDocumentState& state)
{
    if (!state.pageMap.built) {
        state.pageMap.walked = 0;
        state.pageMap.unmappable = false;
        return;
    }
    fz_context* ctx = mu::context();
    fz_free(ctx, state.pageMap.forward);
    fz_free(ctx, state.pageMap.reverse);
    state.pageMap = {};
}

PageTreeEdit::PageTreeEdit(PdfDocumentState& state) : m_state(state)
{
    pagesChanged(m_state);
}

PageTreeEdit::~PageTreeEdit()
{
    pagesChanged(m_state);
}

} // namespace davu::detail
