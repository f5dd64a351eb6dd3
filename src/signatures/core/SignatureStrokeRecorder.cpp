/*
 * Records pad strokes as points with a matching list of widths. A stroke is built in the current
 * vectors by beginStroke and continueStroke and moves to the finished lists in endStroke; undo and
 * bounds see finished strokes only. Points and widths are always added and removed together, which
 * keeps both lists the same length.
 */
#include "signatures/core/SignatureStrokeRecorder.h"

#include "model/StrokeOutline.h"
#include "signatures/core/SavedSignature.h"

#include <algorithm>
#include <cmath>

namespace davu {

double SignatureStrokeRecorder::maxWidth(double base)
{
    return std::max(3 * base, 1.5);
}

double SignatureStrokeRecorder::minWidth(double base)
{
    return std::max(base / 2, 0.8);
}

void SignatureStrokeRecorder::beginStroke(QPointF point, double time)
{
    m_currentStroke = {point};
    // Speed is unknown at the first point, so it starts midway: a base of 2.5 gives (7.5 + 1.25) /
    // 2 = 4.375.
    m_currentWidths = {(maxWidth(lineWidth) + minWidth(lineWidth)) / 2};
    m_lastSampleTime = time;
    m_lastPoint = point;
}

void SignatureStrokeRecorder::continueStroke(QPointF point, double time)
{
    if (m_currentStroke.empty()) {
        beginStroke(point, time);
        return;
    }
    m_currentStroke.push_back(point);
    // Events with the same timestamp count as one frame at 240 Hz apart.
    const double dt = std::max(time - m_lastSampleTime, 1.0 / 240.0);
    const double speed = std::hypot(point.x() - m_lastPoint.x(), point.y() - m_lastPoint.y()) / dt;
    const double target = strokeWidthForSpeed(speed, lineWidth);
    const double previous = m_currentWidths.empty() ? target : m_currentWidths.back();
    // Moves 60% of the way to the target to avoid sudden steps: from 4.375 towards 1.25 gives 2.5.
    m_currentWidths.push_back(0.6 * target + 0.4 * previous);
    m_lastSampleTime = time;
    m_lastPoint = point;
}

bool SignatureStrokeRecorder::endStroke()
{
    if (m_currentStroke.empty())
        return false;
    m_strokes.push_back(std::move(m_currentStroke));
    m_strokeWidths.push_back(std::move(m_currentWidths));
    // A moved-from vector has no guaranteed content, and emptiness is what marks that no stroke is
    // open.
    m_currentStroke.clear();
    m_currentWidths.clear();
    return true;
}

bool SignatureStrokeRecorder::undoLastStroke()
{
    if (m_strokes.empty())
        return false;
    m_strokes.pop_back();
    m_strokeWidths.pop_back();
    return true;
}

void SignatureStrokeRecorder::clear()
{
    m_strokes.clear();
    m_strokeWidths.clear();
    m_currentStroke.clear();
    m_currentWidths.clear();
}

QRectF SignatureStrokeRecorder::strokeBounds() const
{
    return SavedSignature::strokeBounds(m_strokes);
}

} // namespace davu
