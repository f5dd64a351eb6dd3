/*
 * Builds a save button from an icon view and a label placed by hand. sizeHint and resizeEvent
 * share the same spacing numbers, so a change in one needs the matching change in the other.
 * refreshLook colours the layer, the label and the icon from the hot flag and the hover state.
 */
#include "design/ChromeSaveButton.h"

#include "design/DSFont.h"
#include "design/DesignIcons.h"
#include "design/DesignTexts.h"
#include "design/Theme.h"

namespace davu {

ChromeSaveButton::ChromeSaveButton(Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent),
      m_iconView(new VexaIconView),
      m_label(new DSLabel(designtexts::commonSave()))
{
    m_iconView->setImage(iconImageForID(QStringLiteral("ui-download")));
    setToolTip(designtexts::commonSave() + QStringLiteral(" (Ctrl+S)"));
    setAccessibleName(designtexts::commonSave());
    layer().setCornerRadius(8);
    m_label->setFont(DSFont::system(13, QFont::DemiBold));
    m_label->setLineBreak(DSLabel::LineBreak::clip);
    m_iconView->setParent(this);
    m_label->setParent(this);
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshLook();
    collapseHitTesting();
}

QSize ChromeSaveButton::sizeHint() const
{
    // The icon-and-label group is centred; the label sits 12 right of centre.
    const int lw = m_label->naturalWidth();
    // A label 30 wide needs 2 * (15 + 13 + 12) = 80 here and 2 * (10 + 20 + 4 + 15 - 12) = 74
    // below, so the hint is 80.
    const int fromLabel = 2 * (lw / 2 + 13 + 12);
    const int fromIcon = 2 * (10 + 20 + 4 + lw / 2 - 12);
    return QSize(std::max({76, fromLabel, fromIcon}), 30);
}

void ChromeSaveButton::resizeEvent(QResizeEvent* event)
{
    ChromeHoverButton::resizeEvent(event);
    const int lw = m_label->naturalWidth();
    const int lh = m_label->sizeHint().height();
    // At width 80 that label starts at 40 + 12 - 15 = 37 and the icon at 37 - 24 = 13, leaving 13
    // free on both sides.
    const int labelX = width() / 2 + 12 - lw / 2;
    m_label->setGeometry(labelX, (height() - lh) / 2, lw, lh);
    m_iconView->setGeometry(std::max(10, labelX - 4 - 20), (height() - 20) / 2, 20, 20);
}

void ChromeSaveButton::setHot(bool hot)
{
    m_hot = hot;
    refreshLook();
}

void ChromeSaveButton::refreshLook()
{
    // Hot wins over hover, so a hot button keeps its fill under the pointer.
    const DSColor fill = m_hot ? DSPalette::accent() : (isHovering() ? DSPalette::hover() : DSPalette::fill());
    layer().setBackgroundColor(resolvedCGColor(this, fill));
    const DSColor text = m_hot ? DSColor::fixed(Qt::white) : DSPalette::textSecondary();
    m_label->setTextColor(text);
    m_iconView->setTintColor(text);
}

} // namespace davu
