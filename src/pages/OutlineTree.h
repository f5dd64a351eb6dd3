#pragma once
// The outline's tree view. It moves nothing itself: a drop of one of its own
// rows is reported through onMove and the owner rebuilds the tree; drops
// from anywhere else are refused.
#include "pages/OutlineEditing.h"

#include <QTreeWidget>

#include <functional>
#include <optional>

namespace davu {

class OutlineTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit OutlineTree(QWidget* parent = nullptr);

    std::function<bool(const OutlinePath& from, const OutlinePath& parent, int index)> onMove;

    static OutlinePath pathOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* itemAtPath(const OutlinePath& path) const;

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsFrom(const QDropEvent* event) const;
    std::optional<OutlinePath> m_dragged;
};

} // namespace davu
