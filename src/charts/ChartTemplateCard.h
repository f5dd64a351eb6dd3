#pragma once

#include "charts/ChartTemplate.h"
#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"

#include <functional>

namespace davu {

class DSLayerView;
class VexaIconView;

// One card of the template gallery: a template's small rendering with its
// name and kind, or the dashed "Start blank" card. A double click runs
// onDoubleClick instead of the click action.
class ChartTemplateCard : public ChromeHoverButton {
public:
    ChartTemplateCard(const ChartTemplate& chartTemplate, Handler onClick);
    // The blank card.
    ChartTemplateCard(const QString& title, Handler onClick);

    bool isBlank() const { return m_blank; }
    DSLabel* nameLabel() const { return m_nameLabel; }
    DSLabel* kindLabel() const { return m_kindLabel; }
    VexaIconView* preview() const { return m_preview; }
    bool isSelectedCard() const { return m_selected; }
    void setSelectedCard(bool selected) { m_selected = selected; }
    std::function<void()> onDoubleClick;

    void refreshLook() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintContent(QPainter& painter) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_blank;
    DSLabel* m_nameLabel;
    DSLabel* m_kindLabel = nullptr;
    DSLayerView* m_box = nullptr;
    VexaIconView* m_preview = nullptr;
    VexaIconView* m_icon = nullptr;
    bool m_selected = false;
};

} // namespace davu
