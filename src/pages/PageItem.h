#pragma once
// One page of the page manager's working list.
#include "interchange/NativeOriginals.h"
#include "model/AnyAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <QHash>
#include <QSizeF>
#include <QUuid>

#include <optional>
#include <vector>

namespace davu {

struct PageItem {
    QUuid id;
    // The page it shows, never changed while the manager runs (a turn is kept
    // in `rotation`), so thumbnails can read it on a worker. Null for a page
    // of the document that cannot be read (unreadable()).
    PdfPage page;
    int rotation = 0; // 0, 90, 180 or 270
    std::vector<AnyAnnotation> annotations; // in the store's order
    // 1-based number in the document the manager was opened on; none for
    // pages made in the manager.
    std::optional<int> originalNumber;
    // What annotations read from the document were read from, by their id
    // (a copy's by its own): the result carries those natives along.
    QHash<QUuid, NativeOriginal> originals;
    // For a page that cannot be read: the size its placeholder shows, the
    // page beside it's, as the page view shows it.
    QSizeF unreadableSize;

    // A page of the document that cannot be read: it is shown as such and
    // stays as the file holds it wherever it goes; it can be moved or
    // deleted, not turned, duplicated or exported.
    bool unreadable() const { return page.isNull(); }
};

enum class PageFilter { all, annotated };

} // namespace davu
