/*
 * Passes the slider's current value to the stored handler on each doubleValueChanged signal,
 * skipping an empty handler.
 */
#include "design/ClosureSlider.h"

namespace davu {

ClosureSlider::ClosureSlider(Handler handler) : m_handler(std::move(handler))
{
    connect(this, &DSSliderCell::doubleValueChanged, this, [this](double) { fire(); });
}

void ClosureSlider::fire()
{
    if (m_handler)
        m_handler(doubleValue());
}

} // namespace davu
