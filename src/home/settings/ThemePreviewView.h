#pragma once
// A miniature window in the light or dark look; the system choice shows the
// light look on the left half and the dark one on the right.
#include "design/Theme.h"

#include <QWidget>

namespace davu {

class ThemePreviewView : public QWidget {
public:
    explicit ThemePreviewView(AppTheme theme, QWidget* parent = nullptr);
    AppTheme theme() const { return m_theme; }

    struct Palette {
        QColor background, sidebar, bars, card;
    };
    static const Palette& lightPalette();
    static const Palette& darkPalette();
    // Draws one mock window filling bounds (y grows downwards).
    static void drawThemeMockWindow(QPainter& painter, const QRectF& bounds, const Palette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppTheme m_theme;
};

} // namespace davu
