/*
 * Arranges a picture, a title and a tick by hand inside a hover button. The constructor chooses
 * the picture and adopts the parts, resizeEvent() places them, and refreshLook() derives fill,
 * border, font and tints from the selected flag and the hover state.
 */
#include "design/OptionCardButton.h"

#include "design/DSFont.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

namespace davu {

OptionCardButton::OptionCardButton(const QString& title, const std::optional<QString>& iconID,
                                   PagePreviewView* preview, Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent),
      m_label(new DSLabel(title)),
      m_preview(preview),
      m_tick(new CheckCircleView)
{
    if (iconID) {
        m_iconView = new VexaIconView;
        m_iconView->setImage(iconImageForID(*iconID));
    }
    setToolTip(title);
    setAccessibleName(title);
    layer().setCornerRadius(12);
    // An icon comes first, then the preview, then an empty widget, so m_picture is never null and
    // resizeEvent() can place it unchecked.
    m_picture = m_iconView ? static_cast<QWidget*>(m_iconView)
                           : (m_preview ? static_cast<QWidget*>(m_preview) : new QWidget);
    m_label->setAlignment(Qt::AlignCenter);
    m_tick->setOuterRing(false);
    m_picture->setParent(this);
    m_label->setParent(this);
    m_tick->setParent(this);
    setFixedHeight(84);
    // This has to wait until the label and the tick exist, since it uses both without a check.
    refreshLook();
    collapseHitTesting();
}

QSize OptionCardButton::sizeHint() const
{
    // The title gets 8 on each side, with a floor of 72: a title 80 wide gives 96, one 40 wide
    // gives 72.
    return QSize(std::max(m_label->naturalWidth() + 16, 72), 84);
}

QSize OptionCardButton::minimumSizeHint() const
{
    return QSize(40, 84);
}

void OptionCardButton::resizeEvent(QResizeEvent* event)
{
    ChromeHoverButton::resizeEvent(event);
    // Without an icon m_iconView is null and m_picture is not, so the page size is used.
    const bool icon = m_picture == m_iconView;
    const QSize ps = icon ? QSize(32, 32) : QSize(30, 38);
    // Centred across the card: at a width of 100 the icon starts at (100 - 32) / 2 = 34.
    m_picture->setGeometry((width() - ps.width()) / 2, icon ? 14 : 11, ps.width(), ps.height());
    const int lh = m_label->sizeHint().height();
    m_label->setGeometry(4, height() - 11 - lh, width() - 8, lh);
    m_tick->setGeometry(width() - 6 - 17, 6, 17, 17);
}

// setSelectedOption() just stores the flag, so the owner has to call this afterwards for the card
// to show the change.
void OptionCardButton::refreshLook()
{
    // Selection outranks hover, so a selected card keeps its fill under the pointer.
    const DSColor fill = m_selected ? DSPalette::accentSoft() : (isHovering() ? DSPalette::hover() : DSPalette::surface());
    layer().setBackgroundColor(resolvedCGColor(this, fill));
    layer().setBorderWidth(m_selected ? 1.5 : 1.0);
    layer().setBorderColor(resolvedCGColor(this, m_selected ? DSPalette::accent() : DSPalette::border()));
    m_label->setFont(DSFont::system(12, m_selected ? QFont::DemiBold : QFont::Medium));
    m_label->setTextColor(m_selected ? DSPalette::accent() : DSPalette::textPrimary());
    if (m_iconView)
        m_iconView->setTintColor(m_selected ? DSPalette::accent() : DSPalette::textTertiary());
    if (m_preview)
        m_preview->setBorderColor(m_selected ? DSPalette::accent() : DSPalette::border());
    // The tick stays checked all the time; hiding or showing it is what marks the selection.
    m_tick->setChecked(true);
    m_tick->update();
    m_tick->setHidden(!m_selected);
}

} // namespace davu
