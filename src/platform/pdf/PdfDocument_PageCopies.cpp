// Pages copied from open documents, into this one or into a document
// rearranged from them, all through the assembly's page copier
// (PdfAssembly.h, PdfPageCopying.h): one rule for what a page keeps, and
// what the pages of one document share copied once.
#include <memory>
#include <vector>

#include "PdfAssembly.h"
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "PdfObjectState.h"
#include "PdfPage.h"

namespace davu {
namespace {

PdfStatus fail(PdfErrorCode code, const QString& message)
{
    return PdfStatus::failure(pdfError(code, message));
}

// The position of `state` in `states`, added when absent.
int sourceIndex(std::vector<std::shared_ptr<PdfDocumentState>>& states, const std::shared_ptr<PdfDocumentState>& state)
{
    // States are compared by pointer, so pages reached through different PdfDocument objects of
    // one document get the same index.
    for (size_t s = 0; s < states.size(); ++s) {
        if (states[s] == state)
            return int(s);
    }
    states.push_back(state);
    return int(states.size()) - 1;
}

} // namespace

// All pages are checked before insertCopiedPages() is called, so one bad page means that nothing
// is put in. For pages {A0, B2, A0} the states are A and B, and the picks are (0, 0), (1, 2) and
// (0, 0) again, the last one flagged as a repeat.
PdfStatus PdfDocument::insertPageCopies(const QList<PdfPage>& pages, const QList<int>& indexes)
{
    if (!d || pages.size() != indexes.size())
        return fail(PdfErrorCode::InvalidArgument, QStringLiteral("null document or one index per page missing"));
    std::vector<std::shared_ptr<PdfDocumentState>> states;
    std::vector<detail::PdfAssemblyPick> picks;
    QList<PdfPage> seen;
    for (const PdfPage& page : pages) {
        if (page.isNull())
            return fail(PdfErrorCode::InvalidArgument, QStringLiteral("null page"));
        const int index = page.index();
        if (index < 0)
            return fail(PdfErrorCode::PageOutOfRange, QStringLiteral("the page is no longer in its document"));
        picks.push_back({sourceIndex(states, page.d->doc), index, seen.contains(page), {}});
        seen.append(page);
    }
    return detail::insertCopiedPages(d, states, picks, indexes);
}

PdfResult<PdfPage> PdfDocument::insertPageCopy(const PdfPage& page, int index, int extraRotation)
{
    using R = PdfResult<PdfPage>;
    if (!d || page.isNull())
        return R::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null document or page")));
    if (extraRotation % 90 != 0)
        return R::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("rotation is not a quarter turn")));
    // The remainder keeps its sign in C++, hence the second step: 0 turned by -90 gives -90, then
    // 270, while 270 turned by 180 gives 450, then 90.
    const int rotation = (((page.rotation() + extraRotation) % 360) + 360) % 360;
    if (PdfStatus inserted = insertPageCopies({page}, {index}); !inserted)
        return R::failure(inserted.error());
    PdfPage copy = this->page(index);
    if (copy.isNull())
        return R::failure(pdfError(PdfErrorCode::Failed, QStringLiteral("the copy went missing")));
    // The rotation is written only when the copy does not already stand at the wanted angle.
    if (copy.rotation() != rotation) {
        if (PdfStatus turned = copy.setRotation(rotation); !turned)
            return R::failure(turned.error());
    }
    return copy;
}

// Assembles a new document from the pages in `order`, then turns the object numbers reported for
// the off-page annotations into annotations of that document. An empty order or a null source
// fails before anything is built.
PdfResult<PdfArrangement> PdfDocument::arrange(const QList<PdfDocument>& sources, const QList<PdfArrangedPage>& order)
{
    using R = PdfResult<PdfArrangement>;
    if (order.isEmpty())
        return R::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("no pages")));
    std::vector<std::shared_ptr<PdfDocumentState>> states;
    for (const PdfDocument& source : sources) {
        if (source.isNull())
            return R::failure(detail::PdfDocumentCall::nullError());
        // One state per source, repeats included: arranged.document is a position in `sources`, so
        // merging equal ones as sourceIndex() does would shift the positions after them.
        states.push_back(source.d);
    }
    std::vector<detail::PdfAssemblyPick> picks;
    picks.reserve(size_t(order.size()));
    fz_context* ctx = mu::context();
    for (const PdfArrangedPage& arranged : order) {
        detail::PdfAssemblyPick pick{arranged.document, arranged.page, arranged.again, {}};
        for (const PdfAnnotation& annotation : arranged.offPage) {
            const auto& state = PdfObjectAccess::annotation(annotation);
            // An annotation counts only if it belongs to the very source its page is picked from;
            // otherwise a 0 keeps its slot. An own annotation with object number 31 followed by a
            // foreign one gives {31, 0}. The range test must come before the subscript, as the
            // caller's document number is not checked earlier.
            const bool own = state && pick.document >= 0 && pick.document < int(states.size())
                             && state->doc == states[size_t(pick.document)];
            pick.offPage.push_back(own ? pdf_to_num(ctx, state->obj) : 0);
        }
        picks.push_back(std::move(pick));
    }
    std::vector<detail::PdfCarry> carries(states.size(), detail::PdfCarry::pagesAlone);
    // Only the first source brings its catalog along. With no sources the list is empty and has no
    // first element to set.
    if (!carries.empty())
        carries[0] = detail::PdfCarry::catalog;
    PdfArrangement made{PdfDocument::create(), {}};
    std::vector<std::vector<int>> copies;
    if (PdfStatus built = detail::assembleDocument(made.document.d, states, carries, picks, nullptr, &copies); !built)
        return R::failure(built.error());
    const std::shared_ptr<PdfDocumentState>& doc = made.document.d;
    const detail::PdfDocumentCall call(doc);
    if (!call)
        return R::failure(call.error());
    for (const std::vector<int>& numbers : copies) {
        QList<PdfAnnotation> annotations;
        for (int num : numbers) {
            // A null annotation holds the place of a number that names no object, so later entries
            // keep their positions.
            if (num <= 0) {
                annotations.append(PdfAnnotation());
                continue;
            }
            // Stays null if the guarded call fails, which yields a null annotation as well. The
            // reference made here is dropped once the annotation's state has been built from it.
            pdf_obj* ref = nullptr;
            mu::guarded(ctx, [&] { ref = pdf_new_indirect(ctx, doc->doc, num, 0); });
            annotations.append(ref ? PdfObjectAccess::makeAnnotation(detail::annotationState(doc, ref))
                                   : PdfAnnotation());
            pdf_drop_obj(ctx, ref);
        }
        made.offPage.append(annotations);
    }
    return made;
}

} // namespace davu
