// Whether a written update reads as the document where it did not change
// it (PdfDamagedFile.h).
#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "PdfDamagedFile.h"
#include "PdfLostTreeNodes.h"
#include "PdfSectionChain.h"
#include "PdfSourceBytes.h"
#include "platform/pdf/base/PdfDocumentState.h"
#include "platform/pdf/base/PdfRepairFlagHeld.h"
#include "platform/pdf/base/PdfTreePages.h"
#include "platform/pdf/base/PdfTreeWalk.h"

namespace davu::detail {

namespace {

using Row = PdfSectionRow;
using SectionRows = PdfSectionRows;

// Whether the first `size` bytes of `written` are those of `document`'s
// source.
bool startsWithSource(fz_context* ctx, const PdfDocumentState& document, const PdfDocumentState& written, qint64 size)
{
    constexpr qint64 chunk = 1 << 20;
    QByteArray mine(int(std::min(chunk, size)), Qt::Uninitialized);
    QByteArray theirs(mine.size(), Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += chunk) {
        const qint64 n = std::min(chunk, size - at);
        if (readSource(ctx, document, at, mine.data(), n) != n || readSource(ctx, written, at, theirs.data(), n) != n
            || std::memcmp(mine.constData(), theirs.constData(), size_t(n)) != 0)
            return false;
    }
    return true;
}

// Whether `rows`, the written file's chain of sections (the newest
// section's first, its own object at `ownAt`), name every object the
// update did not change where the document's reading found it, and
// nothing past the document's objects but the section itself; the
// numbers of the objects the update changed go in `changed`. Plain
// C-style.
bool rowsReadAsTheDocument(fz_context* ctx, const PdfDocumentState& state, const SectionRows& rows, int64_t headerAt,
                           int64_t ownAt, std::vector<int>* changed)
{
    pdf_document* doc = state.doc;
    const int known = pdf_xref_len(ctx, doc);
    const std::optional<std::vector<Row>> chain = newestRows(rows, known);
    if (!chain)
        return false;
    for (int num = 1; num < int(chain->size()); ++num) {
        const Row& row = (*chain)[size_t(num)];
        if (num >= known) {
            if (row.type == 0 || (row.type == 1 && row.field2 == ownAt))
                continue;
            return false;
        }
        if (pdf_xref_is_incremental(ctx, doc, num)) {
            changed->push_back(num);
            continue;
        }
        // An object the document holds with no place in the file is read
        // by no row.
        const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
        if ((entry->type == 'n' && entry->ofs <= headerAt)
            || (entry->type != 'n' && entry->type != 'o' && entry->type != 'f' && entry->type != 0))
            return false;
        if (!sendsWhereRead(ctx, state, headerAt, num, row, fileRow(ctx, doc, num, headerAt)))
            return false;
    }
    return true;
}

// The indices of the document's pages among `changed`, in `pages`; false
// where one of them is the catalog, a node of the page tree, a page the
// tree does not lead to, an object deleted, or one of the file's objects
// that a tree may hold but a page or another dictionary is not (an array
// of kids, a count). Objects made since the file was read are named by
// nothing of the file's. Plain C-style.
bool changedPagesOf(fz_context* ctx, pdf_document* doc, const std::vector<int>& changed, std::vector<int>* pages)
{
    const int root = pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)));
    int fileObjects = 0;
    for (int i = doc->num_incremental_sections; i < doc->num_xref_sections; ++i)
        fileObjects = std::max(fileObjects, doc->xref_sections[i].num_objects);
    for (const int num : changed) {
        const char type = pdf_get_xref_entry_no_null(ctx, doc, num)->type;
        if (num == root || type == 'f' || type == 0)
            return false;
        pdf_obj* ref = pdf_new_indirect(ctx, doc, num, 0);
        bool kept = false;
        fz_try(ctx)
        {
            pdf_obj* obj = pdf_resolve_indirect(ctx, ref);
            if (isPageDict(ctx, obj)) {
                const int index = pdf_lookup_page_number(ctx, doc, ref);
                if (index >= 0) {
                    pages->push_back(index);
                    kept = true;
                }
            } else {
                kept = (num >= fileObjects || pdf_is_dict(ctx, obj)) && !isPageTreeBranch(ctx, obj);
            }
        }
        fz_always(ctx)
        {
            pdf_drop_obj(ctx, ref);
        }
        fz_catch(ctx)
        {
            fz_rethrow(ctx);
        }
        if (!kept)
            return false;
    }
    return true;
}

} // namespace

bool updateReadsAsTheDocument(fz_context* ctx, const PdfDocumentState& document, const PdfDocumentState& written,
                              std::vector<int>* changedPages)
{
    // A tree the document read leniently (nodes MuPDF gave up, read again
    // from where its table names them) reads so in the written file too:
    // the section names each node, and all a node holds, where the
    // document read it, in the same bytes, and what MuPDF gives up there
    // is read again from those bytes. Not where the document's reading
    // passed over kids (entered by the completion of a repaired table)
    // that the written file's reading would read.
    if (!document.doc || !written.doc || !document.hasSource() || !written.hasSource()
        || written.doc->repair_attempted || written.treeReadLeniently
        || (document.treeReadLeniently && !lostTreeNodesReadWhole(document.doc)))
        return false;
    const qint64 size = sourceSize(ctx, document);
    if (size <= 0 || sourceSize(ctx, written) <= size || !startsWithSource(ctx, document, written, size))
        return false;
    const int64_t headerAt = fileHeaderOffset(ctx, document);
    // The update's section, in the update; the sections its /Prev leads
    // to, where it names one, all of them parsing.
    const int64_t first = startxrefOffset(ctx, written);
    if (first < 0 || headerAt + first < size)
        return false;
    // Out here: MuPDF's errors longjmp out of the bodies.
    SectionRows rows;
    std::vector<int> changed;
    bool agrees = false;
    bool stream = false;
    if (!PdfSectionChain(ctx, written).parses(headerAt, first, &stream, &rows))
        return false;
    // Asked of the document, a parent of a changed page that does not parse
    // fails the question rather than have MuPDF rebuild its table.
    const RepairFlagHeld unrepaired(document.doc);
    mu::guarded(ctx, [&] {
        agrees = rowsReadAsTheDocument(ctx, document, rows, headerAt, first, &changed)
                 && pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, written.doc), PDF_NAME(Root)))
                        == pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, document.doc), PDF_NAME(Root)))
                 && changedPagesOf(ctx, document.doc, changed, changedPages);
    });
    return agrees;
}

} // namespace davu::detail
