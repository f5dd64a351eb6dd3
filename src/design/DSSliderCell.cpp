/*
 * Maps a real-valued range onto an integer QSlider. Dragging turns the step into a value and emits
 * doubleValueChanged; setRange and setDoubleValue go the other way through syncSlider and emit
 * nothing of the kind. m_value is the exact value, and the painted fill is computed from it rather
 * than from the step.
 */
#include "design/DSSliderCell.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <cmath>

namespace davu {

DSSliderCell::DSSliderCell(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // Qualified because the class's own setRange hides this one and would set the value range
    // instead of the steps.
    QSlider::setRange(0, kSteps);
    redrawOnAppearanceChange(this);
    connect(this, &QSlider::valueChanged, this, [this](int step) {
        if (m_syncing)
            return;
        // For a range of 0 to 2, step 2500 gives 0 + 2 * 2500 / 10000 = 0.5.
        m_value = m_min + (m_max - m_min) * step / double(kSteps);
        emit doubleValueChanged(m_value);
    });
}

void DSSliderCell::setRange(double minValue, double maxValue)
{
    m_min = minValue;
    m_max = maxValue;
    syncSlider();
}

void DSSliderCell::setDoubleValue(double value)
{
    m_value = value;
    syncSlider();
}

void DSSliderCell::syncSlider()
{
    // The flag keeps the rounded step from overwriting m_value. In a range of 0 to 3, the value 1
    // becomes step 3333, which would read back as 0.9999.
    m_syncing = true;
    setValue(int(std::lround(fillFraction(m_min, m_max, m_value) * kSteps)));
    m_syncing = false;
    // Needed even when the step stays the same, since the fill follows the exact value.
    update();
}

double DSSliderCell::fillFraction(double minValue, double maxValue, double value)
{
    const double range = maxValue - minValue;
    // Written as a negation so that a NaN range also gives 0, as an empty or reversed one does.
    if (!(range > 0))
        return 0;
    return std::clamp((value - minValue) / range, 0.0, 1.0);
}

void DSSliderCell::drawBar(QPainter& p, const QRectF& r) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(r.left(), r.center().y() - 2, r.width(), 4);
    p.setBrush(resolvedCGColor(this, DSPalette::track()));
    p.drawRoundedRect(track, 2, 2);
    const double f = fillFraction(m_min, m_max, m_value);
    if (f > 0) {
        p.setBrush(resolvedCGColor(this, DSPalette::accent()));
        p.drawRoundedRect(QRectF(track.left(), track.top(), f * r.width(), 4), 2, 2);
    }
    p.restore();
}

void DSSliderCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // The track runs between the knob's centre positions at both ends.
    const qreal half = handle.width() / 2.0;
    // A knob 20 wide in a slider 220 wide gives a track from 10 with a length of 200.
    drawBar(p, QRectF(half, 0, width() - 2 * half, height()));
    opt.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
}

} // namespace davu
