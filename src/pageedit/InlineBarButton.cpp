/*
 * Puts either an icon or a letter on a 26 by 26 button and colours it from its on and hover state.
 * Each constructor creates one of the two child widgets and leaves the other pointer null, which
 * is why the shared code tests both. Both then call build, which does the common setup and ends
 * with refreshLook to give the first colours.
 */
#include "pageedit/InlineBarButton.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/VexaIconView.h"

#include <QLabel>

namespace davu {

InlineBarButton::InlineBarButton(const Symbol& symbol, const QString& toolTip, const DSColor& tint, Handler handler,
                                 QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent), m_tint(tint)
{
    m_iconView = new VexaIconView(this);
    m_iconView->setImage(systemSymbolImage(symbol.name, 12, SystemIcons::Weight::semibold));
    // 6 + 14 + 6 fills the button's 26, so the icon sits centred.
    m_iconView->setGeometry(6, 6, 14, 14);
    build(toolTip);
}

InlineBarButton::InlineBarButton(const Letter& letter, const QString& toolTip, const DSColor& tint, Handler handler,
                                 QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent), m_tint(tint)
{
    m_label = new QLabel(letter.text, this);
    QFont fallback = font();
    fallback.setPixelSize(14);
    fallback.setWeight(QFont::DemiBold);
    m_label->setFont(letter.font.value_or(fallback));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setGeometry(0, 0, 26, 26);
    // The label covers the whole button, so mouse events have to pass through it to reach the
    // button.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    build(toolTip);
}

void InlineBarButton::build(const QString& toolTip)
{
    if (m_iconView)
        m_iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFocusPolicy(Qt::NoFocus);
    layer().setCornerRadius(6);
    setFixedSize(26, 26);
    refreshLook();
}

void InlineBarButton::setOn(bool on)
{
    m_isOn = on;
    refreshLook();
}

void InlineBarButton::refreshLook()
{
    QColor background = Qt::transparent;
    // On is tested before hover, so a button that is on looks the same under the pointer.
    if (m_isOn)
        background = resolvedCGColor(this, DSPalette::accent());
    else if (isHovering())
        background = resolvedCGColor(this, DSPalette::hover());
    layer().setBackgroundColor(background);
    const DSColor mark = m_isOn ? DSColor::fixed(Qt::white) : m_tint;
    if (m_iconView) {
        m_iconView->setTintColor(mark);
        m_iconView->update();
    }
    if (m_label) {
        // The palette holds a resolved colour rather than a DSColor, so it has to be written again
        // at each refresh.
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, resolvedCGColor(this, mark));
        m_label->setPalette(palette);
    }
}

} // namespace davu
