// A document's pages rearranged in its own page tree, for a damaged file
// whose writes append to it: its file opened again, the document's changes
// set there, and the tree changed node by node (damaged/PdfDamagedFile.h), so that
// the update holds the tree's nodes (the changed ones, or every one where
// some reader reads the file's tree apart) and the new pages alone, and
// every other page reads as before for every reader.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "base/PdfAppendedUpdate.h"
#include "PdfAssembly.h"
#include "PdfCarriedCatalog.h"
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "base/PdfFileSource.h"
#include "PdfObjectState.h"
#include "base/PdfPageTreeEdits.h"
#include "base/PdfRepairFlagHeld.h"
#include "damaged/PdfDamagedFile.h"

namespace davu {
namespace {

using Arranged = PdfResult<PdfInPlaceArrangement>;

// Turns a bare code and message into this file's result type, so every refusal below can be
// returned in one step.
Arranged failed(PdfErrorCode code, const QString& message)
{
    return Arranged::failure(pdfError(code, message));
}

// The same for an error caught from MuPDF, reported under the general Failed code.
Arranged failed(const mu::Caught& caught)
{
    return Arranged::failure(mu::toError(caught, PdfErrorCode::Failed));
}

// The labels the pages get: a kept page keeps its own, a new page goes on
// from the one before it. Empty when they are the labels the pages get
// anyway at their new places (or the document has none): nothing to write.
QList<detail::PdfPageLabel> labelsToWrite(fz_context* ctx, pdf_document* doc, const QList<PdfPlacedPage>& order)
{
    // With pages labelled 1, 2, 3 and the order page 0, a new page, page 1, the labels become 1,
    // 2, 2. The third place would read 3 by the old ranges, so the whole list is returned.
    QList<detail::PdfPageLabel> labels;
    QList<detail::PdfLabelRange> ranges;
    // Labels that cannot be read count as none, so the rearrangement goes on without writing any.
    if (mu::guarded(ctx, [&] { detail::readPageLabels(ctx, doc, ranges); }).failed() || ranges.isEmpty())
        return labels;
    bool changed = false;
    for (qsizetype p = 0; p < order.size(); ++p) {
        // A new page at the very front has no page before it to go on from, and starts at decimal
        // 1.
        detail::PdfPageLabel label{"D", {}, 1};
        if (order[p].kept >= 0) {
            label = detail::labelOf(ctx, ranges, order[p].kept);
        } else if (!labels.isEmpty()) {
            // Prefix and style carry over from the page before; the number alone goes up.
            label = labels.last();
            ++label.number;
        }
        // The old ranges asked at place p tell what the page would be called there if no labels
        // were written.
        changed = changed || !(label == detail::labelOf(ctx, ranges, int(p)));
        labels.append(label);
    }
    return changed ? labels : QList<detail::PdfPageLabel>();
}

} // namespace

// Gathers what a second opening needs. It reads the state directly, so the caller holds the
// document's call; the result can then be used after that call ends.
PdfDocument::ReadingAgain PdfDocument::readingAgainOf(const PdfDocumentState& document)
{
    ReadingAgain again;
    again.state = std::make_shared<PdfDocumentState>();
    again.state->file = document.file;
    // A document with a file shares that file source; one read from memory hands over its bytes,
    // with a buffer reference taken for the new state.
    if (!document.file) {
        again.state->sourceBytes = document.sourceBytes;
        again.state->source = fz_keep_buffer(mu::context(), document.source);
    }
    again.password = document.password;
    again.repaired = document.doc->repair_attempted;
    again.lenient = document.treeReadLeniently;
    return again;
}

// Opens, unlocks, then brings the new document to this one's reading and changes, in that order,
// since a locked document cannot be read further.
PdfResult<PdfDocument> PdfDocument::openedAgainAsRead(const ReadingAgain& again) const
{
    PdfResult<PdfDocument> opened = openState(again.state);
    if (!opened.ok())
        return opened;
    PdfDocument made = opened.value();
    if (made.isLocked() && !made.unlock(QString::fromUtf8(again.password)))
        return PdfResult<PdfDocument>::failure(
            pdfError(PdfErrorCode::Locked, QStringLiteral("the file opened again stays locked")));
    // Both states are held at once here, because one is read while the other is changed.
    const detail::PdfDocumentCall call({d, made.d});
    if (!call)
        return call.failure<PdfDocument>();
    if (mu::Caught caught = detail::readAsDocumentReads(mu::context(), *d, *made.d, again.repaired, again.lenient);
        caught.failed())
        return PdfResult<PdfDocument>::failure(mu::toError(caught, PdfErrorCode::Failed));
    detail::pagesChanged(*made.d);
    return made;
}

// Works in stages: check and read this document, open it again, copy new pages in, change the
// tree, then verify it. This document's own tree is left alone; a failure at any stage returns an
// error and no document.
PdfResult<PdfInPlaceArrangement> PdfDocument::arrangedInPlace(const QList<PdfPlacedPage>& order) const
{
    if (order.isEmpty())
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("no pages"));
    fz_context* ctx = mu::context();
    // What the document shows, read under its lock alone.
    std::vector<int> shown;
    QList<detail::PdfPageLabel> labels;
    ReadingAgain again;
    detail::PdfTreeReading reading;
    {
        const detail::PdfDocumentCall call(d);
        if (!call)
            return call.failure<PdfInPlaceArrangement>();
        // A file changed since it was read would open as something else, so the object numbers
        // gathered below would no longer fit.
        if (!d->hasSource() || (d->file && !d->file->unchanged()))
            return failed(PdfErrorCode::NotInPlace, QStringLiteral("not in place: no file of its own to open again"));
        const int count = pageCount();
        std::vector<char> kept(size_t(count), 0);
        for (const PdfPlacedPage& placed : order) {
            const bool copy = placed.kept < 0;
            // The range test on kept stands before the counter, which it keeps within bounds. The
            // counter is 0 on a page's first use and 1 on its second, so an order keeping page 2
            // twice is refused.
            if ((copy && (placed.from.isNull() || placed.page < 0)) || placed.kept >= count
                || (!copy && kept[size_t(placed.kept)]++) || placed.extraRotation % 90 != 0)
                return failed(PdfErrorCode::InvalidArgument, QStringLiteral("no such page, or one kept twice"));
        }
        // Takes the numbers of all pages, also those the order drops; an entry stays 0 where the
        // lookup fails.
        for (int i = 0; i < count; ++i) {
            int num = 0;
            mu::guarded(ctx, [&] { num = detail::pageObjectNumber(ctx, *d, i); });
            shown.push_back(num);
        }
        // Read from this document while its tree still has the old order, which the kept indexes
        // refer to.
        labels = labelsToWrite(ctx, d->doc, order);
        again = readingAgainOf(*d);
        reading.unread = d->takenAsEmpty;
        reading.readLeniently = again.lenient;
    }

