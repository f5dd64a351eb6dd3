/*
 * Changes an outline tree in place by turning a path into the list of siblings that holds the item
 * and then editing that list. Paths are positions, so an insertion, removal or move can make paths
 * and item pointers obtained before it wrong.
 */
#include "pages/OutlineEditing.h"

namespace davu::OutlineEditing {

int count(const Outline& outline)
{
    int n = 0;
    for (const PdfOutlineItem& item : outline)
        n += 1 + count(item.children);
    return n;
}

// Walks down one level per index. An empty path names no item and gives null, as does an index
// outside its level.
const PdfOutlineItem* itemAt(const Outline& outline, const OutlinePath& path)
{
    const Outline* level = &outline;
    const PdfOutlineItem* item = nullptr;
    for (int index : path) {
        if (index < 0 || index >= level->size())
            return nullptr;
        item = &(*level)[index];
        level = &item->children;
    }
    return item;
}

PdfOutlineItem* itemAt(Outline& outline, const OutlinePath& path)
{
    return const_cast<PdfOutlineItem*>(itemAt(std::as_const(outline), path));
}

namespace {
// An empty path stands for the top level here, unlike in itemAt.
Outline* childrenOf(Outline& outline, const OutlinePath& parent)
{
    if (parent.isEmpty())
        return &outline;
    PdfOutlineItem* item = itemAt(outline, parent);
    return item ? &item->children : nullptr;
}
} // namespace

OutlinePath insertAfter(Outline& outline, const std::optional<OutlinePath>& selected, PdfOutlineItem item)
{
    // A selection that no longer leads to an item falls through to the append. With [1, 0]
    // selected the new item gets [1, 1].
    if (selected && !selected->isEmpty() && itemAt(outline, *selected)) {
        OutlinePath parent = selected->mid(0, selected->size() - 1);
        Outline* siblings = childrenOf(outline, parent);
        const int at = selected->last() + 1;
        siblings->insert(at, std::move(item));
        parent.append(at);
        return parent;
    }
    outline.append(std::move(item));
    return {int(outline.size()) - 1};
}

bool remove(Outline& outline, const OutlinePath& path)
{
    if (path.isEmpty() || !itemAt(outline, path))
        return false;
    Outline* siblings = childrenOf(outline, path.mid(0, path.size() - 1));
    siblings->removeAt(path.last());
    return true;
}

bool isSelfOrDescendant(const OutlinePath& ancestor, const OutlinePath& candidate)
{
    return candidate.size() >= ancestor.size() && candidate.mid(0, ancestor.size()) == ancestor;
}

bool move(Outline& outline, const OutlinePath& from, const OutlinePath& newParent, int childIndex)
{
    if (from.isEmpty() || !itemAt(outline, from) || isSelfOrDescendant(from, newParent))
        return false;
    if (!newParent.isEmpty() && !itemAt(outline, newParent))
        return false;
    const OutlinePath oldParent = from.mid(0, from.size() - 1);
    const int oldIndex = from.last();
    // Copied with its children before the removal, which destroys the original.
    PdfOutlineItem moving = *itemAt(outline, from);
    childrenOf(outline, oldParent)->removeAt(oldIndex);
    // Removing a former sibling that stood before the new parent shifts its path.
    OutlinePath parent = newParent;
    // Moving [0] under [2] takes the first item out, so the parent is now found at [1].
    if (parent.size() > oldParent.size() && parent.mid(0, oldParent.size()) == oldParent
        && parent[oldParent.size()] > oldIndex)
        --parent[oldParent.size()];
    Outline* target = childrenOf(outline, parent);
    if (childIndex < 0) {
        target->append(std::move(moving));
        return true;
    }
    int index = childIndex;
    // The index was counted with the item still in place. Moving B before D in A B C D gives 3,
    // which becomes 2 once B is out: A C B D.
    if (parent == oldParent && oldIndex < index)
        --index;
    index = std::clamp(index, 0, int(target->size()));
    target->insert(index, std::move(moving));
    return true;
}

void rename(PdfOutlineItem& item, const QString& label, int pageIndex, double pageTop)
{
    item.label = label;
    if (!item.destination || item.destination->pageIndex != pageIndex)
        item.destination = PdfDestination{pageIndex, QPointF(0, pageTop)};
}

Outline remapPages(const Outline& outline, const QHash<int, int>& oldToNew)
{
    Outline out;
    for (const PdfOutlineItem& item : outline) {
        PdfOutlineItem copy = item;
        copy.children = remapPages(item.children, oldToNew);
        if (item.destination) {
            const auto it = oldToNew.constFind(item.destination->pageIndex);
            if (it == oldToNew.constEnd()) {
                // The children were remapped above, so they can take the item's place as they are.
                // Items without a destination are kept.
                out.append(copy.children);
                continue;
            }
            copy.destination->pageIndex = *it;
        }
        out.append(std::move(copy));
    }
    return out;
}

} // namespace davu::OutlineEditing
