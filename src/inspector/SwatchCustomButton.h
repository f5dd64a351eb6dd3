#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace davu {

// The circular button that opens the colour panel for its row and shows a colour the
// row's swatches do not have. kind names the row: 0 text, 1 stroke, 2 fill.
class SwatchCustomButton : public QWidget {
public:
    explicit SwatchCustomButton(QWidget* parent = nullptr);

    std::function<void()> onClick;
    int kind = 1;

    const std::optional<QString>& customHex() const { return m_customHex; }
    void setCustomHex(const std::optional<QString>& hex);
    bool accessibilityPerformPress();

    // Whether a custom colour is shown (disc and ring) instead of the dashed plus.
    bool showsCustomColor() const;
    void paintButton(QPainter& painter, const QRectF& bounds) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::optional<QString> m_customHex;
};

} // namespace davu
