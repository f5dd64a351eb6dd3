/*
 * Draws a tool strip button in one of two forms fixed at construction: a plain icon tile, or a
 * chip when chipText is given. Afterwards a non-null m_chipLabel is what tells them apart. The
 * size hints and layoutParts both use tileWidth, so the space asked for matches what is placed.
 * Children are positioned without a Qt layout, which is why changes of text, state or caption end
 * in layoutParts.
 */
#include "design/ToolTileButton.h"

#include "design/DSFont.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

namespace davu {

ToolTileButton::ToolTileButton(const QString& iconID, const QString& title, bool isToggle,
                               const std::optional<QString>& chipText, Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent),
      m_iconID(iconID),
      m_isToggle(isToggle),
      m_tile(new DSLayerView(this)),
      m_iconView(new VexaIconView),
      m_label(new DSLabel(title, this))
{
    setToolTip(title);
    setAccessibleName(title);
    m_tile->layer().setCornerRadius(10);
    m_label->setFont(DSFont::system(11, QFont::Medium));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setLineBreak(DSLabel::LineBreak::clip);
    m_iconView->setParent(m_tile);
    if (chipText) {
        // A chip's icon is set once here; a plain tile gets its image from refreshLook, which
        // swaps it with the on state.
        m_iconView->setImage(iconImageForID(iconID));
        m_chipLabel = new DSLabel(*chipText, m_tile);
        m_chipLabel->setFont(DSFont::system(12.5, QFont::DemiBold));
        m_chipLabel->setTextColor(DSPalette::textPrimary());
        m_chipLabel->setLineBreak(DSLabel::LineBreak::clip);
        m_chevron = new VexaIconView;
        m_chevron->setParent(m_tile);
        m_chevron->setImage(systemSymbolImage(QStringLiteral("chevron.down"), 9, SystemIcons::Weight::semibold));
        m_chevron->setTintColor(DSPalette::textSecondary());
        m_tile->layer().setBorderWidth(1);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(56);
    refreshLook();
    collapseHitTesting();
}

int ToolTileButton::tileWidth() const
{
    if (!m_chipLabel)
        return 38;
    // icon 4 + 26, text after 2, chevron after 4, 8 to the edge
    return 4 + 26 + 2 + m_chipLabel->naturalWidth() + 4 + 10 + 8;
}

QSize ToolTileButton::sizeHint() const
{
    int w = std::max(42, tileWidth() + 4);
    // The caption can widen the button beyond its tile: a plain tile asks for 42, but a caption 60
    // wide raises that to 68.
    if (m_showsLabel)
        w = std::max({w, m_label->naturalWidth() + 8, 54});
    return QSize(w, m_showsLabel ? 56 : 40);
}

// Leaves the caption's width out, so a tight strip can squeeze the button down to its tile and
// clip the caption.
QSize ToolTileButton::minimumSizeHint() const
{
    return QSize(std::max(42, tileWidth() + 4), m_showsLabel ? 56 : 40);
}

void ToolTileButton::setChipText(const QString& text)
{
    // A plain tile has no chip text to change, so the call does nothing there.
    if (!m_chipLabel || m_chipLabel->text() == text)
        return;
    m_chipLabel->setText(text);
    updateGeometry();
    // The parent may keep the button's size, in which case no resize event comes; the parts are
    // therefore placed here as well.
    layoutParts();
}

void ToolTileButton::setState(bool on)
{
    m_state = on;
    refreshLook();
}

void ToolTileButton::setShowsLabel(bool shows)
{
    if (shows == m_showsLabel)
        return;
    m_showsLabel = shows;
    m_label->setHidden(!shows);
    // The fixed height has to follow the caption, or the folded button would still take up 56.
    setFixedHeight(shows ? 56 : 40);
    updateGeometry();
    layoutParts();
}

void ToolTileButton::resizeEvent(QResizeEvent* event)
{
    ChromeHoverButton::resizeEvent(event);
    layoutParts();
}

void ToolTileButton::layoutParts()
{
    const int tw = tileWidth();
    m_tile->setGeometry((width() - tw) / 2, 1, tw, 38);
    if (!m_chipLabel) {
        m_iconView->setGeometry(1, 1, 36, 36);
    } else {
        m_iconView->setGeometry(4, 6, 26, 26);
        const int textW = m_chipLabel->naturalWidth();
        const int textH = m_chipLabel->sizeHint().height();
        m_chipLabel->setGeometry(4 + 26 + 2, (38 - textH) / 2, textW, textH);
        m_chevron->setGeometry(4 + 26 + 2 + textW + 4, 14 + 1, 10, 10);
    }
    // A caption wider than the button is limited to the button's width and starts at x = 0.
    const int lw = std::min(width(), m_label->naturalWidth());
    m_label->setGeometry((width() - lw) / 2, 1 + 38 + 2, lw, m_label->sizeHint().height());
}

void ToolTileButton::refreshLook()
{
    const bool on = isOn();
    if (!m_chipLabel)
        m_iconView->setImage(toolIconImage(m_iconID, on));
    else
        m_tile->layer().setBorderColor(resolvedCGColor(this, DSPalette::border()));
    // Hover is shown only while the tile is off.
    m_tile->layer().setBackgroundColor(isHovering() && !on ? resolvedCGColor(this, DSPalette::hover())
                                                           : QColor(Qt::transparent));
    m_label->setFont(DSFont::system(11, on ? QFont::DemiBold : QFont::Medium));
    m_label->setTextColor(on ? DSPalette::textPrimary() : DSPalette::textSecondary());
    // The caption is wider in demi-bold than in medium, so it must be measured and centred again
    // after the font changes.
    layoutParts();
}

} // namespace davu
