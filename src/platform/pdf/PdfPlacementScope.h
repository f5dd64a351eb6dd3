#pragma once
// Placing a page onto another document's page grafts what the page uses
// (fonts, images, annotation appearances) into that document. Placing many
// pages one by one would graft what they share once per page: a flattened
// copy of a book would hold its fonts once per page. While a scope lives,
// placements onto the target document share one graft map per source
// document, so each shared object arrives once. The sources' objects must
// not change while it lives (what was grafted is not grafted again).
#include <memory>

namespace davu {

class PdfDocument;

class PdfPlacementScope {
public:
    explicit PdfPlacementScope(const PdfDocument& target);
    ~PdfPlacementScope();
    PdfPlacementScope(const PdfPlacementScope&) = delete;
    PdfPlacementScope& operator=(const PdfPlacementScope&) = delete;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace davu
