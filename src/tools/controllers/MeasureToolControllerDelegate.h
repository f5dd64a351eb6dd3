#pragma once

namespace davu {

struct MeasureAnnotation;

// How the measurement tool tells the editor what changed. The editor adopts
// it and clears the tool's delegate before it goes away.
class MeasureToolControllerDelegate {
public:
    virtual ~MeasureToolControllerDelegate() = default;
    // The draft or the active measurement changed: refresh the heads-up display.
    virtual void refreshMeasureHUD() = 0;
    // A measurement was stored.
    virtual void warnIfSelfIntersecting(const MeasureAnnotation& measurement) = 0;
    // A calibration line of this length (page points) was drawn.
    virtual void calibrationLineDrawn(double lengthInPoints) = 0;
};

} // namespace davu
