/*
 * Draws an icon-only button: refreshLook sets the opacity and the hover fill, and paintContent
 * puts the icon above that layer. The setters store a value and request a repaint, so a new image
 * or tint is read at the next paint.
 */
#include "design/ChromeIconButton.h"

#include "design/Theme.h"

#include <QPainter>

namespace davu {

ChromeIconButton::ChromeIconButton(const QString& title, Handler handler, QWidget* parent)
    : ChromeHoverButton(title, std::move(handler), parent)
{
}

void ChromeIconButton::refreshLook()
{
    setViewAlpha(this, isEnabled() ? 1.0 : 0.35);
    // Hover counts only while enabled, so a disabled button under the pointer keeps a transparent
    // fill.
    layer().setBackgroundColor(isHovering() && isEnabled() ? resolvedCGColor(this, DSPalette::hover())
                                                           : QColor(Qt::transparent));
}

void ChromeIconButton::setImage(const IconImage& image)
{
    m_image = image;
    update();
}

void ChromeIconButton::setContentTintColor(std::optional<DSColor> tint)
{
    m_tint = std::move(tint);
    update();
}

void ChromeIconButton::paintContent(QPainter& p)
{
    if (m_image.isNull())
        return;
    // A 16 by 16 image in a 30 by 30 button lands at 7, 7.
    QRectF target(QPointF(0, 0), m_image.size());
    target.moveCenter(QRectF(rect()).center());
    if (m_image.isTemplate()) {
        const DSColor tint = m_tint.value_or(DSPalette::textPrimary());
        p.drawImage(target, m_image.toImage(target.size(), devicePixelRatioF(), tint.resolve(viewAppearance(this))));
    } else {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        m_image.draw(p, target);
        p.restore();
    }
}

} // namespace davu
