#pragma once

#include "design/DSPalette.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace davu {

// A round transport button (record, stop, play, pause) drawn in code. It acts
// on the press, not the release.
class DSCircleButton : public QWidget {
public:
    enum class Glyph { record, stop, play, pause };

    // fill none gives an outlined button; halo adds a soft 5 pt ring around a
    // filled one (and 10 pt to the size).
    DSCircleButton(Glyph glyph, qreal diameter, const std::optional<DSColor>& fill, bool halo,
                   QWidget* parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    void setGlyph(Glyph glyph);
    qreal diameter() const { return m_diameter; }
    std::optional<DSColor> fill() const { return m_fill; }
    bool halo() const { return m_halo; }
    bool isHovering() const { return m_hovering; }
    // Gates presses only; the look stays.
    bool isPressEnabled() const { return m_enabled; }
    void setPressEnabled(bool enabled) { m_enabled = enabled; }
    // The tooltip is also the accessible name.
    void setToolTipText(const QString& text);
    // An assistive press: acts whatever isPressEnabled says.
    bool accessibilityPerformPress();

    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Glyph m_glyph;
    qreal m_diameter;
    std::optional<DSColor> m_fill;
    bool m_halo;
    bool m_enabled = true;
    bool m_hovering = false;
};

} // namespace davu
