/*
 * Stacks a drawn glyph over a one-line caption in a clickable card and shows two states, selected
 * and hovered, through fill, border and caption. The constructor creates the children and styles
 * them once; resizeEvent then places them by hand. Setting the selected flag stores it and
 * repaints nothing, so the caller must run refreshLook afterwards.
 */
#include "charts/ChartKindCard.h"

#include "design/DSFont.h"
#include "design/Theme.h"
#include "charts/ChartTexts.h"

namespace davu {

ChartKindCard::ChartKindCard(ChartKind kind, Handler onClick)
    : ChromeHoverButton(QString(), std::move(onClick)), m_glyph(new ChartKindGlyph(kind)),
      m_label(new DSLabel(chartKindDisplayName(kind)))
{
    m_label->setFont(DSFont::system(12, QFont::Medium));
    m_label->setTextColor(DSPalette::textPrimary());
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
    m_glyph->setParent(this);
    m_label->setParent(this);
    setToolTip(m_label->text());
    setAccessibleName(m_label->text());
    layer().setCornerRadius(12);
    refreshLook();
    collapseHitTesting();
}

void ChartKindCard::resizeEvent(QResizeEvent* event)
{
    ChromeHoverButton::resizeEvent(event);
    m_glyph->setGeometry((width() - 78) / 2, 8, 78, 46);
    const int lh = m_label->sizeHint().height();
    // The caption starts at 60: 8 of top margin, 46 of glyph and 6 of gap.
    m_label->setGeometry(4, 8 + 46 + 6, width() - 8, lh);
}

void ChartKindCard::refreshLook()
{
    // Selection outranks hover, so a selected card keeps its accent fill under the pointer.
    const DSColor fill = m_selected ? DSPalette::accentSoft() : (isHovering() ? DSPalette::hover() : DSPalette::surface());
    layer().setBackgroundColor(resolvedCGColor(this, fill));
    layer().setBorderWidth(m_selected ? 1.5 : 1.0);
    layer().setBorderColor(resolvedCGColor(this, m_selected ? DSPalette::accent() : DSPalette::border()));
    m_label->setFont(DSFont::system(12, m_selected ? QFont::DemiBold : QFont::Medium));
    m_label->setTextColor(m_selected ? DSPalette::accent() : DSPalette::textPrimary());
    update();
}

} // namespace davu
