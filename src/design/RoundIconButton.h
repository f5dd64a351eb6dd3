#pragma once

#include "design/ChromeHoverButton.h"
#include "design/VexaIconView.h"

namespace davu {

// A circular bordered button showing one small system symbol (steppers,
// previous and next arrows).
class RoundIconButton : public ChromeHoverButton {
public:
    RoundIconButton(const QString& symbolName, const QString& labelText, Handler handler, qreal diameter, QWidget* parent = nullptr);

    void refreshLook() override;
    VexaIconView* iconView() const { return m_iconView; }

private:
    VexaIconView* m_iconView;
};

} // namespace davu
