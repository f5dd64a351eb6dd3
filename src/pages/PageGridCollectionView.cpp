/*
 * Shows pages as a grid of cards and reports clicks and reordering to its owner through callbacks.
 * PageGridModel stores no cards: it asks its providers for the count and for each card whenever
 * the view needs them, and PageThumbnailItem paints what it gets. The view follows a press through
 * move and release itself, to tell a click, which toggles, from a drag, which ends in onMove. It
 * changes no order of its own, so the owner has to update its data and then call reload or
 * changed.
 */
#include "pages/PageGridCollectionView.h"

#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace davu {

// The model keeps no copy of the list, so a reset is all it takes for views to ask the providers
// again. Needed whenever the number or order of pages changes; changed() is enough for a single
// card.
void PageGridModel::reload()
{
    beginResetModel();
    endResetModel();
}

// Rows outside the list are ignored, so a late update for a page that has since gone does no harm.
// No roles are named, which tells views that all of them may have changed.
void PageGridModel::changed(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row), index(row));
}

// The list is flat, so a valid parent has no children. Without a countProvider the grid is empty.
int PageGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !countProvider ? 0 : countProvider();
}

// Calls cardProvider afresh on every request, so the provider should be quick. The text roles give
// the page number, which is also what assistive tools read out.
QVariant PageGridModel::data(const QModelIndex& index, int role) const
{
    if (!cardProvider || index.row() < 0 || index.row() >= rowCount())
        return {};
    if (role == cardRole)
        return QVariant::fromValue(cardProvider(index.row()));
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return QString::number(cardProvider(index.row()).number);
    return {};
}

// Cards can be dragged but are not drop targets themselves; only the invalid index, the space
// outside the cards, carries the drop flag.
Qt::ItemFlags PageGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
}

QStringList PageGridModel::mimeTypes() const
{
    return {QString::fromLatin1(mimeType)};
}

// Writes the row numbers as comma-separated text, such as "3,4". The caller takes ownership of the
// returned object, as Qt's model contract has it.
QMimeData* PageGridModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    QStringList rows;
    for (const QModelIndex& i : indexes)
        rows << QString::number(i.row());
    data->setData(QString::fromLatin1(mimeType), rows.join(QLatin1Char(',')).toLatin1());
    return data;
}

// A 200 × 100 thumbnail is scaled to 132 × 66 and centred: in a cell whose top is 0 the place runs
// from 10 to 182, so the frame starts at 63. Each side is kept at 1 or more, so a very narrow page
// still has a visible frame.
QRectF pageCardFrame(const QRect& cell, const PageCard& card)
{
    const QRectF place(cell.center().x() - 66, cell.top() + 10, 132, 172);
    QSizeF shape = card.thumbnail.isNull() ? card.shownSize : card.thumbnail.deviceIndependentSize();
    if (shape.width() <= 0 || shape.height() <= 0)
        return place;
    shape.scale(place.size(), Qt::KeepAspectRatio);
    // Whole points, so the frame's edges stay crisp.
    const double width = std::max(1.0, std::round(shape.width()));
    const double height = std::max(1.0, std::round(shape.height()));
    return QRectF(std::round(place.center().x() - width / 2), std::round(place.center().y() - height / 2), width,
                  height);
}

