// The mending of a write's private copy (PdfDamagedFile.h).
#include "PdfDamagedFile.h"

#include <vector>

#include "PdfDamageMending.h"
#include "platform/pdf/PdfWriteMending.h"
#include "platform/core/Log.h"

namespace davu::detail {

int mendCopy(fz_context* ctx, pdf_document* doc, int shown, bool packed, Mending& mending, mu::Caught& caught)
{
    // Damage is mended here, in our own copy, never in the document the
    // user has open.
    detail::dropDanglingEncryption(ctx, doc);
    if (!detail::hasPageTree(ctx, doc)) {
        caught = mu::caughtMessage(QStringLiteral("the document has no page tree to write"));
        return -1;
    }
    // An object whose text does not parse is taken as the null every reader
    // takes it for. (A stream whose bytes cannot be read fails the write,
    // and the whole snapshot takes it.)
    detail::nullDanglingReferences(ctx, doc);
    const UnreadableObjects taken = detail::takeUnreadableObjectsAsEmpty(ctx, doc, detail::ObjectCheck::text);
    // What neither the copy nor the document could read comes from the file
    // read again where that reads it (a damaged object stream read on past
    // its damage, as lenient readers read it); the rest stays empty, and the
    // pages that use it are named.
    std::set<int> lost = mending.takenAsEmpty;
    lost.insert(taken.objects.begin(), taken.objects.end());
    if (!lost.empty() && mending.readAgain) {
        int fileObjects = 0;
        pdf_document* again = mending.readAgain(&fileObjects);
        for (int num : detail::carryFromReading(ctx, doc, again, fileObjects, lost))
            lost.erase(num);
        // What was carried may name objects past the copy's last.
        detail::nullDanglingReferences(ctx, doc);
    }
    // Every page the document shows keeps its place; where the copy holds
    // none, an empty page, named.
    const detail::CopyPlaces places = detail::placesOfPages(ctx, doc, shown);
    const std::optional<QList<int>> emptied = detail::rebuildFromPlaces(ctx, doc, places);
    if (!emptied) {
        caught = mu::caughtMessage(QStringLiteral("the document's page tree cannot be mended"));
        return -1;
    }
    if (!emptied->isEmpty())
        davuLog("[PDF]", "%d page(s) nothing can be read of written as empty pages", int(emptied->size()));
    mending.emptied = *emptied;
    mending.partial = detail::pagesUsing(ctx, doc, lost, *emptied);
    if (!mending.partial.isEmpty())
        davuLog("[PDF]", "%d page(s) written without an object they use that nothing could read",
                int(mending.partial.size()));
    detail::settleStreams(ctx, doc);
    if (!packed)
        detail::keepHexStreamsWhole(ctx, doc);
    int written = -1;
    caught = mu::guarded(ctx, [&] { written = pdf_count_pages(ctx, doc); });
    return written;
}

} // namespace davu::detail
