#pragma once
// One card of the Tools page: the tool's symbol in a well tinted with its
// category's colour, and its title on the line below (set smaller when long).
// The border turns to the accent colour under the pointer; a press runs the
// tool.

#include "design/ClickableCardView.h"
#include "doctools_ui/ToolCatalogue.h"

#include <functional>

namespace davu {

class DSLabel;
class DSLayerView;
class VexaIconView;

class ToolGridItem : public ClickableCardView {
public:
    static constexpr int cardWidth = 176;
    static constexpr int cardHeight = 92;

    explicit ToolGridItem(QWidget* parent = nullptr);

    void configure(const ToolTask& task);
    // The well's colour: the tint blended 86 % toward white, fixed in both appearances.
    static QColor wellColor(const QColor& tint);


    const QString& toolID() const { return m_toolID; }
    DSLayerView* iconWrap() const { return m_iconWrap; }
    VexaIconView* iconView() const { return m_iconView; }
    DSLabel* titleField() const { return m_titleField; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTitle();
    void fitTitle();

    DSLayerView* m_iconWrap;
    VexaIconView* m_iconView;
    DSLabel* m_titleField;
    QString m_toolID;
};

} // namespace davu
