#pragma once

#include <QPointF>
#include <QRectF>

#include <array>
#include <vector>

namespace davu {

// Base pen widths of the thin, medium and bold weights, in points.
inline constexpr std::array<double, 3> signaturePenWidths = {1.7, 2.5, 3.6};

// The strokes of the signature pad: points in the pad's top-down coordinates
// with one full ink width per point. The width follows the pointer's speed
// like a pen (slow is thick, fast is thin) and eases towards each new target.
class SignatureStrokeRecorder {
public:
    // Base pen width; one of signaturePenWidths in the sheet.
    double lineWidth = 2.5;

    const std::vector<std::vector<QPointF>>& strokes() const { return m_strokes; }
    const std::vector<std::vector<double>>& strokeWidths() const { return m_strokeWidths; }
    const std::vector<QPointF>& currentStroke() const { return m_currentStroke; }
    const std::vector<double>& currentWidths() const { return m_currentWidths; }
    bool hasStrokes() const { return !m_strokes.empty(); }

    // The width range of a base width: thick at rest, thin from 2200 pt/s.
    static double maxWidth(double base);
    static double minWidth(double base);

    // Times are in seconds.
    void beginStroke(QPointF point, double time);
    void continueStroke(QPointF point, double time);
    // Returns true when an open stroke was finished.
    bool endStroke();
    // Returns true when a stroke was removed.
    bool undoLastStroke();
    void clear();
    // Box of every point of the finished strokes; zero without points.
    QRectF strokeBounds() const;

private:
    std::vector<std::vector<QPointF>> m_strokes;
    std::vector<std::vector<double>> m_strokeWidths;
    std::vector<QPointF> m_currentStroke;
    std::vector<double> m_currentWidths;
    double m_lastSampleTime = 0;
    QPointF m_lastPoint;
};

} // namespace davu
