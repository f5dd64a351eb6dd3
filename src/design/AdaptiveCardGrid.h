#pragma once
// Cards in as many equal columns as fit the width, rows top down. The cards
// are fixed at construction and placed by frame.
#include <QWidget>

#include <optional>
#include <vector>

namespace davu {

class AdaptiveCardGrid : public QWidget {
public:
    explicit AdaptiveCardGrid(std::vector<QWidget*> cards, QWidget* parent = nullptr);

    struct Shape {
        int columns = 1;
        int rows = 0;
        bool operator==(const Shape&) const = default;
    };
    Shape columnsAndRows(qreal width) const;
    // The height the cards take at a width.
    qreal contentHeight(qreal width) const;

    const std::vector<QWidget*>& cards() const { return m_cards; }
    qreal minCardWidth = 150;
    qreal cardHeight = 132;
    qreal spacing = 12;
    std::optional<int> fixedColumns; // at least 1 when set
    // Off: every card keeps minCardWidth and the columns spread over the
    // width, the spare room shared between the gaps, as a flow layout does.
    bool stretchCards = true;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCards();
    std::vector<QWidget*> m_cards;
    qreal m_lastHeight = -1;
};

} // namespace davu
