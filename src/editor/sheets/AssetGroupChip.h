#pragma once
// A chip above the sticker grid: the group's cover and title; a click jumps
// to the group's section.
#include "design/ChromeHoverButton.h"

namespace davu {

class AssetGroupChip : public ChromeHoverButton {
public:
    AssetGroupChip(const QString& title, const QString& coverAsset, Handler action, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void refreshLook() override;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter) override;

private:
    QFont titleFont() const;

    QString m_title;
    QString m_cover;
    bool m_selected = false;
};

} // namespace davu
