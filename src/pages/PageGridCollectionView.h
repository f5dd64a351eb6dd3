#pragma once
// The page manager's grid of page cards: thumbnail (or, for a page that
// cannot be read, the words saying so), page number, check mark and
// annotation badge. A click toggles a card, a double click opens its
// page, and cards are reordered by dragging them within the grid (drops from
// anywhere else are refused).
#include <QAbstractListModel>
#include <QImage>
#include <QListView>

#include <functional>

namespace davu {

struct PageCard {
    int number = 0; // 1-based place in the whole list
    int annotationCount = 0;
    bool checked = false;
    QImage thumbnail;
    QSizeF shownSize; // the page as shown, turns included; empty: unknown
    bool unreadable = false; // a page that cannot be read: said on the card, no thumbnail
};

// The white page frame of a card in `cell`: the page's shape (the
// thumbnail's, else `card.shownSize`) fitted into the 132 × 172 place under
// the cell's top edge, or that whole place while the shape is unknown.
QRectF pageCardFrame(const QRect& cell, const PageCard& card);

class PageGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int cardRole = Qt::UserRole + 1;
    static constexpr const char* mimeType = "application/x-davu-page-grid";

    using QAbstractListModel::QAbstractListModel;
    std::function<int()> countProvider;
    std::function<PageCard(int row)> cardProvider;

    void reload();
    void changed(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
};

class PageGridCollectionView : public QListView {
    Q_OBJECT
public:
    explicit PageGridCollectionView(QWidget* parent = nullptr);

    std::function<void(int row)> onToggle;
    std::function<void(int row)> onDoubleClick;
    // Rows dragged and the row before which they were dropped (the row count: at the end).
    std::function<void(const QList<int>& rows, int before)> onMove;
    std::function<bool()> canDrag;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsFrom(const QDropEvent* event) const;
    QList<int> m_dragged;
    int m_pressedRow = -1;
    QPoint m_pressPos;
    int m_dropBefore = -1;
    bool m_dragging = false;
};

} // namespace davu

Q_DECLARE_METATYPE(davu::PageCard)
