#pragma once

#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"
#include "design/VexaIconView.h"

#include <optional>

namespace davu {

// One entry of the editor's tool strip: a rounded tile with an icon and a
// caption under it that the owner may fold away. A chip tile shows an icon, a
// short text and a down chevron in a bordered tile instead.
class ToolTileButton : public ChromeHoverButton {
public:
    ToolTileButton(const QString& iconID, const QString& title, bool isToggle,
                   const std::optional<QString>& chipText, Handler handler, QWidget* parent = nullptr);

    void refreshLook() override;

    // The on/off state; the owner sets it (a click does not change it).
    bool state() const { return m_state; }
    void setState(bool on);
    bool showsLabel() const { return m_showsLabel; }
    void setShowsLabel(bool shows);

    QString iconID() const { return m_iconID; }
    bool isToggle() const { return m_isToggle; }
    bool isOn() const { return m_isToggle && m_state; }
    DSLayerView* tile() const { return m_tile; }
    VexaIconView* iconView() const { return m_iconView; }
    DSLabel* label() const { return m_label; }
    DSLabel* chipLabel() const { return m_chipLabel; }
    // A chip's new text; the tile grows or shrinks to show it whole.
    void setChipText(const QString& text);
    VexaIconView* chevron() const { return m_chevron; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int tileWidth() const;
    void layoutParts();

    QString m_iconID;
    bool m_isToggle;
    DSLayerView* m_tile;
    VexaIconView* m_iconView;
    DSLabel* m_label;
    DSLabel* m_chipLabel = nullptr;
    VexaIconView* m_chevron = nullptr;
    bool m_showsLabel = true;
    bool m_state = false;
};

} // namespace davu
