/*
 * Lays out an icon and a shrinking label in a rounded chip of fixed height, which configure fills,
 * or hides when there is no name.
 */
#include "inspector/InspectorToolChip.h"

#include "design/DSFont.h"
#include "design/DesignIcons.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"

#include <QHBoxLayout>

namespace davu {

InspectorToolChip::InspectorToolChip(QWidget* parent)
    : DSLayerView(parent), m_icon(new VexaIconView), m_label(new DSLabel)
{
    layer().setCornerRadius(12);
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"),
                                       [](QWidget* v) { applyLayerBackground(v, DSPalette::subtleBackground()); });
    m_icon->setFixedSize(20, 20);
    m_label->setFont(DSFont::system(12, QFont::DemiBold));
    m_label->setTextColor(DSPalette::textPrimary());
    // The chip is at most 132 wide, so a long name must be able to shrink and be cut at its end.
    m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
    m_label->setCompressible(true);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(3, 0, 9, 0);
    lay->setSpacing(4);
    lay->addWidget(m_icon, 0, Qt::AlignVCenter);
    lay->addWidget(m_label, 1, Qt::AlignVCenter);
    setFixedHeight(24);
    setMaximumWidth(132);
}

void InspectorToolChip::configure(const std::optional<QString>& iconID, const std::optional<QString>& name)
{
    m_name = name.value_or(QString());
    m_label->setText(m_name);
    // Without an id an empty image is set, so the previous icon does not linger.
    m_icon->setImage(iconID ? iconImageForID(*iconID) : IconImage());
    m_icon->update();
    setToolTip(name.value_or(QString()));
    // Presence counts, not content: an empty name still shows the chip.
    setVisible(name.has_value());
}

} // namespace davu
