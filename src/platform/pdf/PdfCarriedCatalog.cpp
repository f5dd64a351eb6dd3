/*
 * Rebuilds three parts of a PDF catalog once pages have been copied: page labels, the outline, and
 * the form's field lists. Labels are read as sorted ranges, resolved page by page, then written
 * back as the fewest ranges that reproduce them. Outline work flattens each sibling chain into an
 * array, filters it from the bottom up and links the survivors again. Object marks guard against
 * loops, and the arrays named `seen` remember what to unmark even after a MuPDF error. The
 * calculation order is checked against the field tree, so it has to be mended after the fields.
 */
#include "PdfCarriedCatalog.h"

#include "base/PdfTreeWalk.h"

#include <algorithm>

namespace davu::detail {

namespace {

constexpr int maxTreeDepth = 64; // deeper outlines, label and field trees are damaged or hostile

// A destination to a page that was not copied, or to a name the document
// does not hold.
int isLostDestination(fz_context* ctx, pdf_obj* dest, const DestinationKeys& named)
{
    // This test covers only destinations given as a name or a string; explicit arrays fall through
    // to the next one.
    if (namesMissingDestination(ctx, dest, named))
        return 1;
    // The first element is the page, so [null /Fit] is lost while an array whose page still
    // resolves is not. An absent destination or an empty array does not count as lost.
    return pdf_is_array(ctx, dest) && pdf_array_len(ctx, dest) > 0 && pdf_is_null(ctx, pdf_array_get(ctx, dest, 0));
}

void collectLabels(fz_context* ctx, pdf_obj* root, QList<PdfLabelRange>& ranges)
{
    // Entries with a non-integer key or a value that is no dictionary are skipped. The
    // dictionaries are borrowed, so the document must outlive `ranges`.
    forEachTreeEntry(ctx, root, PDF_NAME(Nums), [&](pdf_obj* start, pdf_obj* dict) {
        if (pdf_is_int(ctx, start) && pdf_is_dict(ctx, dict))
            ranges.append(PdfLabelRange{pdf_to_int(ctx, start), dict});
    });
}

// Outline items under `node`, each once, in chain order, into `items`.
void chainItems(fz_context* ctx, pdf_obj* node, pdf_obj* items, pdf_obj* seen)
{
    // Items must be indirect because their neighbours and their parent refer to the same object; a
    // direct item ends the chain.
    for (pdf_obj* item = pdf_dict_get(ctx, node, PDF_NAME(First)); pdf_is_indirect(ctx, item) && pdf_is_dict(ctx, item);
         item = pdf_dict_get(ctx, item, PDF_NAME(Next))) {
        // Marks stay set until the caller clears them through `seen`, so an item reachable from
        // two parents belongs to the first one that reaches it.
        if (pdf_mark_obj(ctx, item))
            break; // the chain loops
        // Listed in `seen` before `items`, so that the item is still unmarked if the second push
        // throws.
        pdf_array_push(ctx, seen, item);
        pdf_array_push(ctx, items, item);
    }
}

// Points `node`'s chain at `items`.
void relink(fz_context* ctx, pdf_obj* node, pdf_obj* items)
{
    // For items A, B, C this gives B a /Prev of A and a /Next of C, and strips the stale /Prev
    // from A and /Next from C. /Count is left to the caller.
    const int n = pdf_array_len(ctx, items);
    for (int k = 0; k < n; ++k) {
        pdf_obj* item = pdf_array_get(ctx, items, k);
        pdf_dict_put(ctx, item, PDF_NAME(Parent), node);
        if (k > 0)
            pdf_dict_put(ctx, item, PDF_NAME(Prev), pdf_array_get(ctx, items, k - 1));
        else
            pdf_dict_del(ctx, item, PDF_NAME(Prev));
        if (k + 1 < n)
            pdf_dict_put(ctx, item, PDF_NAME(Next), pdf_array_get(ctx, items, k + 1));
        else
            pdf_dict_del(ctx, item, PDF_NAME(Next));
    }
    if (n > 0) {
        pdf_dict_put(ctx, node, PDF_NAME(First), pdf_array_get(ctx, items, 0));
        pdf_dict_put(ctx, node, PDF_NAME(Last), pdf_array_get(ctx, items, n - 1));
    } else {
        // mendChildren reads a missing /First as "no items left", so an emptied node must not keep
        // its old links.
        pdf_dict_del(ctx, node, PDF_NAME(First));
        pdf_dict_del(ctx, node, PDF_NAME(Last));
    }
}

// Mends the items under `node`; returns how many show when `node` is open.
int mendChildren(fz_context* ctx, pdf_document* doc, pdf_obj* node, int depth, pdf_obj* seen,
                 const DestinationKeys& named)
{
    pdf_obj* items = nullptr;
    pdf_obj* kept = nullptr;
    pdf_obj* counts = nullptr;
    int visible = 0;
    // Values changed inside fz_try have to survive the jump a MuPDF error makes, hence fz_var on
    // each of them.
    fz_var(visible);
    fz_var(items);
    fz_var(kept);
    fz_var(counts);
    fz_try(ctx)
    {
        items = pdf_new_array(ctx, doc, 8);
        kept = pdf_new_array(ctx, doc, 8);
        counts = pdf_new_array(ctx, doc, 8);
        // The chain is copied out before anything is edited, so dropping items and rewriting /Next
        // below cannot disturb the iteration.
        chainItems(ctx, node, items, seen);
        for (int k = 0; k < pdf_array_len(ctx, items); ++k) {
            pdf_obj* item = pdf_array_get(ctx, items, k);
            const int lost = dropLostTarget(ctx, item, named);
            // A negative /Count means the item is closed. The sign is read here because /Count is
            // overwritten further down.
            const int closed = pdf_dict_get_int(ctx, item, PDF_NAME(Count)) < 0;
            int below = 0;
            if (depth < maxTreeDepth) {
                // Children are mended before the item is judged, since whether it stays can depend
                // on what survives below it.
                below = mendChildren(ctx, doc, item, depth + 1, seen, named);
            } else {
                // Too deep to follow: the subtree is cut off here and the item is then treated as
                // having no children.
                pdf_dict_del(ctx, item, PDF_NAME(First));
                pdf_dict_del(ctx, item, PDF_NAME(Last));
            }
            const int hasItems = pdf_dict_get(ctx, item, PDF_NAME(First)) != nullptr;
            // A heading that never had a target stays; one that lost it goes
            // unless items remain under it.
            if (lost && !hasItems)
                continue;
            // An item with three visible descendants gets 3 when open and -3 when closed; with
            // none it has no /Count at all.
            if (below > 0)
                pdf_dict_put_int(ctx, item, PDF_NAME(Count), closed ? -below : below);
            else
                pdf_dict_del(ctx, item, PDF_NAME(Count));
            pdf_array_push(ctx, kept, item);
            // `counts` runs parallel to `kept`. A closed item hides its descendants, so it records
            // 0 and adds only itself to the total: with three below, it adds 1 closed and 4 open.
            pdf_array_push_int(ctx, counts, closed ? 0 : below);
        }
        const int n = pdf_array_len(ctx, counts);
        for (int k = 0; k < n; ++k) {
            const int below = pdf_array_get_int(ctx, counts, k);
            visible += 1 + below;
        }
        relink(ctx, node, kept);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, counts);
        pdf_drop_obj(ctx, kept);
        pdf_drop_obj(ctx, items);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return visible;
}

int isWidget(fz_context* ctx, pdf_obj* obj)
{
    return pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)), PDF_NAME(Widget));
}

