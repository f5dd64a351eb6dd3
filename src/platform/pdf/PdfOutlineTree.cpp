/*
 * Reads a document's outline into a tree of PdfOutlineItem values and writes such a tree back as
 * linked PDF dictionaries. In the file, siblings are chained by /Next and /Prev and children hang
 * from /First and /Last, so both directions loop over siblings and recurse into children. Writing
 * replaces the outline as a whole; entries are not matched to those that were there. Errors while
 * writing stop the work and come back as mu::Caught.
 */
#include "PdfOutlineTree.h"

#include <QSet>

#include "base/PdfDocumentState.h"
#include "PdfObjectValue.h"
#include "base/PdfTreePages.h"

namespace davu::detail {
namespace {

constexpr int maxOutlineDepth = 64;
constexpr int maxOutlineItems = 100000;

void readItems(fz_context* ctx, pdf_document* doc, pdf_obj* first, int depth, QSet<int>& seen, QList<PdfOutlineItem>& out)
{
    if (depth > maxOutlineDepth)
        return;
    for (pdf_obj* node = first; node && pdf_is_dict(ctx, node); node = pdf_dict_get(ctx, node, PDF_NAME(Next))) {
        // Outlines in damaged files loop; each entry is read once.
        const int num = pdf_to_num(ctx, node);
        // `seen` is shared by all levels, so the item limit is for the whole outline. Stopping
        // ends this list of siblings only; what was read before it is kept. An entry with no
        // object number can't be tracked and ends the list too.
        if (num <= 0 || seen.contains(num) || seen.size() >= maxOutlineItems)
            return;
        seen.insert(num);
        PdfOutlineItem item;
        pdf_obj* title = pdf_dict_get(ctx, node, PDF_NAME(Title));
        if (pdf_is_string(ctx, title))
            item.label = decodeText(ctx, title);
        item.destination = readDestination(ctx, doc, node);
        // A positive /Count means the entry is shown open; negative, zero or missing all read as
        // closed.
        item.open = pdf_dict_get_int(ctx, node, PDF_NAME(Count)) > 0;
        readItems(ctx, doc, pdf_dict_get(ctx, node, PDF_NAME(First)), depth + 1, seen, item.children);
        out.append(item);
    }
}

// The lines shown when the outline is first opened: an open item with two leaf children and a leaf
// beside it give 1 + 2 + 1 = 4. With the first one closed it is 2.
int visibleCount(const QList<PdfOutlineItem>& items)
{
    int n = 0;
    for (const PdfOutlineItem& item : items)
        n += 1 + (item.open ? visibleCount(item.children) : 0);
    return n;
}

// Writes `items` as the children of `parent`. Each MuPDF step is guarded on its own.
mu::Caught writeItems(fz_context* ctx, pdf_document* doc, pdf_obj* parent, const QList<PdfOutlineItem>& items, int depth)
{
    if (items.isEmpty() || depth > maxOutlineDepth)
        return {};
    // All siblings are created before any is filled, because /Next must point to a node that comes
    // later. The list owns one reference to each.
    QList<pdf_obj*> nodes;
    int pageCount = 0;
    mu::Caught caught = mu::guarded(ctx, [&] { pageCount = pdf_count_pages(ctx, doc); });
    for (int i = 0; i < items.size() && !caught.failed(); ++i) {
        pdf_obj* node = nullptr;
        caught = mu::guarded(ctx, [&] { node = pdf_add_new_dict(ctx, doc, 6); });
        if (node)
            nodes.append(node);
    }
    for (int i = 0; i < nodes.size() && !caught.failed(); ++i) {
        pdf_obj* node = nodes[i];
        const PdfOutlineItem& item = items[i];
        pdf_obj* prev = i > 0 ? nodes[i - 1] : nullptr;
        pdf_obj* next = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
        // The sign carries the open state and the size the lines that opening would show: a closed
        // item with three leaf children gets -3, a leaf gets no /Count.
        const int count = item.children.isEmpty() ? 0 : (item.open ? visibleCount(item.children) : -visibleCount(item.children));
        // A page outside the document drops the target only; the entry is still written with its
        // title and children.
        const bool hasTarget = item.destination && item.destination->pageIndex >= 0 && item.destination->pageIndex < pageCount;
        const int pageIndex = hasTarget ? item.destination->pageIndex : 0;
        const float x = hasTarget ? float(item.destination->point.x()) : 0;
        const float y = hasTarget ? float(item.destination->point.y()) : 0;
        caught = mu::guarded(ctx, [&] {
            pdf_dict_put(ctx, node, PDF_NAME(Parent), parent);
            if (prev)
                pdf_dict_put(ctx, node, PDF_NAME(Prev), prev);
            if (next)
                pdf_dict_put(ctx, node, PDF_NAME(Next), next);
            if (count)
                pdf_dict_put_int(ctx, node, PDF_NAME(Count), count);
            if (hasTarget) {
                pdf_obj* action = pdf_dict_put_dict(ctx, node, PDF_NAME(A), 2);
                pdf_dict_put(ctx, action, PDF_NAME(S), PDF_NAME(GoTo));
                pdf_obj* dest = pdf_dict_put_array(ctx, action, PDF_NAME(D), 5);
                pdf_array_push(ctx, dest, lookupPageObject(ctx, doc, pageIndex));
                pdf_array_push(ctx, dest, PDF_NAME(XYZ));
                pdf_array_push_real(ctx, dest, x);
                pdf_array_push_real(ctx, dest, y);
                // A zoom of 0 tells the viewer to keep its current zoom.
                pdf_array_push_int(ctx, dest, 0);
            }
        });
        if (!caught.failed())
            caught = putParsed(ctx, doc, node, "Title", serializeText(item.label));
        if (!caught.failed())
            caught = writeItems(ctx, doc, node, item.children, depth + 1);
    }
    if (!caught.failed() && !nodes.isEmpty()) {
        caught = mu::guarded(ctx, [&] {
            pdf_dict_put(ctx, parent, PDF_NAME(First), nodes.first());
            pdf_dict_put(ctx, parent, PDF_NAME(Last), nodes.last());
        });
    }
    // Runs after a failure too. The document's table holds its own reference to each object, so
    // the nodes stay alive in the file.
    for (pdf_obj* node : nodes)
        pdf_drop_obj(ctx, node);
    return caught;
}

} // namespace

// Tells no outline (nullopt) from an outline with no entries (an empty list), and writeOutline
// keeps the two apart.
std::optional<QList<PdfOutlineItem>> readOutline(fz_context* ctx, pdf_document* doc)
{
    pdf_obj* outlines = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), PDF_NAME(Outlines));
    if (!pdf_is_dict(ctx, outlines))
        return std::nullopt;
    QList<PdfOutlineItem> items;
    QSet<int> seen;
    readItems(ctx, doc, pdf_dict_get(ctx, outlines, PDF_NAME(First)), 0, seen, items);
    return items;
}

// The old outline is unlinked first. A failure after that does not bring it back, and the new one
// may be partly written.
mu::Caught writeOutline(fz_context* ctx, pdf_document* doc, const std::optional<QList<PdfOutlineItem>>& items)
{
    pdf_obj* outlines = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* root = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root));
        pdf_dict_del(ctx, root, PDF_NAME(Outlines));
        if (!items)
            return;
        outlines = pdf_add_new_dict(ctx, doc, 4);
        pdf_dict_put(ctx, outlines, PDF_NAME(Type), PDF_NAME(Outlines));
        pdf_dict_put(ctx, root, PDF_NAME(Outlines), outlines);
    });
    if (!caught.failed() && items) {
        caught = writeItems(ctx, doc, outlines, *items, 0);
        // At the root the count is of all visible lines and is never negative; an empty outline
        // gets none.
        const int count = visibleCount(*items);
        if (!caught.failed() && count)
            caught = mu::guarded(ctx, [&] { pdf_dict_put_int(ctx, outlines, PDF_NAME(Count), count); });
    }
    pdf_drop_obj(ctx, outlines);
    return caught;
}

} // namespace davu::detail
