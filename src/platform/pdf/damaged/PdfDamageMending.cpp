// A damaged document's objects and pages mended for a write (PdfDamageMending.h).
#include "PdfDamageMending.h"

#include <algorithm>

#include "PdfPageTreeRepair.h"
#include "platform/pdf/PdfTreePages.h"
#include "platform/pdf/PdfTreeWalk.h"
#include "platform/pdf/PdfWriteMending.h"

namespace davu::detail {

UnreadableObjects findUnreadableObjects(fz_context* ctx, pdf_document* doc, ObjectCheck check)
{
    UnreadableObjects found;
    const int count = objectCount(ctx, doc);
    for (int num = 1; num < count; ++num) {
        bool parsed = false;
        fz_buffer* raw = nullptr;
        const mu::Caught caught = mu::guarded(ctx, [&] {
            pdf_drop_obj(ctx, pdf_load_object(ctx, doc, num));
            parsed = true;
            if (check == ObjectCheck::textAndBytes && pdf_obj_num_is_stream(ctx, doc, num))
                raw = pdf_load_raw_stream_number(ctx, doc, num);
        });
        mu::guarded(ctx, [&] { fz_drop_buffer(ctx, raw); });
        if (!caught.failed() || caught.code == FZ_ERROR_MEMORY)
            continue;
        (parsed ? found.streams : found.objects).append(num);
    }
    return found;
}

UnreadableObjects takeUnreadableObjectsAsEmpty(fz_context* ctx, pdf_document* doc, ObjectCheck check)
{
    UnreadableObjects taken;
    const UnreadableObjects found = findUnreadableObjects(ctx, doc, check);
    for (int num : found.objects) {
        if (!mu::guarded(ctx, [&] { pdf_update_object(ctx, doc, num, PDF_NULL); }).failed())
            taken.objects.append(num);
    }
    for (int num : found.streams) {
        fz_buffer* empty = nullptr;
        pdf_obj* ref = nullptr;
        const mu::Caught caught = mu::guarded(ctx, [&] {
            empty = fz_new_buffer(ctx, 0);
            ref = pdf_new_indirect(ctx, doc, num, 0);
            pdf_update_stream(ctx, doc, ref, empty, 0);
        });
        mu::guarded(ctx, [&] {
            pdf_drop_obj(ctx, ref);
            fz_drop_buffer(ctx, empty);
        });
        if (!caught.failed())
            taken.streams.append(num);
    }
    return taken;
}

namespace {

// The object number of each place the tree's kids give, in the order of
// the walk: a page's, or 0 for a kid that is no page (or no object of its
// own). Runs under fz_try; the caller owns `places`.
void placesInTree(fz_context* ctx, pdf_obj* root, std::vector<int>& places, int& pages, bool& whole)
{
    walkPageTree(ctx, root, [&](const TreeStep& step) {
        if (step.kind == TreeStep::Page || step.kind == TreeStep::Lost) {
            const bool page = step.kind == TreeStep::Page && isPageDict(ctx, step.kid);
            places.push_back(page && pdf_is_indirect(ctx, step.kid) ? pdf_to_num(ctx, step.kid) : 0);
            pages += page;
            whole = whole && page;
        } else if (step.kind != TreeStep::Leave) {
            whole = false;
        }
        return true;
    });
}

} // namespace

CopyPlaces placesOfPages(fz_context* ctx, pdf_document* doc, int wanted)
{
    const std::vector<PdfTreePage> pages = readTreePages(ctx, doc);
    const int count = int(pages.size());
    if (wanted < 0)
        wanted = count;
    CopyPlaces out;
    out.shown.assign(size_t(wanted), 0);
    out.direct.assign(size_t(wanted), nullptr);
    bool allShown = true;
    for (int i = 0; i < wanted; ++i) {
        const PdfTreePage* page = i < count ? &pages[size_t(i)] : nullptr;
        if (page && page->obj && page->num > 0)
            out.shown[size_t(i)] = page->num;
        else if (page && page->obj)
            out.direct[size_t(i)] = page->obj;
        else
            allShown = false;
    }
    std::vector<int> places;
    int readable = 0;
    bool whole = true;
    if (mu::guarded(ctx, [&] { placesInTree(ctx, pageTreeRoot(ctx, doc), places, readable, whole); }).failed())
        return out;
    out.read = true;
    out.settled = allShown && count == wanted && whole && readable == count;
    if (out.settled)
        return out;
    // Read in the tree's order with as many lost kids as places are
    // missing, the pages the lookups do not reach must fall on such a
    // place, and no page the document shows moves.
    if (readable <= wanted && size_t(wanted) <= places.size()) {
        std::vector<int> inOrder;
        int lostLeft = wanted - readable;
        for (int num : places) {
            if (num > 0 || lostLeft-- > 0)
                inOrder.push_back(num);
        }
        std::vector<int>& shown = out.shown;
        for (size_t i = 0; i < shown.size() && i < inOrder.size(); ++i) {
            if (!out.holdsPage(i) && inOrder[i] > 0 && std::find(shown.begin(), shown.end(), inOrder[i]) == shown.end())
                shown[i] = inOrder[i];
        }
    }
    return out;
}

std::optional<QList<int>> rebuildFromPlaces(fz_context* ctx, pdf_document* doc, const CopyPlaces& places)
{
    if (!places.read)
        return std::nullopt;
    if (places.settled)
        return QList<int>();
    const int wanted = int(places.shown.size());
    std::vector<char> blank(size_t(wanted), 0);
    pdf_obj* list = nullptr;
    const mu::Caught caught = mu::guarded(ctx, [&] {
        list = pdf_new_array(ctx, doc, wanted);
        for (int i = 0; i < wanted; ++i) {
            if (places.shown[size_t(i)])
                pdf_array_push_drop(ctx, list, pdf_new_indirect(ctx, doc, places.shown[size_t(i)], 0));
            else if (places.direct[size_t(i)])
                pdf_array_push_drop(ctx, list, pdf_add_object(ctx, doc, places.direct[size_t(i)]));
            else
                pdf_array_push(ctx, list, PDF_NULL);
        }
        rebuildPageTree(ctx, doc, list, blank.data());
    });
    mu::guarded(ctx, [&] { pdf_drop_obj(ctx, list); });
    if (caught.failed())
        return std::nullopt;
    QList<int> emptied;
    for (int i = 0; i < wanted; ++i) {
        if (blank[size_t(i)])
            emptied.append(i);
    }
    return emptied;
}

void nullDanglingReferences(fz_context* ctx, pdf_document* doc)
{
    const int count = objectCount(ctx, doc);
    std::vector<pdf_obj*> pending;
    const auto mend = [&](pdf_obj* root) {
        // A stack of its own, not recursion: hostile files nest deep.
        pending.assign(1, root);
        while (!pending.empty()) {
            pdf_obj* obj = pending.back();
            pending.pop_back();
            const bool dict = pdf_is_dict(ctx, obj);
            const int n = dict ? pdf_dict_len(ctx, obj) : pdf_array_len(ctx, obj);
            for (int i = 0; i < n; ++i) {
                pdf_obj* member = dict ? pdf_dict_get_val(ctx, obj, i) : pdf_array_get(ctx, obj, i);
                if (pdf_is_indirect(ctx, member)) {
                    if (pdf_to_num(ctx, member) < count)
                        continue;
                    if (dict)
                        pdf_dict_put(ctx, obj, pdf_dict_get_key(ctx, obj, i), PDF_NULL);
                    else
                        pdf_array_put(ctx, obj, i, PDF_NULL);
                } else if (pdf_is_dict(ctx, member) || pdf_is_array(ctx, member)) {
                    pending.push_back(member);
                }
            }
        }
    };
    mu::guarded(ctx, [&] { mend(pdf_trailer(ctx, doc)); });
    for (int num = 1; num < count; ++num) {
        pdf_obj* obj = nullptr;
        mu::guarded(ctx, [&] {
            obj = pdf_load_object(ctx, doc, num);
            mend(obj);
        });
        mu::guarded(ctx, [&] { pdf_drop_obj(ctx, obj); });
    }
}

namespace {

// Object `num` of `from` as object `num` of `doc`. Plain C-style: runs
// under fz_try.
bool carryObject(fz_context* ctx, pdf_document* doc, pdf_document* from, int num)
{
    pdf_lexbuf_large lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf.base, PDF_LEXBUF_LARGE);
    pdf_obj* read = nullptr;
    pdf_obj* made = nullptr;
    pdf_obj* ref = nullptr;
    char* text = nullptr;
    fz_stream* memory = nullptr;
    fz_buffer* raw = nullptr;
    bool carried = false;
    fz_var(read);
    fz_var(made);
    fz_var(ref);
    fz_var(text);
    fz_var(memory);
    fz_var(raw);
    fz_try(ctx)
    {
        read = pdf_load_object(ctx, from, num);
        // Pages and nodes of the tree stay as the copy holds them: the
        // pages it writes are the ones the document shows.
        pdf_obj* type = pdf_dict_get(ctx, read, PDF_NAME(Type));
        const bool treeNode = pdf_name_eq(ctx, type, PDF_NAME(Page)) || pdf_name_eq(ctx, type, PDF_NAME(Pages))
                              || pdf_dict_get(ctx, read, PDF_NAME(Kids)) || pdf_dict_get(ctx, read, PDF_NAME(Parent));
        if (read && !pdf_is_null(ctx, read) && !treeNode) {
            const bool stream = pdf_obj_num_is_stream(ctx, from, num);
            if (stream)
                raw = pdf_load_raw_stream_number(ctx, from, num);
            // Printed and parsed again in the copy: its references are the
            // copy's objects of the same numbers.
            size_t length = 0;
            text = pdf_sprint_obj(ctx, nullptr, 0, &length, read, 1, 0);
            memory = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(text), length);
            made = pdf_parse_stm_obj(ctx, doc, memory, &lexbuf.base);
            pdf_update_object(ctx, doc, num, made);
            if (stream && pdf_is_dict(ctx, made)) {
                ref = pdf_new_indirect(ctx, doc, num, 0);
                pdf_update_stream(ctx, doc, ref, raw, 1);
            }
            carried = true;
        }
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, raw);
        fz_drop_stream(ctx, memory);
        fz_free(ctx, text);
        pdf_drop_obj(ctx, ref);
        pdf_drop_obj(ctx, made);
        pdf_drop_obj(ctx, read);
        pdf_lexbuf_fin(ctx, &lexbuf.base);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return carried;
}