// A field or widget that stayed behind: one that became null, or a widget
// no page lists.
int isLeftBehind(fz_context* ctx, pdf_obj* field, const std::unordered_set<int>* listed)
{
    // References to objects that were not copied resolve to null, which fails this test.
    if (!pdf_is_dict(ctx, field))
        return 1;
    // Without `listed` the widget test is off. Widgets are matched by object number, so `listed`
    // must hold numbers from this same document.
    return listed && isWidget(ctx, field) && !listed->count(pdf_to_num(ctx, field));
}

void mendFieldArray(fz_context* ctx, pdf_obj* fields, int depth, const std::unordered_set<int>* listed)
{
    // Runs backwards so that deleting an entry does not shift those still to be visited.
    for (int i = pdf_array_len(ctx, fields) - 1; i >= 0; --i) {
        pdf_obj* field = pdf_array_get(ctx, fields, i);
        if (isLeftBehind(ctx, field, listed)) {
            pdf_array_delete(ctx, fields, i);
            continue;
        }
        pdf_obj* kids = pdf_dict_get(ctx, field, PDF_NAME(Kids));
        // A field without kids ends here untouched, which also keeps one whose /Kids was empty
        // from the start.
        if (!pdf_is_array(ctx, kids) || pdf_array_len(ctx, kids) == 0)
            continue;
        // The depth is tested first, so a field dropped for depth is never marked. When the mark
        // was already there it belongs to an ancestor, which clears it itself.
        if (depth >= maxTreeDepth || pdf_mark_obj(ctx, field)) {
            pdf_array_delete(ctx, fields, i); // a field tree that loops
            continue;
        }
        fz_try(ctx) { mendFieldArray(ctx, kids, depth + 1, listed); }
        // The mark lasts only while the field's own kids are walked, so it catches a field below
        // itself but not one merely listed twice.
        fz_always(ctx) { pdf_unmark_obj(ctx, field); }
        fz_catch(ctx) { fz_rethrow(ctx); }
        // Its kids were all removed just now. A field merged with its own widget stays, because
        // that widget passed isLeftBehind above.
        if (pdf_array_len(ctx, kids) == 0 && !isWidget(ctx, field))
            pdf_array_delete(ctx, fields, i);
    }
}

