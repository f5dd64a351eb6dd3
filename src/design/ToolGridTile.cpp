/*
 * Lays out one grid tile by hand: a 44-point icon box centred at the top and a caption below it.
 * The current mark is fixed at construction, so the icon is chosen once, while refreshLook only
 * recolours the tile for hover and appearance.
 */
#include "design/ToolGridTile.h"

#include "design/DSFont.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

namespace davu {

ToolGridTile::ToolGridTile(const QString& iconID, const QString& title, bool isCurrent, Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent),
      m_iconID(iconID),
      m_current(isCurrent),
      m_box(new DSLayerView(this)),
      m_iconView(new VexaIconView),
      m_label(new DSLabel(title, this))
{
    m_iconView->setImage(toolIconImage(iconID, isCurrent));
    m_iconView->setParent(m_box);
    setToolTip(title);
    setAccessibleName(title);
    layer().setCornerRadius(12);
    m_box->layer().setCornerRadius(12);
    m_label->setFont(DSFont::system(11.5, isCurrent ? QFont::DemiBold : QFont::Medium));
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label->setLineBreak(DSLabel::LineBreak::wrap);
    m_label->setMaximumLines(2);
    setFixedHeight(88);
    refreshLook();
    collapseHitTesting();
}

void ToolGridTile::resizeEvent(QResizeEvent* event)
{
    ChromeHoverButton::resizeEvent(event);
    // Centres the box: a tile 84 wide puts it at x = 20.
    m_box->setGeometry((width() - 44) / 2, 6, 44, 44);
    m_iconView->setGeometry(2, 2, 40, 40);
    // The caption keeps 2 points free on each side; the clamp stops a tile narrower than 4 from
    // giving a negative width.
    const int lw = std::max(0, width() - 4);
    const int lh = std::min(m_label->heightForWidth(lw), m_label->maximumHeight());
    m_label->setGeometry(2, 6 + 44 + 5, lw, std::max(lh, 0));
}

void ToolGridTile::refreshLook()
{
    // The layer keeps a plain resolved colour, so this has to run again whenever hovering or the
    // appearance changes.
    layer().setBackgroundColor(isHovering() ? resolvedCGColor(this, DSPalette::hover()) : QColor(Qt::transparent));
    m_box->layer().setBackgroundColor(m_current ? QColor(Qt::transparent)
                                                : resolvedCGColor(this, DSPalette::subtleBackground()));
    m_label->setTextColor(m_current ? DSPalette::accent() : DSPalette::textSecondary());
}

} // namespace davu
