/*
 * Paints a view's backing from the values held in ViewLayer and sets mouse pass-through and
 * opacity on widgets. Painting goes from back to front: shadow, background, then border, all
 * fitted inside the given bounds.
 */
#include "design/ViewLayer.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace davu {

void ViewLayer::paint(QPainter& p, const QRectF& bounds) const
{
    if (bounds.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QRectF body = bounds;
    if (m_shadowOpacity > 0 && m_shadowColor.alpha() > 0 && m_background.alpha() > 0) {
        // Qt cannot draw outside a widget, so the body gives up a sliver on the
        // side the shadow falls to and the shadow shows there.
        const qreal dy = std::max(0.5, std::abs(m_shadowOffset.y()));
        // With the default offset of 3 the body loses 3.5 at the bottom and 0.5 on each side.
        body = bounds.adjusted(0.5, 0, -0.5, -dy - 0.5);
        QColor shade = m_shadowColor;
        const int steps = 3;
        // Three overlapping shapes, largest first, imitate a blur: radius 3 grows them by 1.5, 1
        // and 0.5. Each has a third of the opacity, so the shade deepens towards the body.
        for (int i = steps; i >= 1; --i) {
            const qreal grow = m_shadowRadius * i / steps * 0.5;
            shade.setAlphaF(float(m_shadowColor.alphaF() * m_shadowOpacity / steps));
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            const QRectF r = body.translated(0, dy).adjusted(-grow, -grow, grow, grow) & bounds;
            p.drawRoundedRect(r, m_radius + grow, m_radius + grow);
        }
    }
    if (m_background.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_background);
        p.drawRoundedRect(body, m_radius, m_radius);
    }
    if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
        // A stroke is centred on its path, so moving the path in by half the width keeps the
        // border inside the body. The radius shrinks equally: 10 with a border of 1 becomes 9.5.
        const qreal h = m_borderWidth / 2;
        QPen pen(m_borderColor, m_borderWidth);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const qreal r = std::max<qreal>(0, m_radius - h);
        p.drawRoundedRect(body.adjusted(h, h, -h, -h), r, r);
    }
    p.restore();
}

DSLayerView::DSLayerView(QWidget* parent) : QWidget(parent) {}

void DSLayerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_layer.paint(p, rect());
}

void makePassThrough(QWidget* view)
{
    if (view)
        view->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void setViewAlpha(QWidget* view, qreal alpha)
{
    if (!view)
        return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (alpha >= 1.0) {
        // Qt deletes the installed effect when it is replaced by null, so an opaque view is drawn
        // directly again.
        if (effect)
            view->setGraphicsEffect(nullptr);
        view->setProperty("davuAlpha", 1.0);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
    // The property lets viewAlpha read the value back whether or not an effect exists.
    view->setProperty("davuAlpha", alpha);
}

qreal viewAlpha(const QWidget* view)
{
    const QVariant v = view ? view->property("davuAlpha") : QVariant();
    return v.isValid() ? v.toDouble() : 1.0;
}

} // namespace davu