namespace {
// Paints one card from back to front: hover background, checked ring, shadow, page, check mark,
// annotation badge, number. The PageCard is fetched once per paint, so all the layers agree with
// each other.
class PageThumbnailItem : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Must stay in step with the grid size set in the view's constructor, which adds the gaps to
    // these same numbers.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(152, 222); }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const PageCard card = index.data(PageGridModel::cardRole).value<PageCard>();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect cell = option.rect;
        const QColor accent = DSPalette::accent().current();
        if (option.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(DSPalette::hover().current());
            p->drawRoundedRect(cell.adjusted(2, 2, -2, -2), 12, 12);
        }
        // The fixed place, not the fitted frame: the number under the card is positioned from it,
        // so numbers line up along a row whatever the pages' shapes.
        const QRect place(cell.center().x() - 66, cell.top() + 10, 132, 172);
        // The frame follows the page's shape, so a turned page is not drawn in a portrait frame.
        const QRectF host = pageCardFrame(cell, card);
        if (card.checked) {
            p->setPen(QPen(accent, 3));
            p->setBrush(Qt::NoBrush);
            // With a 3-wide pen centred 2.5 outside the frame, the ring covers 1 to 4 outside it
            // and leaves a thin gap around the page.
            p->drawRoundedRect(QRectF(host).adjusted(-2.5, -2.5, 2.5, 2.5), 9, 9);
        }
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0, 0, 0, 30));
        p->drawRoundedRect(host.translated(0, 3), 6, 6);
        QPainterPath clip;
        clip.addRoundedRect(host, 6, 6);
        // Filled before the thumbnail is considered, so a card whose thumbnail has not arrived
        // shows a white page.
        p->fillPath(clip, Qt::white);
        if (card.unreadable) {
            // Said on the card, so the page is not taken for a blank one.
            p->setFont(DSFont::system(11));
            p->setPen(DSPalette::textSecondary().current());
            // The inset of 36 at the top keeps the words below the check circle, which ends 31
            // under the frame's top.
            p->drawText(host.adjusted(10, 36, -10, -10), Qt::AlignCenter | Qt::TextWordWrap,
                        Strings::readerPageUnreadable());
        } else if (!card.thumbnail.isNull()) {
            // The clip rounds the thumbnail's corners. It is undone straight away because the page
            // number is drawn outside the frame and would be cut off.
            p->save();
            p->setClipPath(clip);
            p->drawImage(host, card.thumbnail);
            p->restore();
        }
        // Check mark in the top-left corner.
        const QRectF check(host.left() + 7, host.top() + 7, 24, 24);
        // Unchecked, a nearly white ring around a translucent dark fill stands out on both light
        // and dark pages.
        p->setPen(QPen(card.checked ? accent : QColor(255, 255, 255, 230), 2));
        p->setBrush(card.checked ? accent : QColor(0, 0, 0, 40));
        p->drawEllipse(check.adjusted(1, 1, -1, -1));
        if (card.checked) {
            QPainterPath tick;
            // The tick runs from the left down to its low point, then up to the right. For a frame
            // at the origin the points are (14, 19), (17.5, 22.5) and (24.5, 15.5).
            tick.moveTo(check.left() + 7, check.center().y());
            tick.lineTo(check.left() + 10.5, check.center().y() + 3.5);
            tick.lineTo(check.right() - 6.5, check.top() + 8.5);
            p->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->setBrush(Qt::NoBrush);
            p->drawPath(tick);
        }
        if (card.annotationCount > 0) {
            const QFont font = DSFont::system(11, QFont::Bold);
            p->setFont(font);
            const QString count = QString::number(card.annotationCount);
            // The 27 covers the 19 kept on the left for the small square and the 7 on the right,
            // with 1 to spare. The badge hangs from the frame's right edge, so longer counts grow
            // to the left.
            const int w = QFontMetrics(font).horizontalAdvance(count) + 27;
            const QRectF badge(host.right() - 7 - w, host.top() + 7, w, 20);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor::fromRgbF(0.996f, 0.953f, 0.78f));
            p->drawRoundedRect(badge, 10, 10);
            p->setBrush(QColor::fromRgbF(0.573f, 0.251f, 0.055f));
            p->drawRoundedRect(QRectF(badge.left() + 5, badge.top() + 5, 10, 10), 2, 2);
            p->setPen(QColor::fromRgbF(0.573f, 0.251f, 0.055f));
            p->drawText(badge.adjusted(19, 0, -7, 0), Qt::AlignCenter, count);
        }
        p->setFont(DSFont::system(12, QFont::DemiBold));
        p->setPen(card.checked ? accent : DSPalette::textSecondary().current());
        p->drawText(QRect(cell.left(), place.bottom() + 8, cell.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                    QString::number(card.number));
        p->restore();
    }
};
} // namespace

PageGridCollectionView::PageGridCollectionView(QWidget* parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    // The card's 152 × 222 plus gaps of 12 across and 14 down; the drop bar in paintEvent is drawn
    // inside the 12.
    setGridSize(QSize(152 + 12, 222 + 14));
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Reordering is the grid's own gesture (see mouseMoveEvent); no system
    // drag leaves or enters it.
    setDragEnabled(false);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setItemDelegate(new PageThumbnailItem(this));
    setViewportMargins(24 - 6, 20, 24 - 6, 0);
}

// The base class is not called, so a press neither selects a card nor starts Qt's own drag
// handling. A press with another button, or beside the cards, leaves m_pressedRow at -1, and then
// neither a drag nor a toggle can follow.
void PageGridCollectionView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressedRow = index.isValid() && event->button() == Qt::LeftButton ? index.row() : -1;
    m_pressPos = event->position().toPoint();
    m_dragging = false;
    m_dropBefore = -1;
}

