/*
 * Lays out a radio dot beside a title and a wrapping description, and colours them by selection
 * and hover. Selecting a card only stores a flag, so the owner must call refreshLook afterwards
 * for the change to show.
 */
#include "design/DSRadioCard.h"

#include "design/DSFont.h"
#include "design/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace davu {

DSRadioCard::DSRadioCard(const QString& title, const QString& description, Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent),
      m_radio(new RadioDotView),
      m_title(new DSLabel(title)),
      m_desc(new DSLabel(description))
{
    m_title->setFont(DSFont::system(13, QFont::DemiBold));
    m_title->setLineBreak(DSLabel::LineBreak::truncateTail);
    m_desc->setFont(DSFont::system(12));
    m_desc->setTextColor(DSPalette::textSecondary());
    m_desc->setLineBreak(DSLabel::LineBreak::wrap);
    // The title is cut at the tail when the card is narrow; the tooltip still gives it in full.
    setToolTip(title);
    setAccessibleName(title);
    layer().setCornerRadius(12);
    m_radio->setFixedSize(18, 18);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(m_radio, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_title);
    column->addWidget(m_desc);
    row->addLayout(column, 1);
    // The vertical policy stays flexible because the description gets taller as the card gets
    // narrower.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    refreshLook();
    collapseHitTesting();
}

void DSRadioCard::refreshLook()
{
    // Selection takes precedence over hover, so a selected card keeps its soft accent fill under
    // the pointer.
    const DSColor fill = m_selected ? DSPalette::accentSoft() : (isHovering() ? DSPalette::hover() : DSPalette::surface());
    layer().setBackgroundColor(resolvedCGColor(this, fill));
    layer().setBorderWidth(m_selected ? 1.5 : 1.0);
    layer().setBorderColor(resolvedCGColor(this, m_selected ? DSPalette::accent() : DSPalette::border()));
    m_title->setTextColor(m_selected ? DSPalette::accent() : DSPalette::textPrimary());
    m_radio->setOn(m_selected);
    m_radio->update();
}

} // namespace davu
