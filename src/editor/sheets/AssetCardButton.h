#pragma once
// One card of the stamp and sticker picker: the asset's picture, and for
// stamps its title below; a click anywhere on it picks the asset.
#include "design/ChromeHoverButton.h"

namespace davu {

class AssetCardButton : public ChromeHoverButton {
public:
    AssetCardButton(const QString& asset, const QString& title, bool showsTitle, Handler action,
                    QWidget* parent = nullptr);

    QString asset() const { return m_asset; }
    void refreshLook() override;

protected:
    void paintContent(QPainter& painter) override;

private:
    QString m_asset;
    QString m_title;
    bool m_showsTitle;
};

} // namespace davu
