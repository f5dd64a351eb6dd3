/*
 * Builds a link button from a text label and a small arrow icon and colours both together. The
 * constructor lays out the two children and calls refreshLook(), which picks the accent or a
 * darker shade from the hover state.
 */
#include "home/settings/DSLinkButton.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/VexaIconView.h"

#include <QHBoxLayout>

namespace davu {

DSLinkButton::DSLinkButton(const QString& title, Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent), m_label(new DSLabel(title)),
      m_arrow(new VexaIconView), m_titleText(title)
{
    setToolTip(title);
    setAccessibleName(title);
    m_label->setFont(DSFont::system(12.5, QFont::Medium));
    // The image is drawn at size 9 to fill the 9 by 9 icon fixed on the next line.
    m_arrow->setImage(systemSymbolImage(QStringLiteral("arrow.up.right"), 9, SystemIcons::Weight::semibold));
    m_arrow->setFixedSize(9, 9);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addWidget(m_label);
    row->addWidget(m_arrow);
    setFixedHeight(20);
    setCursor(Qt::PointingHandCursor);
    collapseHitTesting();
    refreshLook();
}

void DSLinkButton::refreshLook()
{
    // Label and arrow get the same colour below. Both the light and the dark variant are darkened,
    // so hover shows in either appearance; a channel of 0.8 becomes 0.6, and alpha is kept.
    DSColor color = DSPalette::accent();
    if (isHovering()) {
        // The accent blended a quarter of the way to black.
        const auto darker = [](QColor c) {
            return QColor::fromRgbF(c.redF() * 0.75f, c.greenF() * 0.75f, c.blueF() * 0.75f, c.alphaF());
        };
        color = DSColor(darker(color.light()), darker(color.dark()));
    }
    m_label->setTextColor(color);
    m_arrow->setTintColor(color);
}

} // namespace davu
