#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace davu {

// The focus ring of an input control: a solid band just outside its bounds.
// Qt cannot paint outside a widget, so the ring is a sibling placed under the
// control and kept on its geometry; the control keeps its own size.
class FocusRingOverlay : public QWidget {
public:
    FocusRingOverlay(QWidget* control, qreal outset, qreal cornerRadius);

    void setRing(const QColor& color, bool shown);
    bool isShown() const { return m_shown; }
    QColor color() const { return m_color; }
    // The ring's rectangle in the control's coordinates.
    QRectF ringRect() const;
    qreal cornerRadius() const { return m_radius; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_control;
    qreal m_outset;
    qreal m_radius;
    QColor m_color;
    bool m_shown = false;
};

} // namespace davu
