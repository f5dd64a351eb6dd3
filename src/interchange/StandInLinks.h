#pragma once
// What points at an annotation read from the file without being named by it:
// popups that name a parent which does not name them back (some programs
// write several popups for one comment) and replies that name it in /IRT
// (a struck-out text's caret, answers to a comment). Loading leaves them on
// their pages as they came; when what they point at was taken off to become
// a model, one write points them at the annotation written for that model,
// or, for a popup whose model was deleted, leaves the popup out.
// Afterwards the document is put back as it was, so that every save starts
// from what was read. A popup whose parent is none of those read (a
// rewritten copy's) is left as it is.
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"

#include <set>
#include <utility>
#include <vector>

namespace davu {

class NativeOriginals;
class PdfDocument;

class StandInLinks {
public:
    // An annotation read from the file and taken off its page, and the one
    // written for it afresh in this write.
    using StandIn = std::pair<PdfAnnotation, PdfAnnotation>;
    // `originals`: what the models were read from (may be null).
    static StandInLinks follow(const PdfDocument& document, const std::vector<StandIn>& standIns,
                               const NativeOriginals* originals);
    // The popups and replies as they were before follow().
    void restore();
    // The pages of the popups and replies follow() relinked or left out.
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
    struct Reply {
        PdfAnnotation reply;
        PdfAnnotation answered; // the one it named before
        int pageIndex = -1;
    };
    std::vector<Relinked> m_relinked;
    std::vector<Reply> m_replies;
    std::vector<Lifted> m_lifted;
};

} // namespace davu