// Marks the fields and widgets under `fields`, each field tree read once,
// and lists them in `seen` for the caller to unmark.
void markFields(fz_context* ctx, pdf_obj* fields, int depth, pdf_obj* seen)
{
    for (int i = 0; i < pdf_array_len(ctx, fields); ++i) {
        pdf_obj* field = pdf_array_get(ctx, fields, i);
        // An entry already marked was read before, which ends loops and repeated subtrees alike.
        if (!pdf_is_dict(ctx, field) || pdf_mark_obj(ctx, field))
            continue;
        pdf_array_push(ctx, seen, field);
        if (depth < maxTreeDepth)
            markFields(ctx, pdf_dict_get(ctx, field, PDF_NAME(Kids)), depth + 1, seen);
    }
}

} // namespace

void readPageLabels(fz_context* ctx, pdf_document* doc, QList<PdfLabelRange>& ranges)
{
    pdf_obj* root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/PageLabels");
    if (!pdf_is_dict(ctx, root))
        return;
    collectLabels(ctx, root, ranges);
    // The sort is stable, so of two ranges with the same start the later entry stays last, and
    // labelOf picks that one.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const PdfLabelRange& a, const PdfLabelRange& b) { return a.start < b.start; });
}

// Takes the last range starting at or before `index`, which relies on `ranges` being sorted. With
// ranges at 0 and 4, page index 6 uses the one at 4; if its /St is 10, the number is 10 + (6 - 4)
// = 12.
PdfPageLabel labelOf(fz_context* ctx, const QList<PdfLabelRange>& ranges, int index)
{
    PdfPageLabel label;
    const PdfLabelRange* range = nullptr;
    for (const PdfLabelRange& r : ranges) {
        if (r.start > index)
            break;
        range = &r;
    }
    // Also reached when the first range starts after this page, not only when there are no ranges.
    if (!range) {
        label.style = "D";
        label.number = index + 1;
        return label;
    }
    mu::guarded(ctx, [&] {
        pdf_obj* style = pdf_dict_get(ctx, range->dict, PDF_NAME(S));
        if (pdf_is_name(ctx, style))
            label.style = pdf_to_name(ctx, style);
        pdf_obj* prefix = pdf_dict_get(ctx, range->dict, PDF_NAME(P));
        if (pdf_is_string(ctx, prefix))
            label.prefix = QByteArray(pdf_to_str_buf(ctx, prefix), qsizetype(pdf_to_str_len(ctx, prefix)));
        pdf_obj* start = pdf_dict_gets(ctx, range->dict, "St");
        // A missing, non-integer or non-positive /St counts as 1.
        const int first = pdf_is_int(ctx, start) && pdf_to_int(ctx, start) > 0 ? pdf_to_int(ctx, start) : 1;
        label.number = first + (index - range->start);
    });
    return label;
}