// Whether what page `page` holds leads to an object of `lost`. A stack of
// its own, each object once: fonts and pictures nest, and files loop.
// Plain C-style: runs under fz_try.
bool usesLost(fz_context* ctx, pdf_obj* page, const std::set<int>& lost)
{
    // Resources inherited from a node count as the page's own.
    std::vector<pdf_obj*> pending{page, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources))};
    std::set<int> seen;
    const auto treeNode = [&](pdf_obj* obj) {
        pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
        return pdf_name_eq(ctx, type, PDF_NAME(Page)) || pdf_name_eq(ctx, type, PDF_NAME(Pages));
    };
    while (!pending.empty()) {
        pdf_obj* obj = pending.back();
        pending.pop_back();
        if (pdf_is_indirect(ctx, obj)) {
            const int num = pdf_to_num(ctx, obj);
            if (lost.count(num))
                return true;
            if (!seen.insert(num).second)
                continue;
            obj = pdf_resolve_indirect(ctx, obj);
            // Another page, or a node of the tree, is not this page's.
            if (obj != pdf_resolve_indirect(ctx, page) && treeNode(obj))
                continue;
        }
        const bool dict = pdf_is_dict(ctx, obj);
        const int n = dict ? pdf_dict_len(ctx, obj) : pdf_array_len(ctx, obj);
        for (int i = 0; i < n; ++i) {
            pdf_obj* key = dict ? pdf_dict_get_key(ctx, obj, i) : nullptr;
            if (key == PDF_NAME(Parent) || key == PDF_NAME(P))
                continue;
            pdf_obj* member = dict ? pdf_dict_get_val(ctx, obj, i) : pdf_array_get(ctx, obj, i);
            if (pdf_is_indirect(ctx, member) || pdf_is_dict(ctx, member) || pdf_is_array(ctx, member))
                pending.push_back(member);
        }
    }
    return false;
}

} // namespace

