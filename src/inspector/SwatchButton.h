#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace davu {

// One circular colour choice. A press reports the swatch's colour at once (also when it
// is already the selected one); the owner marks the selection.
class SwatchButton : public QWidget {
public:
    using Handler = std::function<void(const std::optional<QString>&)>;

    SwatchButton(std::optional<QString> hex, Handler onClick, QWidget* parent = nullptr);

    const std::optional<QString>& hex() const { return m_hex; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool accessibilityPerformPress();

    // Whether the disc shows a colour (false: white with a red slash).
    bool showsColor() const;
    void paintSwatch(QPainter& painter, const QRectF& bounds) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::optional<QString> m_hex;
    Handler m_onClick;
    bool m_selected = false;
};

// The square of side min(w, h) centred on bounds, and its disc inset by 3.
QRectF swatchSquare(const QRectF& bounds);

} // namespace davu
