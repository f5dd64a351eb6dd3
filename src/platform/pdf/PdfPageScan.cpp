/*
 * Walks a document's page tree once and gathers what later copies need. Page and annotation
 * numbers are collected first, then the page map is prepared, and last the catalog is indexed
 * against the readable pages. The result is shared and read-only.
 */
#include "PdfPageScan.h"

#include <unordered_set>

#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"

namespace davu::detail {

std::shared_ptr<const PdfPageScan> readPageScan(PdfDocumentState& state)
{
    auto scan = std::make_shared<PdfPageScan>();
    const PdfDocumentCall call(state);
    // The caller gets an empty scan here, not a null pointer.
    if (!call)
        return scan;
    fz_context* ctx = mu::context();
    const std::vector<PdfTreePage> pages = readTreePages(ctx, state.doc);
    scan->numbers.reserve(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        const PdfTreePage& page = pages[i];
        // Pages numbered 12, unreadable, 15 give 12, 0, 15, so positions still match page indices.
        scan->numbers.push_back(page.obj ? page.num : 0);
        if (!page.obj) {
            scan->unreadable.append(int(i));
            continue;
        }
        if (page.num <= 0)
            scan->numbered = false;
        else
            scan->leftBehind.insert(page.num);
        // Guarded per page: a damaged annotation list cuts short that page's entries, not the
        // scan.
        mu::guarded(ctx, [&] {
            pdf_obj* annots = pdf_dict_get(ctx, page.obj, PDF_NAME(Annots));
            for (int n = 0; n < pdf_array_len(ctx, annots); ++n) {
                pdf_obj* annot = pdf_array_get(ctx, annots, n);
                if (pdf_is_indirect(ctx, annot))
                    scan->leftBehind.insert(pdf_to_num(ctx, annot));
            }
        });
    }
    // The map of the tree kept, so that each copy finds its pages at once.
    if (attachPageMapForPass(ctx, state))
        detachPageMap(state);
    std::unordered_set<int> readable;
    for (int num : scan->numbers) {
        if (num > 0)
            readable.insert(num);
    }
    readCatalogIndex(ctx, state.doc, readable, scan->leftBehind, scan->catalog);
    return scan;
}


} // namespace davu::detail
