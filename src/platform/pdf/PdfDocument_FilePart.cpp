// Part of a damaged file's pages as a new page tree over the file's own page
// objects (PdfDocument::partOfFile): the file opened again, its root node
// listing the part's pages alone, and each page given what it inherited on
// its way down the file's tree, so that the update appends that node and
// those pages and every reader reaches each page as it reached it in the
// file. A page this program reads no place for in a node whose /Kids it
// reads otherwise (MuPDF takes "51 0R" for a number and a null) is found in
// the node's bytes, read with the code's own tokenizer, as other readers
// read them.
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "PdfCarriedCatalog.h"
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "base/PdfFileSource.h"
#include "base/PdfKidsAsHeld.h"
#include "base/PdfPageTreeEdits.h"
#include "base/PdfRepairFlagHeld.h"
#include "base/PdfTreePages.h"
#include "base/PdfTreeWalk.h"
#include "damaged/PdfDamagedFile.h"

namespace davu {
namespace {

using Part = PdfResult<PdfFilePart>;

Part failed(PdfErrorCode code, const QString& why, const QList<int>& pages = {})
{
    PdfError error = pdfError(code, QStringLiteral("not a part of the file: ") + why);
    error.pages = pages;
    return Part::failure(error);
}

// What stands at one place of the part in the file opened again.
struct Place {
    int index = 0;         // the page's index in the document
    int num = 0;           // its page object; 0 where no page stands there
    bool known = true;     // false where what stands there cannot be told
    std::vector<int> path; // the nodes above it, from the root
};

// Node `num`'s /Kids as its bytes hold them; nothing where they cannot be
// read so (the node is not where its row puts it, or not in plain bytes).
std::optional<std::vector<int>> heldKids(fz_context* ctx, pdf_document* doc, int num)
{
    std::optional<std::vector<int>> kids;
    mu::guarded(ctx, [&] {
        if (!doc->file || num <= 0 || num >= pdf_xref_len(ctx, doc))
            return;
        pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
        if (!entry || entry->type != 'n' || entry->ofs <= 0)
            return;
        fz_stream* file = doc->file;
        // The file's length as its stream reads it: MuPDF notes it only
        // where it read the table.
        fz_seek(ctx, file, 0, SEEK_END);
        const int64_t size = fz_tell(ctx, file);
        detail::PdfTokenizer tokens(
            [ctx, file](qint64 offset, char* into, qint64 length) -> qint64 {
                qint64 read = -1;
                mu::guarded(ctx, [&] {
                    fz_seek(ctx, file, offset, SEEK_SET);
                    read = qint64(fz_read(ctx, file, reinterpret_cast<unsigned char*>(into), size_t(length)));
                });
                return read;
            },
            size);
        kids = detail::kidsAsHeld(tokens, entry->ofs, num);
    });
    return kids;
}

// For each entry of `node`'s /Kids as MuPDF reads it, the page object
// readers read there as the node's bytes hold it: an entry MuPDF reads as
// a reference is that reference, and must be the next the bytes hold; an
// entry it reads as anything else stands for the next reference the bytes
// hold, unless that is the one MuPDF reads next (MuPDF read one entry as
// two), where nothing stands. Nothing where the two readings part, or
// the bytes hold a reference MuPDF's reading has no entry for.
std::optional<std::vector<int>> entriesAsHeld(fz_context* ctx, pdf_document* doc, pdf_obj* node)
{
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    const int n = pdf_array_len(ctx, kids);
    // A /Kids MuPDF reads as references alone is the one the bytes hold.
    std::vector<int> listed;
    for (int k = 0; k < n && pdf_is_indirect(ctx, pdf_array_get(ctx, kids, k)); ++k)
        listed.push_back(pdf_to_num(ctx, pdf_array_get(ctx, kids, k)));
    if (listed.size() == size_t(n))
        return listed;
    const std::optional<std::vector<int>> held = heldKids(ctx, doc, pdf_to_num(ctx, node));
    if (!held)
        return std::nullopt;
    std::vector<int> read(size_t(n), 0);
    size_t next = 0;
    for (int k = 0; k < n; ++k) {
        pdf_obj* kid = pdf_array_get(ctx, kids, k);
        if (pdf_is_indirect(ctx, kid)) {
            if (next >= held->size() || (*held)[next] != pdf_to_num(ctx, kid))
                return std::nullopt;
            read[size_t(k)] = (*held)[next++];
            continue;
        }
        int following = 0;
        for (int j = k + 1; j < n && !following; ++j) {
            if (pdf_obj* later = pdf_array_get(ctx, kids, j); pdf_is_indirect(ctx, later))
                following = pdf_to_num(ctx, later);
        }
        if (next < held->size() && (*held)[next] != following)
            read[size_t(k)] = (*held)[next++];
    }
    if (next != held->size())
        return std::nullopt;
    return read;
}

// Whether object `num` is a page that names node `parent` as its parent:
// a reference read from a node's bytes stands for a page only where the
// page proves its place.
bool pageUnder(fz_context* ctx, pdf_document* doc, int num, int parent)
{
    bool under = false;
    pdf_obj* page = nullptr;
    mu::guarded(ctx, [&] {
        if (num <= 0 || num >= pdf_xref_len(ctx, doc))
            return;
        page = pdf_load_object(ctx, doc, num);
        under = pdf_is_dict(ctx, page) && !detail::isPageTreeBranch(ctx, page) && detail::isPageDict(ctx, page)
                && pdf_to_num(ctx, pdf_dict_get(ctx, page, PDF_NAME(Parent))) == parent;
    });
    pdf_drop_obj(ctx, page);
    return under;
}

// Where MuPDF's lookup by place finds page `index`: the node it ends in,
// the entry of that node's /Kids (its count or more where the node counts
// more pages than it lists) and the nodes on the way, walked as pageWay
// walks them. No node where the root's kids run out first.
struct Way {
    pdf_obj* node = nullptr;
    int entry = 0;
    std::vector<pdf_obj*> path;
};

Way wayTo(fz_context* ctx, pdf_document* doc, int index)
{
    Way way;
    pdf_obj* node = detail::pageTreeRoot(ctx, doc);
    while (pdf_is_dict(ctx, node) && int(way.path.size()) < detail::treeWalkDepth) {
        way.path.push_back(node);
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        const int n = pdf_array_len(ctx, kids);
        pdf_obj* into = nullptr;
        int k = 0;
        for (; k < n && !into; ++k) {
            pdf_obj* kid = pdf_array_get(ctx, kids, k);
            if (!detail::isPageTreeBranch(ctx, kid)) {
                if (index-- == 0)
                    break;
                continue;
            }
            if (std::any_of(way.path.begin(), way.path.end(), [&](pdf_obj* on) { return !pdf_objcmp(ctx, on, kid); }))
                continue;
            const int count = pdf_dict_get_int(ctx, kid, PDF_NAME(Count));
            if (index < count)
                into = kid;
            else
                index -= std::max(count, 0);
        }
        if (!into) {
            way.node = node;
            way.entry = k < n ? k : n + index;
            return way;
        }
        node = into;
    }
    way.path.clear();
    return way;
}

// What stands at each of `indexes` in `doc` (the file opened again),
// where the document reads `shown` (0 for a page it cannot read).
std::vector<Place> placesOf(fz_context* ctx, pdf_document* doc, const QList<int>& indexes,
                            const std::vector<int>& shown)
{
    std::vector<Place> places;
    std::map<pdf_obj*, std::optional<std::vector<int>>> nodes;
    for (qsizetype p = 0; p < indexes.size(); ++p) {
        Place place{indexes[p], 0, false, {}};
        const Way way = wayTo(ctx, doc, indexes[p]);
        pdf_obj* kids = pdf_dict_get(ctx, way.node, PDF_NAME(Kids));
        pdf_obj* kid = way.entry < pdf_array_len(ctx, kids) ? pdf_array_get(ctx, kids, way.entry) : nullptr;
        // The lookup the document reads its pages by must meet the same.
        if (way.node && detail::pageWay(ctx, doc, indexes[p]).kid == (pdf_is_null(ctx, kid) ? nullptr : kid)) {
            for (pdf_obj* node : way.path)
                place.path.push_back(pdf_to_num(ctx, node));
            if (shown[size_t(p)] > 0) {
                place.num = pdf_to_num(ctx, kid);
                place.known = place.num == shown[size_t(p)];
            } else {
                auto found = nodes.find(way.node);
                if (found == nodes.end())
                    found = nodes.emplace(way.node, entriesAsHeld(ctx, doc, way.node)).first;
                // Past the entries, nothing stands for a reader that reads the
                // node's bytes whole.
                if (found->second) {
                    place.num = size_t(way.entry) < found->second->size() ? (*found->second)[size_t(way.entry)] : 0;
                    place.known = place.num == 0 || pageUnder(ctx, doc, place.num, place.path.back());
                }
            }
        }
        places.push_back(place);
    }
    return places;
}

// The labels the part's pages get: each its own, as the document labels
// it. Empty where the document has none, or they are the ones the pages
// get at their new places anyway.
QList<detail::PdfPageLabel> keptLabels(fz_context* ctx, pdf_document* doc, const std::vector<int>& kept)
{
    QList<detail::PdfPageLabel> labels;
    QList<detail::PdfLabelRange> ranges;
    if (mu::guarded(ctx, [&] { detail::readPageLabels(ctx, doc, ranges); }).failed() || ranges.isEmpty())
        return labels;
    bool changed = false;
    for (size_t p = 0; p < kept.size(); ++p) {
        labels.append(detail::labelOf(ctx, ranges, kept[p]));
        changed = changed || !(labels.last() == detail::labelOf(ctx, ranges, int(p)));
    }
    return changed ? labels : QList<detail::PdfPageLabel>();
}

// The root node made to list `places` alone, each page given what it
// inherited on its way down the file's tree and the root as its parent.
// Plain C-style: throws MuPDF errors.
void listUnderRoot(fz_context* ctx, pdf_document* doc, const std::vector<Place>& places)
{
    pdf_obj* root = detail::pageTreeRoot(ctx, doc);
    if (!pdf_is_indirect(ctx, root) || !pdf_is_dict(ctx, root))
        fz_throw(ctx, FZ_ERROR_GENERIC, "no root node to list the pages");
    std::vector<pdf_obj*> held;
    fz_try(ctx)
    {
        pdf_obj* kids = pdf_dict_put_array(ctx, root, PDF_NAME(Kids), int(places.size()));
        for (const Place& place : places) {
            pdf_obj* page = pdf_new_indirect(ctx, doc, place.num, 0);
            held.push_back(page);
            std::vector<pdf_obj*> path;
            for (int num : place.path) {
                held.push_back(pdf_new_indirect(ctx, doc, num, 0));
                path.push_back(held.back());
            }
            detail::keepInherited(ctx, page, path, {root});
            pdf_dict_put(ctx, page, PDF_NAME(Parent), root);
            pdf_array_push(ctx, kids, page);
        }
        pdf_dict_put_int(ctx, root, PDF_NAME(Count), int64_t(places.size()));
    }
    fz_always(ctx)
    {
        for (pdf_obj* obj : held)
            pdf_drop_obj(ctx, obj);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

} // namespace

PdfResult<PdfFilePart> PdfDocument::partOfFile(const QList<int>& indexes) const
{
    if (indexes.isEmpty())
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("no pages"));
    fz_context* ctx = mu::context();
    const QList<int> unreadable = unreadablePages();
    std::vector<int> shown;
    ReadingAgain again;
    {
        const detail::PdfDocumentCall call(d);
        if (!call)
            return call.failure<PdfFilePart>();
        if (!d->hasSource() || (d->file && !d->file->unchanged()))
            return failed(PdfErrorCode::NotInPlace, QStringLiteral("no file of its own to open again"));
        const int count = pageCount();
        std::set<int> seen;
        for (int index : indexes) {
            if (index < 0 || index >= count || !seen.insert(index).second)
                return failed(PdfErrorCode::InvalidArgument, QStringLiteral("no such page, or one kept twice"));
            int num = 0;
            if (!unreadable.contains(index))
                mu::guarded(ctx, [&] { num = detail::pageObjectNumber(ctx, *d, index); });
            shown.push_back(num);
        }
        again = readingAgainOf(*d);
    }

    PdfResult<PdfDocument> opened = openedAgainAsRead(again);
    if (!opened.ok())
        return Part::failure(opened.error());
    PdfDocument made = opened.value();

    PdfFilePart part;
    std::vector<Place> carried;
    std::vector<int> kept;
    {
        const detail::PdfDocumentCall call(made.d);
        if (!call)
            return call.failure<PdfFilePart>();
        const detail::RepairFlagHeld unrepaired(made.d->doc);
        std::vector<Place> places;
        mu::Caught caught = mu::guarded(ctx, [&] {
            detail::readLostTreeNodesBeforeWrite(ctx, *made.d);
            places = placesOf(ctx, made.d->doc, indexes, shown);
        });
        if (caught.failed())
            return Part::failure(mu::toError(caught, PdfErrorCode::Failed));
        QList<int> untold;
        std::set<int> listed;
        for (const Place& place : places) {
            if (!place.known || (place.num > 0 && !listed.insert(place.num).second)) {
                untold.append(place.index);
            } else if (place.num == 0) {
                part.leftOut.append(place.index);
            } else {
                carried.push_back(place);
                kept.push_back(place.index);
                if (unreadable.contains(place.index))
                    part.carried.append(place.index);
            }
        }
        if (!untold.isEmpty())
            return failed(PdfErrorCode::PagesUnreadable, QStringLiteral("what readers read at a page cannot be told"),
                          untold);
        if (carried.empty())
            return part;
        detail::PageTreeEdit edit(*made.d);
        if (mu::Caught caught = mu::guarded(ctx, [&] { listUnderRoot(ctx, made.d->doc, carried); }); caught.failed())
            return Part::failure(mu::toError(caught, PdfErrorCode::Failed));
    }
    QList<detail::PdfPageLabel> labels;
    {
        const detail::PdfDocumentCall call(d);
        if (call)
            labels = keptLabels(ctx, d->doc, kept);
    }
    {
        const detail::PdfDocumentCall call(made.d);
        if (!call)
            return call.failure<PdfFilePart>();
        if (!labels.isEmpty()) {
            if (mu::Caught caught = mu::guarded(ctx, [&] { detail::writePageLabels(ctx, made.d->doc, labels); });
                caught.failed())
                return Part::failure(mu::toError(caught, PdfErrorCode::Failed));
        }
    }
    // Each page where it was put, read as a page.
    if (made.pageCount() != int(carried.size()) || !made.unreadablePages().isEmpty())
        return failed(PdfErrorCode::NotInPlace, QStringLiteral("the new tree reads other pages"));
    {
        const detail::PdfDocumentCall call(made.d);
        for (size_t p = 0; p < carried.size(); ++p) {
            int num = 0;
            mu::guarded(ctx, [&] { num = detail::pageObjectNumber(ctx, *made.d, int(p)); });
            if (num != carried[p].num)
                return failed(PdfErrorCode::NotInPlace, QStringLiteral("page %1 is found elsewhere").arg(p + 1));
        }
    }
    part.document = made;
    return part;
}

} // namespace davu
