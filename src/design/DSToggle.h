#pragma once

#include <QWidget>
#include <functional>

namespace davu {

// A drawn 36 × 22 on/off switch, reported to accessibility as a check box.
// A disabled switch ignores clicks; the accessibility press still flips it.
class DSToggle : public QWidget {
public:
    DSToggle(bool isOn, const QString& accessibilityLabel, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    std::function<void(bool)> onChange;

    void toggle();
    bool accessibilityPerformPress();
    int accessibilityValue() const { return m_on ? 1 : 0; }
    // The knob's rectangle for the current position.
    QRectF knobRect() const;

    QSize sizeHint() const override { return QSize(36, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_on;
};

} // namespace davu
