/*
 * Lays out a fixed list of cards in a grid whose column count follows the width. columnsAndRows
 * picks the shape and contentHeight turns it into a height. The size queries and layoutCards both
 * rely on these two, so the height asked for matches the cards as placed. Every resize places the
 * cards again and tells the parent layout when the height has changed.
 */
#include "design/AdaptiveCardGrid.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace davu {

AdaptiveCardGrid::AdaptiveCardGrid(std::vector<QWidget*> cards, QWidget* parent)
    : QWidget(parent), m_cards(std::move(cards))
{
    for (QWidget* card : m_cards)
        card->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

AdaptiveCardGrid::Shape AdaptiveCardGrid::columnsAndRows(qreal width) const
{
    const int n = int(m_cards.size());
    int columns = 1;
    if (fixedColumns) {
        columns = std::max(1, *fixedColumns);
    } else {
        // Five cards never take four columns: 5, 3, 2, 1.
        std::vector<int> candidates;
        if (n == 5) {
            candidates = {5, 3, 2, 1};
        } else {
            for (int c = std::max(n, 1); c >= 1; --c)
                candidates.push_back(c);
        }
        for (int c : candidates) {
            // c cards need c - 1 gaps. With the default sizes 3 columns need 474 and 4 need 636,
            // so a width of 500 gives 3. If nothing fits, one column remains, however narrow.
            if (minCardWidth * c + spacing * (c - 1) <= width) {
                columns = c;
                break;
            }
        }
    }
    // Rounds up, so 7 cards in 3 columns take 3 rows.
    return {columns, n == 0 ? 0 : (n + columns - 1) / columns};
}

qreal AdaptiveCardGrid::contentHeight(qreal width) const
{
    const int rows = columnsAndRows(width).rows;
    return cardHeight * rows + spacing * std::max(rows - 1, 0);
}

QSize AdaptiveCardGrid::sizeHint() const
{
    // A width of 0 would ask for one tall column, so a very wide grid is assumed instead.
    const qreal width = this->width() > 0 ? this->width() : 10000;
    return QSize(int(minCardWidth), int(std::ceil(contentHeight(width))));
}

int AdaptiveCardGrid::heightForWidth(int width) const
{
    return int(std::ceil(contentHeight(width > 0 ? width : 10000)));
}

void AdaptiveCardGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCards();
}

void AdaptiveCardGrid::layoutCards()
{
    const qreal width = this->width();
    const Shape shape = columnsAndRows(width);
    qreal cardWidth = std::floor((width - spacing * (shape.columns - 1)) / shape.columns);
    qreal gap = spacing;
    if (!stretchCards) {
        cardWidth = minCardWidth;
        // A single column has no gaps to share the spare room, and the division would be by zero.
        if (shape.columns > 1)
            gap = std::max(spacing, std::floor((width - cardWidth * shape.columns) / (shape.columns - 1)));
    }
    for (size_t i = 0; i < m_cards.size(); ++i) {
        const int row = int(i) / shape.columns;
        const int column = int(i) % shape.columns;
        m_cards[i]->setGeometry(QRectF(column * (cardWidth + gap), row * (cardHeight + spacing), cardWidth,
                                       cardHeight)
                                    .toRect());
    }
    const qreal height = contentHeight(width);
    // Reports only a changed height, so that a resize does not set off another layout round each
    // time. m_lastHeight starts at -1, so the first layout always reports.
    if (height != m_lastHeight) {
        m_lastHeight = height;
        updateGeometry();
    }
}

} // namespace davu