void writePageLabels(fz_context* ctx, pdf_document* doc, const QList<PdfPageLabel>& labels)
{
    pdf_obj* tree = nullptr;
    fz_var(tree);
    fz_try(ctx)
    {
        tree = pdf_new_dict(ctx, doc, 1);
        pdf_obj* nums = pdf_dict_put_array(ctx, tree, PDF_NAME(Nums), 4);
        // Labels i, ii, iii, 1, 2 produce ranges at indexes 0 and 3 only. The first label opens a
        // range unconditionally, as there is nothing before it to continue.
        for (qsizetype k = 0; k < labels.size(); ++k) {
            const PdfPageLabel& label = labels[k];
            if (k > 0) {
                const PdfPageLabel& before = labels[k - 1];
                if (before.style == label.style && before.prefix == label.prefix && before.number + 1 == label.number)
                    continue;
            }
            pdf_array_push_int(ctx, nums, k);
            pdf_obj* range = pdf_array_push_dict(ctx, nums, 3);
            if (!label.style.isEmpty())
                pdf_dict_put_name(ctx, range, PDF_NAME(S), label.style.constData());
            if (!label.prefix.isEmpty())
                pdf_dict_put_drop(ctx, range, PDF_NAME(P),
                                  pdf_new_string(ctx, label.prefix.constData(), size_t(label.prefix.size())));
            // Left out for 1, which is what labelOf assumes when /St is absent.
            if (label.number != 1)
                pdf_dict_puts_drop(ctx, range, "St", pdf_new_int(ctx, label.number));
        }
        pdf_dict_puts(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)), "PageLabels", tree);
    }
    fz_always(ctx) { pdf_drop_obj(ctx, tree); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

int dropLostTarget(fz_context* ctx, pdf_obj* item, const DestinationKeys& named)
{
    int lost = 0;
    if (isLostDestination(ctx, pdf_dict_get(ctx, item, PDF_NAME(Dest)), named)) {
        pdf_dict_del(ctx, item, PDF_NAME(Dest));
        lost = 1;
    }
    pdf_obj* action = pdf_dict_get(ctx, item, PDF_NAME(A));
    // Only GoTo actions are examined, so web links and other actions keep their /A.
    if (pdf_name_eq(ctx, pdf_dict_get(ctx, action, PDF_NAME(S)), PDF_NAME(GoTo))
        && isLostDestination(ctx, pdf_dict_get(ctx, action, PDF_NAME(D)), named)) {
        pdf_dict_del(ctx, item, PDF_NAME(A));
        lost = 1;
    }
    return lost;
}

void mendOutline(fz_context* ctx, pdf_document* doc, pdf_obj* root, const DestinationKeys& named)
{
    pdf_obj* seen = nullptr;
    fz_var(seen);
    fz_try(ctx)
    {
        seen = pdf_new_array(ctx, doc, 16);
        // The root is not marked itself. Its count is the number of items visible with every
        // closed item left closed.
        const int visible = mendChildren(ctx, doc, root, 0, seen, named);
        if (visible > 0)
            pdf_dict_put_int(ctx, root, PDF_NAME(Count), visible);
        else
            pdf_dict_del(ctx, root, PDF_NAME(Count));
    }
    fz_always(ctx)
    {
        for (int i = 0; i < pdf_array_len(ctx, seen); ++i)
            pdf_unmark_obj(ctx, pdf_array_get(ctx, seen, i));
        pdf_drop_obj(ctx, seen);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

pdf_obj* joinOutlines(fz_context* ctx, pdf_document* doc, pdf_obj* roots)
{
    pdf_obj* items = nullptr;
    pdf_obj* seen = nullptr;
    pdf_obj* root = nullptr;
    fz_var(items);
    fz_var(seen);
    fz_var(root);
    fz_try(ctx)
    {
        items = pdf_new_array(ctx, doc, 16);
        seen = pdf_new_array(ctx, doc, 16);
        // Every chain is gathered before relink runs, because relinking changes the /Next links
        // being followed. Roots holding A, B and C become A, B, C, with B now pointing to C.
        for (int i = 0; i < pdf_array_len(ctx, roots); ++i)
            chainItems(ctx, pdf_array_get(ctx, roots, i), items, seen);
        root = pdf_add_new_dict(ctx, doc, 4);
        pdf_dict_put(ctx, root, PDF_NAME(Type), PDF_NAME(Outlines));
        // The new root gets no /Count here; mendOutline computes one.
        relink(ctx, root, items);
    }
    fz_always(ctx)
    {
        for (int i = 0; i < pdf_array_len(ctx, seen); ++i)
            pdf_unmark_obj(ctx, pdf_array_get(ctx, seen, i));
        pdf_drop_obj(ctx, seen);
        pdf_drop_obj(ctx, items);
    }
    fz_catch(ctx)
    {
        // The root is dropped only on failure; on success the caller takes over the reference.
        pdf_drop_obj(ctx, root);
        fz_rethrow(ctx);
    }
    return root;
}

void mendFields(fz_context* ctx, pdf_obj* fields, const std::unordered_set<int>* listed)
{
    if (pdf_is_array(ctx, fields))
        mendFieldArray(ctx, fields, 0, listed);
}

void mendCalculationOrder(fz_context* ctx, pdf_document* doc, pdf_obj* form)
{
    pdf_obj* order = pdf_dict_gets(ctx, form, "CO");
    // Also covers a form without /CO, whose length reads as 0.
    if (pdf_array_len(ctx, order) == 0)
        return;
    pdf_obj* seen = nullptr;
    fz_var(seen);
    fz_try(ctx)
    {
        seen = pdf_new_array(ctx, doc, 16);
        // Marking the whole field tree first turns membership into a single test per entry. Null
        // entries carry no mark and go too.
        markFields(ctx, pdf_dict_get(ctx, form, PDF_NAME(Fields)), 0, seen);
        for (int i = pdf_array_len(ctx, order) - 1; i >= 0; --i) {
            if (!pdf_obj_marked(ctx, pdf_array_get(ctx, order, i)))
                pdf_array_delete(ctx, order, i);
        }
    }
    fz_always(ctx)
    {
        for (int i = 0; i < pdf_array_len(ctx, seen); ++i)
            pdf_unmark_obj(ctx, pdf_array_get(ctx, seen, i));
        pdf_drop_obj(ctx, seen);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

} // namespace davu::detail
