// The mending of a write's private copy (PdfCopyMending.h).
#include "PdfCopyMending.h"

#include <vector>

#include "damaged/PdfPageTreeRepair.h"
#include "PdfWriteMending.h"
#include "PdfWriteRecovery.h"
#include "platform/core/Log.h"

namespace davu::detail {

int mendCopy(fz_context* ctx, pdf_document* doc, const ExpectedPages& expected, const WriteForm& form, Mending& mending,
             mu::Caught& caught)
{
    // Damage is mended here, in our own copy, never in the document the
    // user has open.
    detail::dropDanglingEncryption(ctx, doc);
    if (!detail::hasPageTree(ctx, doc)) {
        caught = caughtMessage(QStringLiteral("the document has no page tree to write"));
        return -1;
    }
    // An object whose text does not parse is read again from the file, else
    // taken as the null every reader takes it for. (A stream whose bytes
    // cannot be read fails the write, and the whole snapshot takes it.)
    detail::nullDanglingReferences(ctx, doc);
    std::set<int> lost = mending.takenAsEmpty;
    const detail::UnreadableObjects unparsed = detail::findUnreadableObjects(ctx, doc, detail::ObjectCheck::text);
    lost.insert(unparsed.objects.begin(), unparsed.objects.end());
    if (const int back = mending.recovery.putBackObjects(ctx, doc, lost); back > 0)
        davuLog("[PDF]", "%d object(s) read again from the file", back);
    if (!unparsed.objects.isEmpty())
        detail::takeUnreadableObjectsAsEmpty(ctx, doc, detail::ObjectCheck::text);
    // The places the copy holds no page for take the pages the file read
    // again holds there; every page the document shows keeps its place.
    detail::CopyPlaces places = detail::placesOfPages(ctx, doc, expected.counted());
    if (places.read && !places.settled) {
        std::vector<int> missing;
        for (size_t i = 0; i < places.shown.size(); ++i) {
            if (!places.holdsPage(i))
                missing.push_back(int(i));
        }
        const std::vector<int> from = mending.recovery.pagesFor(missing, places.shown);
        int recovered = 0;
        for (size_t k = 0; k < missing.size(); ++k) {
            if ((places.shown[size_t(missing[k])] = mending.recovery.copyPage(ctx, doc, from[k])))
                ++recovered;
        }
        if (recovered > 0)
            davuLog("[PDF]", "%d unreadable page(s) read again from the file", recovered);
    }
    const std::optional<QList<int>> emptied = detail::rebuildFromPlaces(ctx, doc, places);
    mending.recovery.doneWith(doc);
    if (!emptied) {
        caught = caughtMessage(QStringLiteral("the document's page tree cannot be mended"));
        return -1;
    }
    if (!emptied->isEmpty())
        davuLog("[PDF]", "%d page(s) nothing can be read of written as empty pages", int(emptied->size()));
    mending.emptied = *emptied;
    detail::settleStreams(ctx, doc);
    if (!form.packed)
        detail::keepHexStreamsWhole(ctx, doc);
    int written = -1;
    caught = mu::guarded(ctx, [&] { written = pdf_count_pages(ctx, doc); });
    return written;
}

} // namespace davu::detail
