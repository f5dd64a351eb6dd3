#pragma once

#include <QSlider>

namespace davu {

// A horizontal slider with a thin track of its own, filled with the accent
// colour up to the value; the knob is the style's. Values are real numbers.
class DSSliderCell : public QSlider {
    Q_OBJECT
public:
    explicit DSSliderCell(QWidget* parent = nullptr);

    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    double doubleValue() const { return m_value; }
    void setRange(double minValue, double maxValue);
    void setDoubleValue(double value);

    // The part of the track that is filled: 0 for an empty range, else the
    // value's place in the range, limited to 0 ... 1.
    static double fillFraction(double minValue, double maxValue, double value);
    // Draws the track into the bar rectangle.
    void drawBar(QPainter& painter, const QRectF& bar) const;

signals:
    void doubleValueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kSteps = 10000;
    void syncSlider();

    double m_min = 0, m_max = 1, m_value = 0;
    bool m_syncing = false;
};

} // namespace davu
