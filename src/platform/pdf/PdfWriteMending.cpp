#include "PdfWriteMending.h"

#include "PdfStreamBytes.h"
#include "PdfTreeWalk.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace davu::detail {

namespace {

int objectCount(fz_context* ctx, pdf_document* doc)
{
    int count = 0;
    if (mu::guarded(ctx, [&] { count = pdf_xref_len(ctx, doc); }).failed())
        return 0;
    return count;
}

// The media box a page shows: its own or the nearest ancestor's. Parents
// are followed a bounded number of steps, so a /Parent loop ends; MuPDF's
// own lookup throws on one. Runs under fz_try.
pdf_obj* inheritedMediaBox(fz_context* ctx, pdf_obj* node)
{
    for (int step = 0; step < 32 && pdf_is_dict(ctx, node); ++step) {
        if (pdf_obj* box = pdf_dict_get(ctx, node, PDF_NAME(MediaBox)))
            return box;
        node = pdf_dict_get(ctx, node, PDF_NAME(Parent));
    }
    return nullptr;
}

// One place of the page tree, in page order: a page that can be read, or
// a kid that is no dictionary (a page nothing is left of, or the debris of
// a damaged reference: "8 0!R" reads as 8, null).
struct PagePlace {
    pdf_obj* node = nullptr; // the tree node holding a lost kid (borrowed)
    int index = -1;          // the kid's index there; -1 for a readable page
    fz_rect box;             // of this page, or of the page before a lost one
};

// The tree's places in page order. Every node is walked once, however often
// the tree lists it (a node listed twice, or a loop, adds nothing the second
// time). The caller keeps `places` outside fz_try, so an error part-way
// leaks nothing. Runs under fz_try.
void walkPlaces(fz_context* ctx, pdf_obj* root, fz_rect& last, std::vector<PagePlace>& places)
{
    walkPageTree(ctx, root, [&](const TreeStep& step) {
        if (step.kind == TreeStep::Page) {
            pdf_obj* own = inheritedMediaBox(ctx, step.kid);
            if (pdf_is_array(ctx, own) && !fz_is_empty_rect(pdf_to_rect(ctx, own)))
                last = pdf_to_rect(ctx, own);
            places.push_back({nullptr, -1, last});
        } else if (step.kind == TreeStep::Lost) {
            places.push_back({step.node, step.index, last});
        }
        return true;
    });
}

enum class Counts { Kept, Rewritten };

// The pages under `root` that are dictionaries (a kid that is none is no
// page); with Counts::Rewritten every node's /Count is made that number.
// Runs under fz_try.
int leavesUnder(fz_context* ctx, pdf_obj* root, Counts counts = Counts::Kept)
{
    int leaves = 0;
    walkPageTree(ctx, root, [&](const TreeStep& step) {
        if (step.kind != TreeStep::Leave)
            return true;
        if (counts == Counts::Rewritten)
            pdf_dict_put_int(ctx, step.node, PDF_NAME(Count), step.pages);
        leaves = step.pages;
        return true;
    });
    return leaves;
}

} // namespace

UnreadableObjects findUnreadableObjects(fz_context* ctx, pdf_document* doc)
{
    UnreadableObjects found;
    const int count = objectCount(ctx, doc);
    for (int num = 1; num < count; ++num) {
        bool parsed = false;
        fz_buffer* raw = nullptr;
        const mu::Caught caught = mu::guarded(ctx, [&] {
            pdf_drop_obj(ctx, pdf_load_object(ctx, doc, num));
            parsed = true;
            if (pdf_obj_num_is_stream(ctx, doc, num))
                raw = pdf_load_raw_stream_number(ctx, doc, num);
        });
        mu::guarded(ctx, [&] { fz_drop_buffer(ctx, raw); });
        if (!caught.failed() || caught.code == FZ_ERROR_MEMORY)
            continue;
        (parsed ? found.streams : found.objects).append(num);
    }
    return found;
}

