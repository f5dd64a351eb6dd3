// A document's file read again as Repair reads it (PdfRepairReading.h).
#include "PdfRepairReading.h"

#include <algorithm>

#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "PdfDocumentState.h"
#include "PdfFileSource.h"
#include "PdfObjectState.h"
#include "damaged/PdfDamagedFile.h"

namespace davu::detail {

// Opens a second document over the same file or bytes, so that salvaging changes that one's
// objects and not those of `source`. Each early return leaves the document null, which callers
// test for.
RepairReading readAsRepairReads(PdfDocumentState& source)
{
    RepairReading reading;
    fz_context* ctx = mu::context();
    auto state = std::make_shared<PdfDocumentState>();
    QByteArray password;
    {
        // Held only while the file or bytes and the password are taken over; the opening and
        // salvaging below work on the second state.
        const PdfDocumentCall call(source);
        if (!call || !source.hasSource() || (source.file && !source.file->unchanged()))
            return reading;
        state->file = source.file;
        if (!source.file) {
            state->sourceBytes = source.sourceBytes;
            state->source = fz_keep_buffer(ctx, source.source);
        }
        password = source.password;
    }
    PdfResult<PdfDocument> opened = PdfObjectAccess::openForRepair(std::move(state));
    if (!opened.ok())
        return reading;
    PdfDocument read = opened.value();
    if (read.isLocked() && !read.unlock(QString::fromUtf8(password)))
        return reading;
    const auto& readState = PdfObjectAccess::doc(read);
    const PdfDocumentCall call(readState);
    if (!call)
        return reading;
    // Counted before salvaging and again after it, with the larger kept: 120 entries, then 135,
    // gives 135. A count that fails leaves the earlier value.
    mu::guarded(ctx, [&] { reading.fileObjects = pdf_xref_len(ctx, readState->doc); });
    // Every object MuPDF gives up, not only those of pages it cannot read.
    if (salvageObjects(ctx, *readState) > 0)
        pagesChanged(*readState);
    mu::guarded(ctx, [&] { reading.fileObjects = std::max(reading.fileObjects, pdf_xref_len(ctx, readState->doc)); });
    reading.document = read;
    return reading;
}

// `kept` owns the document behind the raw pointer handed out, and copies of the function share it.
// Another call reads again and replaces it, so use only the latest pointer.
std::function<PdfObjectCopier::ReadAgain()> readAgainOf(const std::shared_ptr<PdfDocumentState>& source)
{
    auto kept = std::make_shared<RepairReading>();
    return [source, kept] {
        *kept = readAsRepairReads(*source);
        if (kept->document.isNull())
            return PdfObjectCopier::ReadAgain{};
        return PdfObjectCopier::ReadAgain{PdfObjectAccess::doc(kept->document)->doc, kept->fileObjects};
    };
}

} // namespace davu::detail
