#pragma once
// The text the user selected on the pages (a value; empty for none) and the
// rectangles it is drawn with, one per line and page.
#include "platform/pdf/PdfSelection.h"
#include "platform/ui/PageSelectionRect.h"

#include <vector>

namespace davu {

class PageTextSelection {
public:
    const PdfSelection& selection() const { return m_selection; }
    const std::vector<PageSelectionRect>& rects() const { return m_rects; }
    bool isEmpty() const { return m_selection.parts().isEmpty() && m_rects.empty(); }

    // Takes the selection; true when its rectangles or its text changed.
    bool set(const PdfSelection& selection);
    // Forgets the selection; true when there was one.
    bool reset();

private:
    PdfSelection m_selection;
    std::vector<PageSelectionRect> m_rects;
};

} // namespace davu
