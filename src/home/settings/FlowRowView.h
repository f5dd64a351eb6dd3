#pragma once
// Views in rows, left to right, wrapping to a new row when the next one does
// not fit; a view wider than the row sits alone on it.
#include <QWidget>

#include <vector>

namespace davu {

class FlowRowView : public QWidget {
public:
    FlowRowView(std::vector<QWidget*> views, qreal hSpacing, qreal vSpacing, QWidget* parent = nullptr);

    struct Layout {
        std::vector<QRectF> frames;
        qreal height = 0;
    };
    Layout computeLayout(qreal width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QWidget*> m_views;
    qreal m_hSpacing, m_vSpacing;
    qreal m_lastHeight = -1;
};

} // namespace davu
