#pragma once
// A clickable card for one tool: icon tile, title and a two-line description.
// The border turns to the accent colour under the pointer; a press runs it.
#include "design/DSCardView.h"

#include <functional>

namespace davu {

class DSLabel;

class ToolCardView : public DSCardView {
public:
    ToolCardView(const QString& iconID, const QString& title, const QString& subtitle,
                 std::function<void()> onClick, QWidget* parent = nullptr);

    std::function<void()> onClick;
    DSLabel* titleLabel() const { return m_title; }
    DSLabel* subLabel() const { return m_subLabel; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    DSLabel* m_title;
    DSLabel* m_subLabel;
};

} // namespace davu
