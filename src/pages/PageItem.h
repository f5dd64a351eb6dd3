#pragma once
// One page of the page manager's working list.
#include "interchange/NativeOriginals.h"
#include "model/AnyAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <QHash>
#include <QUuid>

#include <optional>
#include <vector>

namespace davu {

struct PageItem {
    QUuid id;
    // The page it shows, never changed while the manager runs (a turn is kept
    // in `rotation`), so thumbnails can read it on a worker. For a page of
    // the document that cannot be read, the page its file holds there read
    // again, else an empty page made in the manager that stands in for it.
    PdfPage page;
    int rotation = 0; // 0, 90, 180 or 270
    std::vector<AnyAnnotation> annotations; // in the store's order
    // 1-based number in the document the manager was opened on; none for
    // pages made in the manager.
    std::optional<int> originalNumber;
    // What annotations read from the document were read from, by their id
    // (a copy's by its own): the result carries those natives along.
    QHash<QUuid, NativeOriginal> originals;
};

enum class PageFilter { all, annotated };

} // namespace davu
