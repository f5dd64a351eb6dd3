#pragma once

#include "design/ClosureButton.h"

#include <optional>

namespace davu {

class DSLabel;
class VexaIconView;

// A small translucent dark button laid over the crop view: an icon and an
// optional title, 28 points high.
class SigOverlayButton : public ClosureButton {
public:
    SigOverlayButton(const std::optional<QString>& title, const QString& iconID, Handler handler,
                     QWidget* parent = nullptr);

    VexaIconView* iconView() const { return m_icon; }
    DSLabel* titleLabel() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VexaIconView* m_icon;
    DSLabel* m_label = nullptr;
};

} // namespace davu
