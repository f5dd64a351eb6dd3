#pragma once

#include "design/DSSliderCell.h"

#include <functional>

namespace davu {

// A slider that reports its value to a stored callback. Continuous sliders
// report every movement; others only where the drag ends.
class ClosureSlider : public DSSliderCell {
public:
    using Handler = std::function<void(double)>;
    explicit ClosureSlider(Handler handler);

    void setContinuous(bool continuous) { setTracking(continuous); }
    bool isContinuous() const { return hasTracking(); }
    // The action: calls the handler with the current value.
    void fire();

private:
    Handler m_handler;
};

} // namespace davu
