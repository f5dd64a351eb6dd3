#pragma once
// A clickable card for one tool: icon tile, title and a two-line description.
// The border turns to the accent colour under the pointer; a press runs it.
#include "design/ClickableCardView.h"

#include <functional>

namespace davu {

class DSLabel;

class ToolCardView : public ClickableCardView {
public:
    ToolCardView(const QString& iconID, const QString& title, const QString& subtitle,
                 std::function<void()> onClick, QWidget* parent = nullptr);

    DSLabel* titleLabel() const { return m_title; }
    DSLabel* subLabel() const { return m_subLabel; }

private:
    DSLabel* m_title;
    DSLabel* m_subLabel;
};

} // namespace davu