UnreadableObjects takeUnreadableObjectsAsEmpty(fz_context* ctx, pdf_document* doc)
{
    UnreadableObjects taken;
    const UnreadableObjects found = findUnreadableObjects(ctx, doc);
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

int blankUnreadablePages(fz_context* ctx, pdf_document* doc, int wanted)
{
    std::vector<PagePlace> places;
    pdf_obj* root = nullptr;
    const mu::Caught walked = mu::guarded(ctx, [&] {
        root = pageTreeRoot(ctx, doc);
        fz_rect last = fz_make_rect(0, 0, 595, 842); // A4 until a page says otherwise
        walkPlaces(ctx, root, last, places);
    });
    if (walked.failed())
        return -1;
    // An empty page before the first readable one takes that page's size.
    const auto firstReadable = std::find_if(places.begin(), places.end(), [](const PagePlace& p) { return p.index < 0; });
    for (auto it = places.begin(); firstReadable != places.end() && it != firstReadable; ++it)
        it->box = firstReadable->box;
    std::vector<PagePlace> lost;
    std::copy_if(places.begin(), places.end(), std::back_inserter(lost), [](const PagePlace& p) { return p.index >= 0; });
    const int readable = int(places.size() - lost.size());
    if (lost.empty() && (wanted < 0 || readable >= wanted))
        return 0;
    // As many lost kids as the document has pages left to fill become
    // empty pages, in order; the rest is debris and goes (from the last, so
    // the indexes still to come stay true).
    const size_t fill = wanted < 0 ? lost.size() : size_t(std::clamp(wanted - readable, 0, int(lost.size())));
    int made = 0;
    for (size_t k = lost.size(); k-- > 0;) {
        const mu::Caught caught = mu::guarded(ctx, [&] {
            pdf_obj* kids = pdf_dict_get(ctx, lost[k].node, PDF_NAME(Kids));
            if (k >= fill) {
                pdf_array_delete(ctx, kids, lost[k].index);
                return;
            }
            pdf_obj* page = pdf_add_page(ctx, doc, lost[k].box, 0, nullptr, nullptr);
            fz_try(ctx)
            {
                pdf_dict_put(ctx, page, PDF_NAME(Parent), lost[k].node);
                pdf_array_put(ctx, kids, lost[k].index, page);
            }
            fz_always(ctx) { pdf_drop_obj(ctx, page); }
            fz_catch(ctx) { fz_rethrow(ctx); }
        });
        if (caught.failed())
            return -1;
        if (k < fill)
            ++made;
    }
    // Pages a /Count larger than the tree shows, with nothing left of them
    // in the tree, are empty pages at the end, as the document shows them.
    const fz_rect box = places.empty() ? fz_make_rect(0, 0, 595, 842) : places.back().box;
    for (int missing = wanted - readable - made; missing > 0; --missing) {
        const mu::Caught caught = mu::guarded(ctx, [&] {
            pdf_obj* page = pdf_add_page(ctx, doc, box, 0, nullptr, nullptr);
            fz_try(ctx)
            {
                pdf_dict_put(ctx, page, PDF_NAME(Parent), root);
                pdf_array_push(ctx, pdf_dict_get(ctx, root, PDF_NAME(Kids)), page);
            }
            fz_always(ctx) { pdf_drop_obj(ctx, page); }
            fz_catch(ctx) { fz_rethrow(ctx); }
        });
        if (caught.failed())
            return -1;
        ++made;
    }
    if (mu::guarded(ctx, [&] { leavesUnder(ctx, root, Counts::Rewritten); }).failed())
        return -1;
    return made;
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

bool hasPageTree(fz_context* ctx, pdf_document* doc)
{
    int has = 0;
    mu::guarded(ctx, [&] {
        pdf_obj* root = pageTreeRoot(ctx, doc);
        has = pdf_is_dict(ctx, root) && pdf_is_array(ctx, pdf_dict_get(ctx, root, PDF_NAME(Kids)));
    });
    return has;
}

RepairsHeldOff::RepairsHeldOff(pdf_document* doc) : m_doc(doc), m_was(doc->repair_attempted)
{
    doc->repair_attempted = 1;
}

RepairsHeldOff::~RepairsHeldOff()
{
    m_doc->repair_attempted = m_was;
}

bool streamIsSettled(fz_context* ctx, pdf_obj* dict)
{
    return isSoundStreamLength(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Length))) && filterParametersFit(ctx, dict);
}

void settleStreams(fz_context* ctx, pdf_document* doc)
{
    const int count = objectCount(ctx, doc);
    for (int num = 1; num < count; ++num) {
        fz_buffer* raw = nullptr;
        pdf_obj* obj = nullptr;
        mu::guarded(ctx, [&] {
            if (!pdf_obj_num_is_stream(ctx, doc, num))
                return;
            obj = pdf_load_object(ctx, doc, num);
            if (!isSoundStreamLength(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Length)))) {
                raw = loadRawStream(ctx, doc, num);
                pdf_dict_put_int(ctx, obj, PDF_NAME(Length), int64_t(fz_buffer_storage(ctx, raw, nullptr)));
            }
            // A parameter missing for a filter is the filter's defaults.
            pdf_obj* filters = pdf_dict_geta(ctx, obj, PDF_NAME(Filter), PDF_NAME(F));
            pdf_obj* params = pdf_dict_geta(ctx, obj, PDF_NAME(DecodeParms), PDF_NAME(DP));
            if (!filterParametersFit(ctx, obj)) {
                while (pdf_array_len(ctx, params) < pdf_array_len(ctx, filters))
                    pdf_array_push(ctx, params, PDF_NULL);
                while (pdf_array_len(ctx, params) > pdf_array_len(ctx, filters))
                    pdf_array_delete(ctx, params, pdf_array_len(ctx, params) - 1);
            }
        });
        mu::guarded(ctx, [&] {
            fz_drop_buffer(ctx, raw);
            pdf_drop_obj(ctx, obj);
        });
    }
}

int countPageLeaves(fz_context* ctx, pdf_document* doc)
{
    int leaves = -1;
    mu::guarded(ctx, [&] {
        pdf_obj* root = pageTreeRoot(ctx, doc);
        leaves = pdf_is_dict(ctx, root) ? leavesUnder(ctx, root) : 0;
    });
    return leaves;
}

} // namespace davu::detail
