/*
 * Passes left-button mouse input to a stroke recorder and paints the recorded strokes over a
 * signing line. A stroke runs through beginStroke, any number of continueStroke calls and
 * endStroke. Owners hear through onChange of finished strokes, undos and clears, but not of the
 * points in between.
 */
#include "signatures/SignatureCanvasNSView.h"

#include "model/StrokeOutline.h"

#include <QMouseEvent>
#include <QPainter>

namespace davu {
namespace {

double eventSeconds(const QInputEvent* event)
{
    // Qt timestamps are in milliseconds, so 1500 gives 1.5. Using the event's own time keeps late
    // delivery from distorting the pen speed.
    return double(event->timestamp()) / 1000.0;
}

} // namespace

SignatureCanvasNSView::SignatureCanvasNSView(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
    setMinimumHeight(120);
}

void SignatureCanvasNSView::setStrokeColor(const QColor& color)
{
    m_strokeColor = color;
    update();
}

void SignatureCanvasNSView::beginStroke(QPointF point, double time)
{
    m_recorder.beginStroke(point, time);
}

void SignatureCanvasNSView::continueStroke(QPointF point, double time)
{
    m_recorder.continueStroke(point, time);
    update();
}

void SignatureCanvasNSView::endStroke()
{
    // When the recorder reports that no stroke was ended, there is neither a repaint nor a report.
    if (!m_recorder.endStroke())
        return;
    update();
    if (onChange)
        onChange();
}

void SignatureCanvasNSView::undoLastStroke()
{
    if (!m_recorder.undoLastStroke())
        return;
    update();
    if (onChange)
        onChange();
}

void SignatureCanvasNSView::clear()
{
    m_recorder.clear();
    update();
    // Unlike an undo, a clear reports even if the pad was already empty.
    if (onChange)
        onChange();
}

void SignatureCanvasNSView::draw(QPainter& p, const QSizeF& size) const
{
    // The painter may belong to a caller, so its state is restored at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The line lies 56 above the bottom: at a height of 200, y is 144 and the cross spans 127 to
    // 137.
    const double y = size.height() - 56;
    QPen line(QColor::fromRgbF(0.827f, 0.843f, 0.871f), 1.5);
    line.setDashPattern({5 / 1.5, 4 / 1.5}); // 5 on, 4 off, in units of the pen width
    p.setPen(line);
    p.drawLine(QPointF(24, y), QPointF(size.width() - 24, y));

    p.setPen(QPen(QColor::fromRgbF(0.604f, 0.631f, 0.675f), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(25, y - 17), QPointF(35, y - 7));
    p.drawLine(QPointF(35, y - 17), QPointF(25, y - 7));

    const auto& strokes = m_recorder.strokes();
    const auto& widths = m_recorder.strokeWidths();
    // Each stroke needs the width list at the same index, so the loop stops at the shorter of the
    // two.
    for (size_t i = 0; i < strokes.size() && i < widths.size(); ++i)
        p.fillPath(variableWidthStrokePath(strokes[i], widths[i]), m_strokeColor);
    // The stroke in progress is held apart from the finished ones and is painted separately, so it
    // shows while being drawn.
    if (!m_recorder.currentStroke().empty())
        p.fillPath(variableWidthStrokePath(m_recorder.currentStroke(), m_recorder.currentWidths()), m_strokeColor);
    p.restore();
}

void SignatureCanvasNSView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    draw(p, size());
}

void SignatureCanvasNSView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        beginStroke(event->position(), eventSeconds(event));
}

void SignatureCanvasNSView::mouseMoveEvent(QMouseEvent* event)
{
    // A move event carries no single button, so the set of held buttons is tested instead.
    if (event->buttons() & Qt::LeftButton)
        continueStroke(event->position(), eventSeconds(event));
}

void SignatureCanvasNSView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        endStroke();
}

} // namespace davu
