#include "PdfWholeWrite.h"

#include <algorithm>
#include <vector>

#include "base/PdfClearStreams.h"
#include "base/PdfEncryptedStreams.h"
#include "PdfFileOutput.h"
#include "base/PdfObjectStreamPacking.h"
#include "base/PdfTreeWalk.h"
#include "base/PdfRepairFlagHeld.h"
#include "base/PdfWriteMending.h"

namespace davu::detail {

namespace {

// Every reference the trailer reaches leads to an object that parses and is
// no null: the references MuPDF's marking would replace with null in the
// document it writes. And, unless `numbering` is any, the file comes out as
// a renumbering write makes it: every object and reference of generation 0,
// no unused number after the last object written (`unusedBetween`) or none
// at all (`noneUnused`). Every object reached is read here once; the
// write that follows finds them read. A stack of its own, not recursion:
// hostile files nest deep. `damaged` is set where a reference or a stream
// fails for damage rather than for its numbers. Runs under fz_try; the
// caller owns `seen` and `pending`.
bool everyReferenceHolds(fz_context* ctx, pdf_document* doc, std::vector<char>& seen, std::vector<pdf_obj*>& pending,
                         StandingNumbers numbering, bool& damaged)
{
    const int count = pdf_xref_len(ctx, doc);
    seen.assign(size_t(std::max(count, 0)), 0);
    pending.assign(1, pdf_trailer(ctx, doc));
    const bool likeRenumbered = numbering != StandingNumbers::any;
    int last = 0;
    int reached = 0;
    while (!pending.empty()) {
        pdf_obj* obj = pending.back();
        pending.pop_back();
        if (pdf_is_indirect(ctx, obj)) {
            const int num = pdf_to_num(ctx, obj);
            damaged = num <= 0 || num >= count;
            if (damaged || (likeRenumbered && pdf_to_gen(ctx, obj) != 0))
                return false;
            if (seen[size_t(num)])
                continue;
            seen[size_t(num)] = 1;
            ++reached;
            last = std::max(last, num);
            pdf_obj* target = pdf_resolve_indirect(ctx, obj);
            damaged = !target || pdf_is_null(ctx, target);
            if (damaged)
                return false;
            const pdf_xref_entry* entry = pdf_get_xref_entry(ctx, doc, num);
            if (!entry || (likeRenumbered && entry->type == 'n' && entry->gen != 0))
                return false;
            damaged = pdf_obj_num_is_stream(ctx, doc, num) && !streamIsSettled(ctx, target);
            if (damaged)
                return false;
            // MuPDF's writer would drop what such a stream holds past its
            // first byte that is no hex: the snapshot's way keeps it.
            if (numbering != StandingNumbers::any && pdf_obj_num_is_stream(ctx, doc, num)
                && hexWouldLoseBytes(ctx, doc, num, target))
                return false;
            pending.push_back(target);
            continue;
        }
        const bool dict = pdf_is_dict(ctx, obj);
        const int n = dict ? pdf_dict_len(ctx, obj) : pdf_array_len(ctx, obj);
        for (int i = 0; i < n; ++i) {
            pdf_obj* member = dict ? pdf_dict_get_val(ctx, obj, i) : pdf_array_get(ctx, obj, i);
            if (pdf_is_indirect(ctx, member) || pdf_is_dict(ctx, member) || pdf_is_array(ctx, member))
                pending.push_back(member);
        }
    }
    if (numbering == StandingNumbers::noneUnused)
        return reached == count - 1;
    return !likeRenumbered || last == count - 1;
}

// The pages under `root`, or -1 when a kid is no dictionary, a node is
// listed twice or the tree nests beyond reason: damage the snapshot's way
// mends. `lost` is set for a kid that is no dictionary. Runs under fz_try.
int intactLeaves(fz_context* ctx, pdf_obj* root, bool& lost)
{
    int leaves = -1;
    walkPageTree(ctx, root, [&](const TreeStep& step) {
        if (step.kind == TreeStep::Leave)
            leaves = step.pages;
        else if (step.kind != TreeStep::Page) {
            lost = step.kind == TreeStep::Lost;
            return false;
        }
        return true;
    });
    return leaves;
}

bool writableAsItStands(fz_context* ctx, pdf_document* doc, StandingNumbers numbering, bool& damaged)
{
    if (!hasPageTree(ctx, doc))
        return false;
    std::vector<char> seen;
    std::vector<pdf_obj*> pending;
    bool holds = false;
    int leaves = -1;
    int counted = -2;
    const RepairFlagHeld unrepaired(doc);
    const mu::Caught caught = mu::guarded(ctx, [&] {
        holds = everyReferenceHolds(ctx, doc, seen, pending, numbering, damaged);
        // The tree is looked at also where the numbers alone stop the
        // write: what stops it may be damage as well.
        if (!holds && damaged)
            return;
        bool lost = false;
        leaves = intactLeaves(ctx, pageTreeRoot(ctx, doc), lost);
        counted = pdf_count_pages(ctx, doc);
        // Pages the document counts that its tree does not hold (a kid
        // that does not parse, a /Count larger than the tree) are pages it
        // cannot read.
        damaged = lost || (leaves >= 0 && leaves < counted);
    });
    // An object that cannot be read on the way is damage too.
    damaged = damaged || caught.failed();
    return !caught.failed() && holds && leaves >= 0 && leaves == counted;
}

} // namespace

std::optional<mu::Caught> writeAsItStands(fz_context* ctx, pdf_document* doc, const pdf_write_options* options,
                                          fz_output* out, const PackedProtection* packed, StandingNumbers numbering,
                                          bool* damaged)
{
    // What is in memory now stays; what the check and the write read goes
    // again after them.
    mu::guarded(ctx, [&] { pdf_mark_xref(ctx, doc); });
    const auto forgetRead = [&] { mu::guarded(ctx, [&] { pdf_clear_xref_to_mark(ctx, doc); }); };
    bool damage = false;
    if (!writableAsItStands(ctx, doc, packed ? StandingNumbers::any : numbering, damage)) {
        forgetRead();
        if (damaged)
            *damaged = damage;
        return std::nullopt;
    }
    pdf_write_options once = *options;
    once.do_garbage = std::min(once.do_garbage, 1);
    // The writer gives the trailer's /ID a new second half and moves the
    // document's idea of its last cross-reference section; both go back.
    const int64_t startxref = doc->startxref;
    const int64_t fileSize = doc->file_size;
    pdf_obj* id = nullptr;
    mu::guarded(ctx, [&] {
        if (pdf_obj* now = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(ID)))
            id = pdf_deep_copy_obj(ctx, now);
    });
    mu::Caught caught;
    {
        const RepairFlagHeld unrepaired(doc);
        if (packed) {
            caught = writePacked(ctx, doc, *packed, out, false);
        } else {
            caught = mu::guarded(ctx, [&] {
                fillEmptyStreamsBeforeEncryptedWrite(ctx, doc, &once);
                writeKeepingClearStreams(ctx, doc, out, &once);
            });
        }
    }
    mu::guarded(ctx, [&] {
        if (id)
            pdf_dict_put(ctx, pdf_trailer(ctx, doc), PDF_NAME(ID), id);
    });
    mu::guarded(ctx, [&] { pdf_drop_obj(ctx, id); });
    doc->startxref = startxref;
    doc->file_size = fileSize;
    forgetRead();
    return caught;
}

bool damagedAsItStands(fz_context* ctx, pdf_document* doc)
{
    mu::guarded(ctx, [&] { pdf_mark_xref(ctx, doc); });
    bool damaged = false;
    writableAsItStands(ctx, doc, StandingNumbers::any, damaged);
    mu::guarded(ctx, [&] { pdf_clear_xref_to_mark(ctx, doc); });
    return damaged;
}

} // namespace davu::detail
