/*
 * Builds the row and keeps m_selectedIndex in step with the marks on the buttons. A press on a
 * swatch and a call from code both go through select(), which sets the mark of every swatch again.
 */
#include "doctools_ui/ToolSwatchRow.h"

#include "inspector/SwatchButton.h"
#include "model/ModelHelpers.h"

#include <QPointer>

#include <algorithm>

namespace davu {

QString ToolSwatchRow::swatchHex(const QColor& color)
{
    return hexString(color).value_or(QStringLiteral("#000000"));
}

// With five colours, 9 becomes 4 and -1 becomes 0. The inner max keeps the upper bound from
// falling below 0.
ToolSwatchRow::ToolSwatchRow(const QList<QColor>& colors, int selected, QWidget* parent)
    : DSStackView(Orientation::horizontal, parent),
      m_selectedIndex(std::clamp(selected, 0, std::max(0, int(colors.size()) - 1)))
{
    setSpacing(10);
    QPointer<ToolSwatchRow> weak(this);
    for (int i = 0; i < int(colors.size()); ++i) {
        auto* swatch = new SwatchButton(swatchHex(colors[i]), [weak, i](const std::optional<QString>&) {
            if (weak)
                weak->select(i);
        });
        swatch->setFixedWidth(26);
        addArrangedSubview(swatch);
        m_swatches.push_back(swatch);
    }
    addArrangedSubview(makeSpacer());
    select(m_selectedIndex);
}

// The index is not clamped here, so callers pass one that lies within the row.
void ToolSwatchRow::select(int index)
{
    m_selectedIndex = index;
    for (int i = 0; i < int(m_swatches.size()); ++i)
        m_swatches[size_t(i)]->setSelected(i == index);
}

} // namespace davu