    // The file opened again, holding every change of the document.
    PdfResult<PdfDocument> opened = openedAgainAsRead(again);
    if (!opened.ok())
        return Arranged::failure(opened.error());
    PdfDocument made = opened.value();

    // The new pages copied in, on no page tree yet.
    std::vector<std::shared_ptr<PdfDocumentState>> sources;
    std::vector<detail::PdfAssemblyPick> picks;
    std::vector<std::pair<int, int>> seen;
    for (const PdfPlacedPage& placed : order) {
        if (placed.kept >= 0)
            continue;
        const auto& from = placed.from.d;
        // When the source is not found, s equals the list's size, which is the index push_back
        // then gives it.
        int s = int(std::find(sources.begin(), sources.end(), from) - sources.begin());
        if (size_t(s) == sources.size())
            sources.push_back(from);
        // True from the second time the same page of the same source is placed.
        const bool again = std::find(seen.begin(), seen.end(), std::make_pair(s, placed.page)) != seen.end();
        seen.emplace_back(s, placed.page);
        detail::PdfAssemblyPick pick{s, placed.page, again, {}};
        for (const PdfAnnotation& annotation : placed.offPage) {
            const auto& annotationState = PdfObjectAccess::annotation(annotation);
            // An annotation that is null or from another document becomes 0 instead of being
            // skipped, so positions still match placed.offPage.
            pick.offPage.push_back(
                annotationState && annotationState->doc == from ? pdf_to_num(ctx, annotationState->obj) : 0);
        }
        picks.push_back(std::move(pick));
    }
    std::vector<int> copies;
    std::vector<std::vector<int>> copiedOffPage;
    if (!picks.empty()) {
        if (PdfStatus copied = detail::copyPagesOffTree(made.d, sources, picks, copies, copiedOffPage); !copied)
            return Arranged::failure(copied.error());
    }

