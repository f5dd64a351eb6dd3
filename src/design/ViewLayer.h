#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>
#include <optional>

class QPainter;

namespace davu {

// The drawn backing of a view: background, corner radius, border and a small
// shadow. Setters repaint the owning view. Colours are stored resolved; theme
// hooks set them again when the appearance changes.
class ViewLayer {
public:
    explicit ViewLayer(QWidget* owner) : m_owner(owner) {}

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& c) { m_background = c; touch(); }
    qreal cornerRadius() const { return m_radius; }
    void setCornerRadius(qreal r) { m_radius = r; touch(); }
    qreal borderWidth() const { return m_borderWidth; }
    void setBorderWidth(qreal w) { m_borderWidth = w; touch(); }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& c) { m_borderColor = c; touch(); }

    // A shadow drawn just inside the view's own bounds (offset in y-down points).
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& c) { m_shadowColor = c; touch(); }
    qreal shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(qreal o) { m_shadowOpacity = o; touch(); }
    qreal shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(qreal r) { m_shadowRadius = r; touch(); }
    QPointF shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(QPointF o) { m_shadowOffset = o; touch(); }

    void paint(QPainter& painter, const QRectF& bounds) const;

private:
    void touch()
    {
        if (m_owner)
            m_owner->update();
    }

    QWidget* m_owner;
    QColor m_background = Qt::transparent;
    qreal m_radius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor = Qt::black;
    QColor m_shadowColor = Qt::black;
    qreal m_shadowOpacity = 0;
    qreal m_shadowRadius = 3;
    QPointF m_shadowOffset{0, 3};
};

// A plain view with a drawn layer.
class DSLayerView : public QWidget {
public:
    explicit DSLayerView(QWidget* parent = nullptr);
    ViewLayer& layer() { return m_layer; }
    const ViewLayer& layer() const { return m_layer; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ViewLayer m_layer{this};
};

// A plain view whose y axis grows downwards (every Qt view does).
class DSFlippedView : public DSLayerView {
public:
    explicit DSFlippedView(QWidget* parent = nullptr) : DSLayerView(parent) {}
    bool isFlipped() const { return true; }
};

// The pass-through hit test of decorative views: the view never takes a click,
// so clicks reach the view below it.
void makePassThrough(QWidget* view);

// A view's alpha (1 opaque); drawn through an opacity effect below 1.
void setViewAlpha(QWidget* view, qreal alpha);
qreal viewAlpha(const QWidget* view);

} // namespace davu
