#pragma once

#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"
#include "design/VexaIconView.h"

namespace davu {

// A tile of the tools popover's grid (88 tall): an icon in a rounded box and
// a title of up to two lines, marked when its tool is the current one.
class ToolGridTile : public ChromeHoverButton {
public:
    ToolGridTile(const QString& iconID, const QString& title, bool isCurrent, Handler handler, QWidget* parent = nullptr);

    void refreshLook() override;

    QString iconID() const { return m_iconID; }
    bool isCurrent() const { return m_current; }
    DSLayerView* box() const { return m_box; }
    VexaIconView* iconView() const { return m_iconView; }
    DSLabel* label() const { return m_label; }

    QSize sizeHint() const override { return QSize(84, 88); }
    QSize minimumSizeHint() const override { return QSize(48, 88); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_iconID;
    bool m_current;
    DSLayerView* m_box;
    VexaIconView* m_iconView;
    DSLabel* m_label;
};

} // namespace davu
