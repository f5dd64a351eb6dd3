#pragma once

#include "design/ChromeHoverButton.h"
#include "design/DSPalette.h"

#include <QFont>
#include <optional>

class QLabel;

namespace davu {

class VexaIconView;

// The small square button of the inline style bar: a symbol or a letter; as a
// toggle it shows the accent fill with a white mark while on.
class InlineBarButton : public ChromeHoverButton {
public:
    struct Symbol {
        QString name;
    };
    struct Letter {
        QString text;
        std::optional<QFont> font;
    };

    InlineBarButton(const Symbol& symbol, const QString& toolTip, const DSColor& tint, Handler handler,
                    QWidget* parent = nullptr);
    InlineBarButton(const Letter& letter, const QString& toolTip, const DSColor& tint, Handler handler,
                    QWidget* parent = nullptr);

    bool isOn() const { return m_isOn; }
    // Sets the state and refreshes the look.
    void setOn(bool on);
    void refreshLook() override;

    VexaIconView* iconView() const { return m_iconView; }
    QLabel* label() const { return m_label; }

private:
    void build(const QString& toolTip);

    bool m_isOn = false;
    VexaIconView* m_iconView = nullptr;
    QLabel* m_label = nullptr;
    DSColor m_tint;
};

} // namespace davu
