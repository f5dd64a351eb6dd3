#pragma once

#include "signatures/core/SignatureStrokeRecorder.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace davu {

// The drawing pad of the signature sheet: records mouse strokes with a
// speed-following pen width, draws the dashed signing line with its cross
// and fills the strokes as variable-width outlines. It paints no background;
// the sheet puts it on white paper.
class SignatureCanvasNSView : public QWidget {
public:
    explicit SignatureCanvasNSView(QWidget* parent = nullptr);

    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor& color);
    double lineWidth() const { return m_recorder.lineWidth; }
    void setLineWidth(double width) { m_recorder.lineWidth = width; }
    // Called after a stroke ends, after an undo and after a clear.
    std::function<void()> onChange;

    const std::vector<std::vector<QPointF>>& strokes() const { return m_recorder.strokes(); }
    const std::vector<std::vector<double>>& strokeWidths() const { return m_recorder.strokeWidths(); }
    bool hasStrokes() const { return m_recorder.hasStrokes(); }
    QRectF strokeBounds() const { return m_recorder.strokeBounds(); }

    // Input, positions in view coordinates and times in seconds.
    void beginStroke(QPointF point, double time);
    void continueStroke(QPointF point, double time);
    void endStroke();
    void undoLastStroke();
    void clear();

    // The pad's drawing, into any painter, for a pad of the given size.
    void draw(QPainter& painter, const QSizeF& size) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SignatureStrokeRecorder m_recorder;
    QColor m_strokeColor = QColor::fromRgbF(0.122f, 0.153f, 0.2f);
};

} // namespace davu
