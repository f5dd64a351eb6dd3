#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace davu {

// The 24 × 24 swatch for an ink outside the palette: a hue ring around the
// custom colour. A click asks for the colour panel.
class SigCustomInkSwatch : public QWidget {
public:
    explicit SigCustomInkSwatch(QWidget* parent = nullptr);

    std::function<void()> onClick;
    const std::optional<QString>& hex() const { return m_hex; }
    void setHex(const std::optional<QString>& hex);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool accessibilityPerformPress();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::optional<QString> m_hex;
    bool m_selected = false;
};

} // namespace davu
