#pragma once
// One appearance choice: a window preview in a frame, with a choice mark and
// its name below.
#include "design/ChromeHoverButton.h"
#include "design/Theme.h"

namespace davu {

class DSLabel;
class DSLayerView;
class SelectionDotView;

class ThemeOptionButton : public ChromeHoverButton {
public:
    ThemeOptionButton(AppTheme theme, Handler handler, QWidget* parent = nullptr);
    void refreshLook() override;

    AppTheme theme() const { return m_theme; }
    bool isSelectedOption = false;
    DSLayerView* frameView() const { return m_frame; }
    SelectionDotView* tick() const { return m_tick; }
    DSLabel* label() const { return m_label; }
    static QString titleFor(AppTheme theme);

private:
    AppTheme m_theme;
    DSLayerView* m_frame;
    SelectionDotView* m_tick;
    DSLabel* m_label;
};

} // namespace davu
