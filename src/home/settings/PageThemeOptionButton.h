/*
 * Declares a hoverable option whose owner holds the selection logic and which only displays the
 * result.
 */
#pragma once
// One page colour choice: a miniature page above its name.
#include "design/ChromeHoverButton.h"
#include "design/DSPalette.h"

namespace davu {

class DSLabel;
class PagePreviewView;

class PageThemeOptionButton : public ChromeHoverButton {
public:
    PageThemeOptionButton(const QString& title, const DSColor& pageColor, const DSColor& lineColor, Handler handler,
                          QWidget* parent = nullptr);
    void refreshLook() override;

    // A plain field that repaints nothing by itself; call refreshLook() after changing it, as
    // SettingsViewController::refreshState() does.
    bool isSelectedOption = false;
    PagePreviewView* preview() const { return m_preview; }
    DSLabel* label() const { return m_label; }

private:
    PagePreviewView* m_preview;
    DSLabel* m_label;
};

} // namespace davu
