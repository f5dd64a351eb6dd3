/*
 * Draws one clickable sidebar entry whose colours depend on two flags, isSelected and m_hovering.
 * The owner writes isSelected and must then call refreshLook, since setting the flag alone changes
 * nothing on screen. The enter and leave handlers do the same for m_hovering, and a left press
 * runs onClick.
 */
#include "home/SidebarItemView.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/LayerHelpers.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>

namespace davu {

SidebarItemView::SidebarItemView(const QString& symbol, const QString& title, std::function<void()> onClick,
                                 QWidget* parent)
    : DSLayerView(parent), onClick(std::move(onClick)), m_symbol(symbol), m_icon(new VexaIconView),
      m_label(new DSLabel(title))
{
    setFixedHeight(34);
    layer().setCornerRadius(8);
    m_icon->setImage(systemSymbolImage(symbol, 14, SystemIcons::Weight::medium, title));
    m_icon->setFixedSize(20, 20);
    m_label->setFont(DSFont::system(13, QFont::Medium));
    m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(10);
    row->addWidget(m_icon);
    row->addWidget(m_label, 1);
    // The icon and label let mouse events through, so a press on either reaches the entry's own
    // mousePressEvent.
    for (QWidget* child : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_label)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(title);
    setAttribute(Qt::WA_Hover);
    refreshLook();
}

void SidebarItemView::refreshLook()
{
    const bool selected = isSelected;
    m_icon->setTintColor(selected ? DSPalette::accent() : DSPalette::textSecondary());
    m_label->setTextColor(selected ? DSPalette::accent() : DSPalette::textPrimary());
    m_label->setFont(DSFont::system(13, selected ? QFont::DemiBold : QFont::Medium));
    // Registered afresh so the fill follows appearance changes.
    const bool hovering = m_hovering;
    // The flags are captured by value, so the function keeps painting the state it was registered
    // with; each change of state needs a new registration. Selection is tested first, so a
    // selected entry keeps its fill while hovered.
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"), [selected, hovering](QWidget* v) {
        if (selected)
            applyLayerBackground(v, DSPalette::accentSoft());
        else if (hovering)
            applyLayerBackground(v, DSPalette::hover());
        else
            applyLayerBackground(v, DSColor::fixed(Qt::transparent));
    });
}

void SidebarItemView::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    refreshLook();
}

void SidebarItemView::leaveEvent(QEvent*)
{
    m_hovering = false;
    refreshLook();
}

void SidebarItemView::mousePressEvent(QMouseEvent* event)
{
    // Acts on the press, not the release; other buttons or an empty onClick do nothing.
    if (event->button() == Qt::LeftButton && onClick) {
        event->accept();
        onClick();
    }
}

} // namespace davu
