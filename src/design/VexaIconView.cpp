#include "design/VexaIconView.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"
#include "design/ViewLayer.h"

#include <QPainter>

namespace davu {

VexaIconView::VexaIconView(QWidget* parent)
    : QWidget(parent)
{
    makePassThrough(this);
    setAttribute(Qt::WA_TranslucentBackground);
    // Palette tints are resolved while painting; a change of appearance redraws.
    redrawOnAppearanceChange(this);
}

void VexaIconView::setImage(const IconImage& image)
{
    m_image = image;
    update();
}

void VexaIconView::setTintColor(std::optional<DSColor> tint)
{
    m_tint = std::move(tint);
    update();
}

QRectF VexaIconView::targetRect() const
{
    const QRectF bounds = rect();
    const QSizeF s = m_image.size();
    if (s.width() > 0 && s.height() > 0) {
        const qreal scale = std::min(bounds.width() / s.width(), bounds.height() / s.height());
        QRectF r(0, 0, s.width() * scale, s.height() * scale);
        r.moveCenter(bounds.center());
        return r;
    }
    return bounds;
}

void VexaIconView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target = targetRect();
    // A template image has no colour of its own: untinted, it takes the
    // primary text colour, so it shows in both appearances.
    if (!m_tint && !m_image.isTemplate()) {
        m_image.draw(p, target);
        return;
    }
    const QColor tint = m_tint.value_or(DSPalette::textPrimary()).resolve(viewAppearance(this));
    p.drawImage(target, m_image.toImage(target.size(), devicePixelRatioF(), tint));
}

} // namespace davu
