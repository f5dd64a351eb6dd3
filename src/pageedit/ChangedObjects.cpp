/*
 * Finds which objects an appended update wrote by comparing cross-reference offsets with the
 * length of the earlier bytes.
 */
#include "pageedit/ChangedObjects.h"

#include "pdfraw/PDFRawFile.h"

#include <limits>

namespace davu {

std::optional<ChangedObjects> ChangedObjects::between(const QByteArray& before, const QByteArray& after)
{
    // Equal sizes mean nothing was appended.
    if (!after.startsWith(before) || after.size() == before.size())
        return std::nullopt;
    const auto updated = PDFRawFile::parse(after);
    const auto earlier = PDFRawFile::parse(before);
    if (!updated.ok() || !earlier.ok())
        return std::nullopt;
    ChangedObjects changed;
    for (const auto& [num, entry] : updated.value().xrefEntries()) {
        // With 1000 earlier bytes, an entry at 1200 is new and one at 400 is skipped. Freed
        // objects and numbers outside int are left out.
        if (entry.offset < before.size() || num <= 0 || num > std::numeric_limits<int>::max()
            || updated.value().freedObjects().count(num))
            continue;
        changed.written.append(int(num));
        if (earlier.value().xrefEntries().count(num) && !earlier.value().freedObjects().count(num))
            changed.earlier.append(int(num));
    }
    if (changed.written.isEmpty())
        return std::nullopt;
    return changed;
}

} // namespace davu
