#pragma once

#include "charts/ChartKindGlyph.h"
#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"

namespace davu {

// The selectable card of one chart kind in the builder's type panel: the
// kind's glyph above its name.
class ChartKindCard : public ChromeHoverButton {
public:
    ChartKindCard(ChartKind kind, Handler onClick);

    ChartKind kind() const { return m_glyph->kind(); }
    ChartKindGlyph* glyph() const { return m_glyph; }
    DSLabel* label() const { return m_label; }
    bool isSelectedCard() const { return m_selected; }
    void setSelectedCard(bool selected) { m_selected = selected; }

    void refreshLook() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ChartKindGlyph* m_glyph;
    DSLabel* m_label;
    bool m_selected = false;
};

} // namespace davu
