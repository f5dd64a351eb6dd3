#pragma once

#include "design/ViewLayer.h"

namespace davu {

// A thin vertical line of a given height with a margin on both sides.
class ChromeDivider : public QWidget {
public:
    ChromeDivider(qreal height, qreal margin, QWidget* parent = nullptr);
    DSLayerView* line() const { return m_line; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DSLayerView* m_line;
};

} // namespace davu
