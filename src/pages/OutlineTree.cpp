/*
 * Turns drags of the tree's own rows into move requests. startDrag records where the current row
 * sits as a path of child indexes, and the enter, move and drop handlers accept an event only
 * while that path is held and the event comes from this same tree. dropEvent then translates the
 * drop indicator into a parent path and a child index and passes both to onMove.
 */
#include "pages/OutlineTree.h"

#include <QDragEnterEvent>
#include <QDropEvent>

namespace davu {

OutlineTree::OutlineTree(QWidget* parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Climbs from the item to its root, prepending the row among its siblings at each level: the
// second child of the first top-level item gives [0, 1]. Null gives an empty path; any other item
// must already belong to a tree.
OutlinePath OutlineTree::pathOf(const QTreeWidgetItem* item)
{
    OutlinePath path;
    while (item) {
        const QTreeWidgetItem* parent = item->parent();
        path.prepend(parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                            : item->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)));
        item = parent;
    }
    return path;
}

// The inverse of pathOf. An empty path gives null, as does an index that no longer exists, which
// is checked at each level before going deeper.
QTreeWidgetItem* OutlineTree::itemAtPath(const OutlinePath& path) const
{
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < path.size(); ++i) {
        item = i == 0 ? topLevelItem(path[i]) : item->child(path[i]);
        if (!item)
            return nullptr;
    }
    return item;
}

void OutlineTree::startDrag(Qt::DropActions actions)
{
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    // Recorded before the base call, which runs the whole drag: dropEvent reads it before that
    // call returns.
    m_dragged = pathOf(item);
    QTreeWidget::startDrag(actions);
    // However the drag ended, what it carried is no longer on the move.
    m_dragged.reset();
}

bool OutlineTree::acceptsFrom(const QDropEvent* event) const
{
    return m_dragged && event->source() == this;
}

void OutlineTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsFrom(event)) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
}

void OutlineTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsFrom(event)) {
        event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    // Comes after the base handler, which may have accepted the event; a row cannot be moved into
    // itself or its own subtree.
    if (target && OutlineEditing::isSelfOrDescendant(*m_dragged, pathOf(target)))
        event->ignore();
}

void OutlineTree::dropEvent(QDropEvent* event)
{
    if (!acceptsFrom(event)) {
        event->ignore();
        return;
    }
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    OutlinePath parent;
    // An empty parent with -1 means the top level with no particular place, as for a drop on empty
    // space. A drop onto a row keeps the -1 and names that row as the parent.
    int index = -1;
    if (target) {
        const OutlinePath targetPath = pathOf(target);
        switch (dropIndicatorPosition()) {
        case QAbstractItemView::OnItem:
            parent = targetPath;
            break;
        case QAbstractItemView::AboveItem:
            // The target's parent is its path without the last step. For a target at [2, 1], above
            // gives parent [2] and index 1, below gives index 2. The dragged row is still counted
            // in these indexes.
            parent = targetPath.mid(0, targetPath.size() - 1);
            index = targetPath.last();
            break;
        case QAbstractItemView::BelowItem:
            parent = targetPath.mid(0, targetPath.size() - 1);
            index = targetPath.last() + 1;
            break;
        case QAbstractItemView::OnViewport:
            break;
        }
    }
    const OutlinePath from = *m_dragged;
    m_dragged.reset();
    // The tree is rebuilt from the outline, so Qt must not move rows itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (onMove)
        onMove(from, parent, index);
}

} // namespace davu
