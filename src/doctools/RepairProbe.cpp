/*
 * Mends the page tree in memory, then takes unreadable and placeholder pages off the total.
 */
#include "doctools/RepairProbe.h"

#include "platform/pdf/PdfDocument.h"

namespace davu {

int pagesRepairRecovers(const QString& path)
{
    // The steps of repairPDF before it writes anything.
    PdfResult<PdfDocument> opened = PdfDocument::openFileForRepair(path);
    if (!opened.ok())
        return 0;
    PdfDocument source = opened.value();
    if (source.isLocked() || source.pageCount() == 0)
        return 0;
    // Mending can change the page count, so it comes before the counting.
    const qsizetype emptied = source.mendPageTree().size();
    const qsizetype readable = source.pageCount() - source.unreadablePages().size();
    // With 10 pages, 2 unreadable and 3 emptied, 8 - 3 gives 5.
    return readable > emptied ? int(readable - emptied) : 0;
}

} // namespace davu
