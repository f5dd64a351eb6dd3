#include "PdfUpdateLeftPages.h"

#include "PdfDocumentCall.h"
#include "PdfObjectState.h"
#include "PdfPage.h"
#include "base/PdfDocumentState.h"
#include "base/PdfRepairFlagHeld.h"
#include "damaged/PdfDamagedFile.h"

#include <algorithm>
#include <set>

namespace davu {

namespace {

// Whether anything reached from `roots` is an object the document changed
// (or made) since its file was read. `clean` holds objects already found to
// reach none; the objects of a walk that met none join it. Plain C-style:
// throws MuPDF errors.
bool reachesChange(fz_context* ctx, pdf_document* doc, const std::vector<pdf_obj*>& roots, std::set<int>& clean)
{
    const int known = pdf_xref_len(ctx, doc);
    std::set<int> seen;
    std::vector<pdf_obj*> stack(roots.begin(), roots.end());
    while (!stack.empty()) {
        pdf_obj* obj = stack.back();
        stack.pop_back();
        if (!obj)
            continue;
        if (pdf_is_indirect(ctx, obj)) {
            const int num = pdf_to_num(ctx, obj);
            if (num <= 0 || num >= known || pdf_xref_is_incremental(ctx, doc, num))
                return true;
            if (clean.count(num) || !seen.insert(num).second)
                continue;
            obj = pdf_resolve_indirect(ctx, obj);
            if (!obj)
                continue;
        }
        if (pdf_is_array(ctx, obj)) {
            for (int i = 0, n = pdf_array_len(ctx, obj); i < n; ++i)
                stack.push_back(pdf_array_get(ctx, obj, i));
        } else if (pdf_is_dict(ctx, obj)) {
            // Up the tree is no part of what is drawn (the nodes are read
            // for what pages inherit, below).
            for (int i = 0, n = pdf_dict_len(ctx, obj); i < n; ++i) {
                if (pdf_dict_get_key(ctx, obj, i) != PDF_NAME(Parent))
                    stack.push_back(pdf_dict_get_val(ctx, obj, i));
            }
        }
    }
    clean.insert(seen.begin(), seen.end());
    return false;
}

} // namespace

std::optional<std::vector<bool>> pagesAnUpdateLeftAsRead(const PdfDocument& document, const PdfDocument& written)
{
    const QList<PdfPage> pages = document.pages();
    const std::shared_ptr<PdfDocumentState>& mine = PdfObjectAccess::doc(document);
    const std::shared_ptr<PdfDocumentState>& theirs = PdfObjectAccess::doc(written);
    if (!mine || !theirs || mine == theirs)
        return std::nullopt;
    const detail::PdfDocumentCall call({mine, theirs});
    if (!call)
        return std::nullopt;
    fz_context* ctx = mu::context();
    std::vector<int> changedPages;
    if (!detail::updateReadsAsTheDocument(ctx, *mine, *theirs, &changedPages))
        return std::nullopt;
    std::vector<bool> left(size_t(pages.size()), false);
    // Reading what a page is drawn from must not have MuPDF rebuild the
    // document's table: an object that does not load fails the question.
    const detail::RepairFlagHeld unrepaired(mine->doc);
    const mu::Caught caught = mu::guarded(ctx, [&] {
        std::set<int> clean;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const std::shared_ptr<PdfPageState>& page = PdfObjectAccess::page(pages[i]);
            if (!page || !pdf_is_indirect(ctx, page->obj)
                || std::find(changedPages.begin(), changedPages.end(), int(i)) != changedPages.end())
                continue;
            // The page object itself is not walked: its annotations are
            // the caller's to count.
            const int num = pdf_to_num(ctx, page->obj);
            if (num <= 0 || num >= pdf_xref_len(ctx, mine->doc) || pdf_xref_is_incremental(ctx, mine->doc, num))
                continue;
            pdf_obj* dict = pdf_resolve_indirect(ctx, page->obj);
            std::vector<pdf_obj*> roots = {pdf_dict_get(ctx, dict, PDF_NAME(Contents))};
            for (pdf_obj* key : {PDF_NAME(Resources), PDF_NAME(MediaBox), PDF_NAME(CropBox), PDF_NAME(Rotate)})
                roots.push_back(pdf_dict_get_inheritable(ctx, dict, key));
            left[size_t(i)] = !reachesChange(ctx, mine->doc, roots, clean);
        }
    });
    if (caught.failed())
        return std::nullopt;
    return left;
}

} // namespace davu
