#pragma once
// Popups that name a parent which does not name them back, as some programs
// write several popups for one comment. Loading leaves them on their pages
// as they came; when the parent they name was taken off to become a model,
// one write points them at the annotation written for that model, or, when
// the model was deleted, leaves them out. Afterwards the document is put
// back as it was, so that every save starts from what was read. A popup
// whose parent is none of those read (a rewritten copy's) is left as it is.
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"

#include <set>
#include <utility>
#include <vector>

namespace davu {

class NativeOriginals;
class PdfDocument;

class UnnamedPopups {
public:
    // An annotation read from the file and taken off its page, and the one
    // written for it afresh in this write.
    using StandIn = std::pair<PdfAnnotation, PdfAnnotation>;
    // `originals`: what the models were read from (may be null).
    static UnnamedPopups follow(const PdfDocument& document, const std::vector<StandIn>& standIns,
                                const NativeOriginals* originals);
    // The popups as they were before follow().
    void restore();
    // The pages of the popups follow() relinked or left out.
    std::set<int> pages() const;

private:
    struct Relinked {
        PdfAnnotation popup;
        PdfAnnotation parent; // the one it named before
        int pageIndex = -1;
    };
    struct Lifted {
        int pageIndex = -1;
        PdfPage page;
        PdfAnnotation popup;
        bool hadPage = false; // whether it carried /P
    };
    std::vector<Relinked> m_relinked;
    std::vector<Lifted> m_lifted;
};

} // namespace davu
