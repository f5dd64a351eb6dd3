/*
 * Arranges an icon and a label inside a hover button and styles them by selection and hover.
 * layoutParts places both after each resize or change of compactness, while refreshLook sets
 * colours, shadow and font. setSelectedTab only stores its flag, so refreshLook has to follow
 * before the change shows.
 */
#include "design/CategoryTabButton.h"

#include "design/DSFont.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

namespace davu {

CategoryTabButton::CategoryTabButton(const QString& title, const QString& iconID,
                                     const std::optional<QString>& toolTip, Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent), m_iconView(new VexaIconView), m_label(new DSLabel(title))
{
    setToolTip(toolTip.value_or(title));
    setAccessibleName(toolTip.value_or(title));
    layer().setCornerRadius(8);
    m_iconView->setImage(iconImageForID(iconID));
    m_label->setLineBreak(DSLabel::LineBreak::clip);
    m_iconView->setParent(this);
    m_label->setParent(this);
    layer().setShadowColor(Qt::black);
    layer().setShadowOffset(QPointF(0, 0.5));
    layer().setShadowRadius(1.5);
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Virtual calls made during the base constructor do not reach this class, so the first look is
    // set here, once the label exists.
    refreshLook();
    // Has to come after the icon and label have their parent, since it works on the children
    // present.
    collapseHitTesting();
}

QSize CategoryTabButton::sizeHint() const
{
    // 48 is 9 before the icon, 22 for it, 5 between and 12 after the label. Compact, 36 is the
    // icon with 7 on both sides.
    return QSize(m_compact ? 36 : labelWidth() + 48, 30);
}

void CategoryTabButton::setCompact(bool compact)
{
    m_compact = compact;
    m_label->setHidden(compact);
    updateGeometry();
    layoutParts();
}

void CategoryTabButton::resizeEvent(QResizeEvent* event)
{
    ChromeHoverButton::resizeEvent(event);
    layoutParts();
}

void CategoryTabButton::layoutParts()
{
    const int leading = m_compact ? 7 : 9;
    m_iconView->setGeometry(leading, (height() - 22) / 2, 22, 22);
    const int lh = m_label->sizeHint().height();
    m_label->setGeometry(leading + 22 + 5, (height() - lh) / 2, std::max(0, width() - 12 - (leading + 27)), lh);
}

void CategoryTabButton::refreshLook()
{
    layer().setBackgroundColor(m_selected ? resolvedCGColor(this, DSPalette::segmentSelected())
                                          : QColor(Qt::transparent));
    layer().setShadowOpacity(m_selected ? 0.14 : 0.0);
    m_label->setFont(DSFont::system(12.5, m_selected ? QFont::DemiBold : QFont::Medium));
    m_label->setTextColor(m_selected || isHovering() ? DSPalette::textPrimary() : DSPalette::textSecondary());
    // The semibold font of a selected tab changes the label's width, and with it the size hint.
    updateGeometry();
}

} // namespace davu
