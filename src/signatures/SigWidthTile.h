#pragma once

#include <QWidget>

#include <functional>

namespace davu {

// A 40 × 28 tile showing a sample stroke of one pen weight.
class SigWidthTile : public QWidget {
public:
    SigWidthTile(const QString& label, double base, QWidget* parent = nullptr);

    std::function<void()> onClick;
    double base() const { return m_base; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool accessibilityPerformPress();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    double m_base;
    bool m_selected = false;
};

} // namespace davu
