// A table MuPDF rebuilt, made to hold what other readers find (PdfDamagedFile.h).
#include "PdfDamagedFile.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "PdfFileSections.h"
#include "PdfHeaderScan.h"
#include "platform/pdf/PdfDocumentState.h"

namespace davu::detail {

namespace {

// Of the headers of each number the file holds more than once, the one
// other readers read: the one the section they are sent to names, where
// it names one that parses; else the last that starts a line, as readers
// that rebuild the table line by line find it (and as an update appends
// its objects); else the last, as MuPDF's scan took it.
std::map<int, PdfObjectHeader> headersReadOfHeldAgain(fz_context* ctx, const PdfDocumentState& state,
                                                      const PdfHeaderScan& scan)
{
    std::map<int, PdfObjectHeader> chosen;
    if (scan.heldAgain.empty())
        return chosen;
    std::vector<int> nums;
    nums.reserve(scan.heldAgain.size());
    for (const auto& held : scan.heldAgain)
        nums.push_back(held.first);
    const std::map<int, PdfSentHeader> sent = headersSentTo(ctx, state, nums);
    for (const auto& [num, all] : scan.heldAgain) {
        if (const auto named = sent.find(num); named != sent.end()) {
            chosen[num] = {named->second.gen, named->second.offset, true};
            continue;
        }
        const auto onLine =
            std::find_if(all.rbegin(), all.rend(), [](const PdfObjectHeader& h) { return h.startsLine; });
        chosen[num] = onLine != all.rend() ? *onLine : all.back();
    }
    return chosen;
}

// Whether MuPDF's entry reads object `num` from another of its headers
// than `header`: the header it reads is the first at or after its offset
// (which may stand on white space before it).
bool readsAnotherHeader(const pdf_xref_entry* entry, const std::vector<PdfObjectHeader>& all,
                        const PdfObjectHeader& header)
{
    if (entry->type != 'n' || entry->ofs <= 0)
        return false;
    const auto read =
        std::find_if(all.begin(), all.end(), [&](const PdfObjectHeader& h) { return h.offset >= entry->ofs; });
    return read == all.end() || read->offset != header.offset;
}

} // namespace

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
    // Where MuPDF rebuilt the table, it took the last header of each
    // number anywhere in the bytes; other readers may read another.
    const std::map<int, PdfObjectHeader> heldAgain =
        doc->repair_attempted ? headersReadOfHeldAgain(ctx, state, scan) : std::map<int, PdfObjectHeader>();
    bool moved = false;
    mu::guarded(ctx, [&] {
        // The table grows to hold every number the file names, free where
        // nothing is found: MuPDF numbers what it makes after them.
        if (scan.highest >= pdf_xref_len(ctx, doc))
            pdf_get_populating_xref_entry(ctx, doc, int(scan.highest));
        // Where the table holds nothing, and where it holds an object of an
        // object stream that the file holds again after that stream (an
        // update appended to the file: MuPDF's repair takes the stream's
        // copy over it). Else what MuPDF's scan took stays, but for an
        // object the file holds twice, which is read where other readers
        // read it.
        const auto laterThanItsStream = [&](const pdf_xref_entry* entry, const PdfObjectHeader& found) {
            if (entry->type != 'o' || entry->ofs <= 0 || entry->ofs > INT_MAX)
                return false;
            const auto stream = scan.headers.find(int(entry->ofs));
            return stream != scan.headers.end() && found.offset > stream->second.offset;
        };
        for (const auto& [num, last] : scan.headers) {
            const auto twice = heldAgain.find(num);
            const PdfObjectHeader& found = twice != heldAgain.end() ? twice->second : last;
            pdf_xref_entry* entry = pdf_get_populating_xref_entry(ctx, doc, num);
            const bool later = laterThanItsStream(entry, found);
            const bool another = twice != heldAgain.end() && readsAnotherHeader(entry, scan.heldAgain.at(num), found);
            if (!later && !another && (entry->obj || (entry->type != 0 && entry->type != 'f')))
                continue;
            // The stream stays in the file for a reader's scan, which takes
            // its copy over this one: an update carries copies of its own.
            if (later)
                state.fileKeptObjectStreams = true;
            moved = moved || another;
            // Read already (the page tree, on opening): read again from there.
            pdf_drop_obj(ctx, entry->obj);
            entry->obj = nullptr;
            fz_drop_buffer(ctx, entry->stm_buf);
            entry->stm_buf = nullptr;
            entry->type = 'n';
            entry->num = num;
            entry->gen = found.gen;
            entry->ofs = found.offset;
            entry->stm_ofs = 0;
            state.enteredBeyondRepair.insert(num);
        }
    });
    // A node of the tree may be read from elsewhere now.
    if (moved)
        pagesChanged(state);
}

} // namespace davu::detail