    // The tree changed where it stands, the labels where they must.
    std::vector<detail::PdfInPlaceItem> items;
    size_t next = 0;
    // Copies follow the order of the new pages, so next moves on for those alone: for kept, new,
    // kept, new it takes copies[0] and copies[1].
    for (const PdfPlacedPage& placed : order)
        items.push_back({placed.kept, placed.kept >= 0 ? 0 : copies[next++], placed.extraRotation});
    std::vector<int> expected;
    {
        const detail::PdfDocumentCall call(made.d);
        if (!call)
            return call.failure<PdfInPlaceArrangement>();
        const detail::RepairFlagHeld unrepaired(made.d->doc);
        detail::PageTreeEdit edit(*made.d);
        // Taken from the opened document, as it is known only after the second reading; the other
        // fields came from this one.
        reading.readOtherwise = made.d->enteredBeyondRepair;
        if (PdfStatus arranged = detail::arrangeTreeInPlace(ctx, made.d->doc, shown, items, reading, expected);
            !arranged)
            return Arranged::failure(arranged.error());
        if (!labels.isEmpty()) {
            if (mu::Caught caught = mu::guarded(ctx, [&] { detail::writePageLabels(ctx, made.d->doc, labels); });
                caught.failed())
                return failed(caught);
        }
    }
    // The document finds each page where it must: a tree whose counts lead
    // its lookups elsewhere is not one to write.
    if (made.pageCount() != order.size())
        return failed(PdfErrorCode::NotInPlace, QStringLiteral("not in place: the tree counts other pages"));
    {
        const detail::PdfDocumentCall call(made.d);
        for (size_t p = 0; p < expected.size(); ++p) {
            int num = 0;
            // A failed lookup leaves 0, which never equals a positive expected number and so is
            // refused too.
            mu::guarded(ctx, [&] { num = detail::pageObjectNumber(ctx, *made.d, int(p)); });
            if (expected[p] > 0 && num != expected[p])
                return failed(PdfErrorCode::NotInPlace,
                              QStringLiteral("not in place: page %1 is found elsewhere").arg(p + 1));
        }
    }

    PdfInPlaceArrangement result{made, {}};
    const detail::PdfDocumentCall call(made.d);
    next = 0;
    // Gives one annotation list per place in the order, empty for a kept page, with null
    // annotations standing where the number is 0.
    for (const PdfPlacedPage& placed : order) {
        QList<PdfAnnotation> annotations;
        if (placed.kept < 0) {
            for (int num : copiedOffPage[next]) {
                pdf_obj* ref = nullptr;
                if (num > 0)
                    mu::guarded(ctx, [&] { ref = pdf_new_indirect(ctx, made.d->doc, num, 0); });
                annotations.append(ref ? PdfObjectAccess::makeAnnotation(detail::annotationState(made.d, ref))
                                       : PdfAnnotation());
                pdf_drop_obj(ctx, ref);
            }
            ++next;
        }
        result.offPage.append(annotations);
    }
    return result;
}

// Matches by object number alone, so it is meant for a document that shares its numbering with the
// annotation's own, as one opened again from the same file does.
PdfAnnotation PdfDocument::counterpart(const PdfAnnotation& annotation) const
{
    const auto& state = PdfObjectAccess::annotation(annotation);
    if (!state)
        return {};
    fz_context* ctx = mu::context();
    int num = 0;
    {
        // This call ends before the one on this document begins, so the two are not held together;
        // only the number passes between them.
        const detail::PdfDocumentCall call(state->doc);
        if (!call)
            return {};
        mu::guarded(ctx, [&] { num = pdf_to_num(ctx, state->obj); });
    }
    const detail::PdfDocumentCall call(d);
    // An annotation written directly inside another object has number 0 and cannot be found this
    // way.
    if (!call || num <= 0)
        return {};
    pdf_obj* ref = nullptr;
    bool annotationThere = false;
    mu::guarded(ctx, [&] {
        // Valid numbers end one below the table's length: with a length of 120, number 120 is
        // refused.
        if (num >= pdf_xref_len(ctx, d->doc))
            return;
        ref = pdf_new_indirect(ctx, d->doc, num, 0);
        // A free number resolves to null and fails the dictionary test; either way the answer is a
        // null annotation.
        annotationThere = pdf_is_dict(ctx, ref) && pdf_dict_get(ctx, ref, PDF_NAME(Subtype));
    });
    PdfAnnotation found =
        annotationThere ? PdfObjectAccess::makeAnnotation(detail::annotationState(d, ref)) : PdfAnnotation();
    // Releases the reference made above, also when a later step threw; on null this does nothing.
    pdf_drop_obj(ctx, ref);
    return found;
}

} // namespace davu
