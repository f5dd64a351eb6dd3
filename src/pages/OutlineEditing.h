#pragma once
// Edits of a document outline held as a value tree. An item is addressed by
// its path: the child index at each depth, from the top level down.
#include "platform/pdf/PdfOutlineItem.h"

#include <QHash>
#include <QList>

#include <optional>

namespace davu {

using OutlinePath = QList<int>;
using Outline = QList<PdfOutlineItem>;

namespace OutlineEditing {

// Items at every depth.
int count(const Outline& outline);
const PdfOutlineItem* itemAt(const Outline& outline, const OutlinePath& path);
PdfOutlineItem* itemAt(Outline& outline, const OutlinePath& path);

// Inserts item right after `selected` among its siblings, or at the end of
// the top level when nothing is selected. Returns the new item's path.
OutlinePath insertAfter(Outline& outline, const std::optional<OutlinePath>& selected, PdfOutlineItem item);

// Removes the item with all its descendants.
bool remove(Outline& outline, const OutlinePath& path);

// Whether `candidate` is `ancestor` itself or lies below it.
bool isSelfOrDescendant(const OutlinePath& ancestor, const OutlinePath& candidate);

// Moves the item under newParent (empty path: the top level). childIndex
// counts newParent's children before the move; negative appends. Refused
// (false) for a move into the item itself or below it.
bool move(Outline& outline, const OutlinePath& from, const OutlinePath& newParent, int childIndex);

// Renames the item; its target becomes pageIndex only when that differs from
// where it led before (an item without a target gets one): a rename alone
// keeps the exact destination the file held.
void rename(PdfOutlineItem& item, const QString& label, int pageIndex, double pageTop);

// Page targets moved to new indexes after pages were rearranged: oldToNew
// maps an old page index to its new one; items whose page is gone are removed
// and their children take their place.
Outline remapPages(const Outline& outline, const QHash<int, int>& oldToNew);

} // namespace OutlineEditing
} // namespace davu
