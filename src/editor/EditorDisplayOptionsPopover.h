#pragma once
// The display options popover: direction, page theme, fit and zoom in one
// panel. It keeps its own copy of the four values so its marks follow the
// user's clicks, and reports each choice through a closure.
#include "editor/EditorDisplayTypes.h"
#include "design/SolidPopoverController.h"

#include <array>
#include <functional>
#include <vector>

class QLabel;

namespace davu {

class DSSliderCell;
class OptionCardButton;
class SelectablePillButton;

class EditorDisplayOptionsPopover : public SolidPopoverController {
    Q_OBJECT
public:
    static constexpr std::array<int, 4> zoomPresets{50, 100, 150, 200};

    EditorDisplayOptionsPopover(EditorDisplayDirection direction, EditorPageTheme theme, double zoomPercent,
                                EditorFit fit);

    std::function<void(EditorDisplayDirection)> onDirection;
    std::function<void(EditorPageTheme)> onTheme;
    std::function<void(EditorFit)> onFit;
    std::function<void(double)> onZoom;

    EditorDisplayDirection direction;
    EditorPageTheme theme;
    EditorFit fit;
    double zoomPercent;

    void buildContent(QWidget* container) override;
    void refreshSelection();
    // After a fit change the editor writes the resulting zoom back.
    void showZoomPercent(double percent);

    // The controls, for the editor's tests and for keyboard access.
    const std::vector<OptionCardButton*>& directionCards() const { return m_directionCards; }
    const std::vector<OptionCardButton*>& themeCards() const { return m_themeCards; }
    const std::vector<SelectablePillButton*>& fitPills() const { return m_fitPills; }
    const std::vector<SelectablePillButton*>& presetChips() const { return m_presetChips; }
    DSSliderCell* zoomSlider() const { return m_zoomSlider; }
    QLabel* zoomValue() const { return m_zoomValue; }

    void stepZoom(int delta);
    void selectPreset(int preset);
    void zoomSliderChanged(double value);

private:
    // The panel's sections, built top to bottom by buildContent.
    QWidget* buildDirectionSection();
    QWidget* buildThemeSection();
    QWidget* buildFitSection();
    QWidget* buildZoomSection();
    QWidget* buildZoomRow();
    std::vector<QWidget*> buildPresetChips();
    QWidget* buildZoomBadge();

    std::vector<OptionCardButton*> m_directionCards;
    std::vector<OptionCardButton*> m_themeCards;
    std::vector<SelectablePillButton*> m_fitPills;
    std::vector<SelectablePillButton*> m_presetChips;
    DSSliderCell* m_zoomSlider = nullptr;
    QLabel* m_zoomValue = nullptr;
    bool m_loaded = false;
};

} // namespace davu