void PageGridCollectionView::mouseMoveEvent(QMouseEvent* event)
{
    // Without a left press on a card this is plain hovering, which the base class handles.
    if (m_pressedRow < 0 || !(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // Movement shorter than the system's drag distance still counts as a click. A missing canDrag
    // means dragging is allowed.
    if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()
        && (!canDrag || canDrag())) {
        // Reordering is tracked here rather than through a system drag, so
        // nothing from outside the grid can ever be dropped into it.
        m_dragging = true;
        m_dragged = {m_pressedRow};
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    if (m_dragging) {
        const QModelIndex target = indexAt(pos);
        // Off the cards the target is the row count, meaning the end. The repaint moves the bar
        // drawn by paintEvent.
        m_dropBefore = target.isValid() ? target.row() : model()->rowCount();
        viewport()->update();
    }
}

// Ends the gesture either as a drop or as a click. With five cards, dragging row 1 onto row 3
// reports onMove([1], 3), and releasing it off the cards reports onMove([1], 5). A click toggles
// only when it is released on the card where it was pressed.
void PageGridCollectionView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (m_dragging) {
        // Copied, and the drag state cleared, before onMove is called, so an owner that rebuilds
        // the grid there finds no drag in progress.
        const QList<int> rows = m_dragged;
        const int before = index.isValid() ? index.row() : model()->rowCount();
        m_dragged.clear();
        m_dragging = false;
        m_dropBefore = -1;
        viewport()->unsetCursor();
        viewport()->update();
        // canDrag is asked again because its answer may have changed since the drag began; if so,
        // the move is dropped.
        if (onMove && (!canDrag || canDrag()))
            onMove(rows, before);
    } else if (event->button() == Qt::LeftButton && index.isValid() && index.row() == m_pressedRow && onToggle) {
        onToggle(index.row());
    }
    m_pressedRow = -1;
}

// Qt sends press, release, double click, release. The first release has already toggled the card
// by the time this runs.
void PageGridCollectionView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The second press must not toggle again once released.
    m_pressedRow = -1;
    if (index.isValid() && onDoubleClick)
        onDoubleClick(index.row());
}

void PageGridCollectionView::paintEvent(QPaintEvent* event)
{
    // The cards are painted first, so the bar lies on top of them.
    QListView::paintEvent(event);
    if (!m_dragging || m_dropBefore < 0)
        return;
    // A bar in the gap where the dragged page will land.
    const int rows = model()->rowCount();
    // For a drop at the end there is no card to stand before, so the last card's rectangle is
    // shifted one grid cell to the right.
    QRect at = m_dropBefore < rows ? visualRect(model()->index(m_dropBefore, 0))
                                   : visualRect(model()->index(rows - 1, 0)).translated(gridSize().width(), 0);
    QPainter p(viewport());
    p.setPen(Qt::NoPen);
    p.setBrush(DSPalette::accent().current());
    // The bar takes up 6 to 2 left of the card and is as tall as the page place, 172 from 10 below
    // the top.
    p.drawRoundedRect(QRectF(at.left() - 6, at.top() + 10, 4, 172), 2, 2);
}

void PageGridCollectionView::startDrag(Qt::DropActions actions)
{
    if (canDrag && !canDrag())
        return;
    m_dragging = true;
    m_dragged.clear();
    // The dragged rows are gathered before the base call, since acceptsFrom turns down every event
    // while the list is empty. With nothing selected, the pressed card is taken.
    for (const QModelIndex& i : selectedIndexes())
        m_dragged << i.row();
    if (m_dragged.isEmpty() && m_pressedRow >= 0)
        m_dragged << m_pressedRow;
    QListView::startDrag(actions);
    // However the drag ended, nothing is on the move any more.
    m_dragged.clear();
}

// Besides the source, this checks that rows are on the move and that canDrag still agrees, so
// permission withdrawn during a drag stops the drop.
bool PageGridCollectionView::acceptsFrom(const QDropEvent* event) const
{
    return event->source() == this && !m_dragged.isEmpty() && (!canDrag || canDrag());
}

void PageGridCollectionView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsFrom(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PageGridCollectionView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsFrom(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Reports the same values as a release in mouseReleaseEvent: the rows, and the row they go before,
// or the row count when dropped off the cards. The list is copied and cleared before the owner is
// called.
void PageGridCollectionView::dropEvent(QDropEvent* event)
{
    if (!acceptsFrom(event)) {
        event->ignore();
        return;
    }
    const QModelIndex target = indexAt(event->position().toPoint());
    const int before = target.isValid() ? target.row() : model()->rowCount();
    const QList<int> rows = m_dragged;
    m_dragged.clear();
    // The owner rebuilds the grid; Qt must not move rows itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (onMove)
        onMove(rows, before);
}

} // namespace davu