std::set<int> carryFromReading(fz_context* ctx, pdf_document* doc, pdf_document* from, int fileObjects,
                               const std::set<int>& lost)
{
    std::set<int> carried;
    if (!from)
        return carried;
    const int count = objectCount(ctx, doc);
    for (int num : lost) {
        if (num <= 0 || num >= count || num >= fileObjects)
            continue;
        bool put = false;
        const mu::Caught caught = mu::guarded(ctx, [&] { put = carryObject(ctx, doc, from, num); });
        if (!caught.failed() && put)
            carried.insert(num);
    }
    return carried;
}

QList<int> pagesUsing(fz_context* ctx, pdf_document* doc, const std::set<int>& lost, const QList<int>& skipped)
{
    QList<int> found;
    if (lost.empty())
        return found;
    int place = 0;
    mu::guarded(ctx, [&] {
        walkPageTree(ctx, pageTreeRoot(ctx, doc), [&](const TreeStep& step) {
            if (step.kind != TreeStep::Page && step.kind != TreeStep::Lost)
                return true;
            if (step.kind == TreeStep::Page && !skipped.contains(place) && usesLost(ctx, step.kid, lost))
                found.append(place);
            ++place;
            return true;
        });
    });
    return found;
}

void dropDanglingEncryption(fz_context* ctx, pdf_document* doc)
{
    mu::guarded(ctx, [&] {
        pdf_obj* trailer = pdf_trailer(ctx, doc);
        pdf_obj* encrypt = pdf_dict_get(ctx, trailer, PDF_NAME(Encrypt));
        if (encrypt && !pdf_is_dict(ctx, encrypt))
            pdf_dict_del(ctx, trailer, PDF_NAME(Encrypt));
    });
}

} // namespace davu::detail
