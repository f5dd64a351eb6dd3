#pragma once
// A link: accent text with a small outward arrow; darker under the pointer.
#include "design/ChromeHoverButton.h"

namespace davu {

class DSLabel;
class VexaIconView;

class DSLinkButton : public ChromeHoverButton {
public:
    DSLinkButton(const QString& title, Handler handler, QWidget* parent = nullptr);
    void refreshLook() override;
    QString titleText() const { return m_titleText; }
    DSLabel* label() const { return m_label; }

private:
    DSLabel* m_label;
    VexaIconView* m_arrow;
    QString m_titleText;
};

} // namespace davu
