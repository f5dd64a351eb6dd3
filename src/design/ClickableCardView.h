#pragma once
// A card that acts on a press: its border turns to the accent colour under
// the pointer and a left press runs onClick (on the press, not the release).
#include "design/DSCardView.h"

#include <functional>

namespace davu {

class ClickableCardView : public DSCardView {
public:
    ClickableCardView(qreal cornerRadius, bool elevated, QWidget* parent = nullptr);

    std::function<void()> onClick;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace davu
