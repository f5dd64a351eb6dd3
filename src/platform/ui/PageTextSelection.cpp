/*
 * Turns a text selection into the page-space boxes it is drawn with, and reports whether the kept
 * state changed.
 */
#include "platform/ui/PageTextSelection.h"

#include "platform/pdf/PdfPage.h"

namespace davu {

bool PageTextSelection::set(const PdfSelection& selection)
{
    std::vector<PageSelectionRect> rects;
    for (const PdfSelection& line : selection.selectionsByLine()) {
        for (const PdfPage& page : line.pages()) {
            const QRectF box = line.bounds(page);
            if (!box.isEmpty())
                rects.push_back({page.index(), box});
        }
    }
    // Compared before the assignments below overwrite the old values.
    const bool changed = !(rects == m_rects) || selection.string() != m_selection.string();
    m_selection = selection;
    m_rects = std::move(rects);
    return changed;
}

bool PageTextSelection::reset()
{
    // A selection with parts but no boxes still counts as one, so clearing it returns true.
    if (isEmpty())
        return false;
    m_selection = {};
    m_rects.clear();
    return true;
}

} // namespace davu
