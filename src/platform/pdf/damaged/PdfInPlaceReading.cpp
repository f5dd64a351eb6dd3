// A damaged file opened again for a change of its page tree where it
// stands, made to read as the document open on it reads, changes included
// (PdfDamagedFile.h).
#include "PdfDamagedFile.h"

#include "PdfChangesReplay.h"
#include "PdfLostTreeNodes.h"
#include "platform/pdf/base/PdfDocumentState.h"

namespace davu::detail {

namespace {

// A reading of the file opened again that MuPDF repaired lazily (on meeting
// an object that does not parse) is repaired the same way before anything
// is set in it, so that it numbers the file's objects as the document does:
// its objects are read until one makes it repair.
void repairLike(fz_context* ctx, pdf_document* doc)
{
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_xref_len(ctx, doc); });
    for (int num = 1; num < count && !doc->repair_attempted; ++num)
        mu::guarded(ctx, [&] { pdf_drop_obj(ctx, pdf_load_object(ctx, doc, num)); });
}

} // namespace

mu::Caught readAsDocumentReads(fz_context* ctx, PdfDocumentState& document, PdfDocumentState& again, bool repaired,
                               bool readLeniently)
{
    // Its tree's lost nodes read as the document read them.
    if (readLeniently)
        readLostTreeNodesNow(ctx, again);
    if (repaired && !again.doc->repair_attempted)
        repairLike(ctx, again.doc);
    if (again.doc->repair_attempted && !again.repairedTableCompleted)
        completeRepairedTable(ctx, again);
    if (mu::Caught caught = replayChanges(ctx, document.doc, again.doc); caught.failed())
        return caught;
    again.takenAsEmpty = document.takenAsEmpty;
    again.damageFound = document.damageFound;
    again.objectStreams = document.objectStreams;
    return {};
}

} // namespace davu::detail
