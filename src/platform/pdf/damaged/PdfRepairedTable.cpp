// A table MuPDF rebuilt, made to hold what other readers find (PdfDamagedFile.h).
#include "PdfDamagedFile.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <optional>

#include "PdfHeaderScan.h"
#include "platform/pdf/PdfDocumentState.h"

namespace davu::detail {

std::shared_ptr<const PdfHeaderScan> scanRepairedTableHeaders(fz_context* ctx, const PdfDocumentState& state)
{
    if (!state.hasSource())
        return nullptr;
    return std::make_shared<const PdfHeaderScan>(scanObjectHeaders(ctx, state));
}

void completeRepairedTable(fz_context* ctx, PdfDocumentState& state, const PdfHeaderScan* scanned)
{
    if (state.repairedTableCompleted || !state.doc || !state.hasSource())
        return;
    state.repairedTableCompleted = true;
    std::optional<PdfHeaderScan> own;
    if (!scanned)
        scanned = &own.emplace(scanObjectHeaders(ctx, state));
    const PdfHeaderScan& scan = *scanned;
    pdf_document* doc = state.doc;
    mu::guarded(ctx, [&] {
        // The table grows to hold every number the file names, free where
        // nothing is found: MuPDF numbers what it makes after them.
        if (scan.highest >= pdf_xref_len(ctx, doc))
            pdf_get_populating_xref_entry(ctx, doc, int(scan.highest));
        // Where the table holds nothing, and where it holds an object of an
        // object stream that the file holds again after that stream (an
        // update appended to the file: MuPDF's repair takes the stream's
        // copy over it). Else what MuPDF's scan took stays.
        const auto laterThanItsStream = [&](const pdf_xref_entry* entry, const PdfObjectHeader& found) {
            if (entry->type != 'o' || entry->ofs <= 0 || entry->ofs > INT_MAX)
                return false;
            const auto stream = scan.headers.find(int(entry->ofs));
            return stream != scan.headers.end() && found.offset > stream->second.offset;
        };
        for (const auto& [num, found] : scan.headers) {
            pdf_xref_entry* entry = pdf_get_populating_xref_entry(ctx, doc, num);
            const bool later = laterThanItsStream(entry, found);
            if (!later && (entry->obj || (entry->type != 0 && entry->type != 'f')))
                continue;
            // The stream stays in the file for a reader's scan, which takes
            // its copy over this one: an update carries copies of its own.
            if (later)
                state.fileKeptObjectStreams = true;
            // Read already (the page tree, on opening): read again from there.
            pdf_drop_obj(ctx, entry->obj);
            entry->obj = nullptr;
            entry->type = 'n';
            entry->num = num;
            entry->gen = found.gen;
            entry->ofs = found.offset;
            entry->stm_ofs = 0;
            state.enteredBeyondRepair.insert(num);
        }
    });
}

} // namespace davu::detail
