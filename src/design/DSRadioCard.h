#pragma once

#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"
#include "design/RadioDotView.h"

namespace davu {

// A clickable option card with a radio dot, a title and a wrapping
// description. The owner marks one card of a group selected.
class DSRadioCard : public ChromeHoverButton {
public:
    DSRadioCard(const QString& title, const QString& description, Handler handler, QWidget* parent = nullptr);

    void refreshLook() override;
    bool isSelectedOption() const { return m_selected; }
    void setSelectedOption(bool selected) { m_selected = selected; }

    RadioDotView* radio() const { return m_radio; }
    DSLabel* titleLabel() const { return m_title; }
    DSLabel* descLabel() const { return m_desc; }

private:
    RadioDotView* m_radio;
    DSLabel* m_title;
    DSLabel* m_desc;
    bool m_selected = false;
};

} // namespace davu
