/*
 * Stacks an icon tile, a title and a wrapping hint in a centred column, built once with the
 * general texts; showFor later replaces only the two texts, so the layout stays as the constructor
 * left it.
 */
#include "inspector/InspectorEmptyState.h"

#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSLabel.h"
#include "design/Theme.h"
#include "strings/Strings.h"

namespace davu {

InspectorEmptyState::InspectorEmptyState(QWidget* parent)
    : DSStackView(DSStackView::Orientation::vertical, parent)
    , m_title(new DSLabel(Strings::inspectorEmptyTitle()))
    , m_hint(new DSLabel(Strings::inspectorEmpty()))
{
    setAlignment(DSStackView::Alignment::center);
    setSpacing(10);
    setEdgeInsets(QMargins(8, 60, 8, 20));
    auto* tile = new DSIconTile(QStringLiteral("ui-sliders"), DSPalette::subtleBackground(), 52);
    addArrangedSubview(tile);

    m_title->setFont(DSFont::system(14, QFont::DemiBold));
    m_title->setTextColor(DSPalette::textPrimary());
    m_title->setLineBreak(DSLabel::LineBreak::truncateTail);
    addArrangedSubview(m_title);

    m_hint->setFont(DSFont::system(12.5));
    m_hint->setTextColor(DSPalette::textSecondary());
    m_hint->setLineBreak(DSLabel::LineBreak::wrap);
    m_hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_hint->setTextInteractionFlags(Qt::NoTextInteraction);
    // The stack's edge insets take 8 on each side and these margins 16 more: 2 * 8 + 2 * 16 = 48.
    m_hint->setContentsMargins(16, 0, 16, 0); // the stack's width less 48
    addSpanningArrangedSubview(m_hint);
    // Must follow the adding of the tile: index 1 is the slot right after it, and these 4 come on
    // top of the stack's spacing of 10.
    boxLayout()->insertSpacing(1, 4); // 14 after the tile
}

void InspectorEmptyState::showFor(bool editImage)
{
    if (editImage) {
        m_title->setText(Strings::format(Strings::inspectorTitleForFormat(), Strings::toolEditImage()));
        m_hint->setText(Strings::imageEditInspectorHint());
    } else {
        m_title->setText(Strings::inspectorEmptyTitle());
        m_hint->setText(Strings::inspectorEmpty());
    }
}

} // namespace davu
