/*
 * Declares a fixed-height button whose hot flag, set from outside, selects the fill and text
 * colours; its icon and label are child widgets positioned in resizeEvent.
 */
#pragma once

#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"
#include "design/VexaIconView.h"

namespace davu {

// The save button; accent-filled (hot) while the document has unsaved changes.
class ChromeSaveButton : public ChromeHoverButton {
public:
    explicit ChromeSaveButton(Handler handler, QWidget* parent = nullptr);

    void refreshLook() override;
    bool isHot() const { return m_hot; }
    void setHot(bool hot);

    VexaIconView* iconView() const { return m_iconView; }
    DSLabel* label() const { return m_label; }

    QSize sizeHint() const override;
    // The minimum equals the hint, so a layout that respects it cannot squeeze the label.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_hot = false;
    VexaIconView* m_iconView;
    DSLabel* m_label;
};

} // namespace davu
