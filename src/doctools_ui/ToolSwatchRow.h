#pragma once
// A row of colour swatches of which exactly one is selected; the option
// sheet reads the selection when it collects its values.

#include "design/DSStackView.h"

#include <QColor>

#include <QList>
#include <vector>

namespace davu {

class SwatchButton;

class ToolSwatchRow : public DSStackView {
public:
    // `colors` holds at least one colour; `selected` is clamped into range.
    ToolSwatchRow(const QList<QColor>& colors, int selected, QWidget* parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    void select(int index);
    const std::vector<SwatchButton*>& swatches() const { return m_swatches; }

    // The hex text a swatch shows for a colour: black for one that has none.
    static QString swatchHex(const QColor& color);

private:
    int m_selectedIndex = 0;
    std::vector<SwatchButton*> m_swatches;
};

} // namespace davu
