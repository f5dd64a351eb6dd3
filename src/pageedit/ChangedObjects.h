#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace davu {

// The objects an edit wrote as an update appended to `before`, by number:
// how an edit made on a copy of a document that keeps the document's object
// numbers goes into the document itself, and how it is taken out again.
struct ChangedObjects {
    QList<int> written; // every object the update writes
    QList<int> earlier; // those of them `before` holds too: what undoing the edit puts back

    // None when `after` is not `before` followed by an update the raw layer
    // reads, or the update writes nothing.
    static std::optional<ChangedObjects> between(const QByteArray& before, const QByteArray& after);
};

} // namespace davu
