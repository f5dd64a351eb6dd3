/*
 * Paints a small mock window as a picture of a theme. paintEvent picks one of two fixed palettes,
 * or both for the system theme, and passes it to drawThemeMockWindow, which works out positions
 * from the bounds it is given. The colours are constants, so the preview does not change with the
 * theme the application itself uses.
 */
#include "home/settings/ThemePreviewView.h"

#include <QPainter>
#include <QPainterPath>

namespace davu {

namespace {
QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }
} // namespace

ThemePreviewView::ThemePreviewView(AppTheme theme, QWidget* parent) : QWidget(parent), m_theme(theme)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

const ThemePreviewView::Palette& ThemePreviewView::lightPalette()
{
    static const Palette palette{rgb(0.957, 0.965, 0.976), Qt::white, rgb(0.835, 0.851, 0.878), Qt::white};
    return palette;
}

const ThemePreviewView::Palette& ThemePreviewView::darkPalette()
{
    static const Palette palette{rgb(0.071, 0.071, 0.078), rgb(0.11, 0.11, 0.118), rgb(0.227, 0.227, 0.235),
                                 rgb(0.173, 0.173, 0.18)};
    return palette;
}

void ThemePreviewView::drawThemeMockWindow(QPainter& painter, const QRectF& bounds, const Palette& palette)
{
    const qreal w = bounds.width(), h = bounds.height();
    const QPointF o = bounds.topLeft();
    painter.fillRect(bounds, palette.background);
    painter.setPen(Qt::NoPen);
    const QColor lights[] = {rgb(1.0, 0.373, 0.341), rgb(0.996, 0.737, 0.18), rgb(0.157, 0.784, 0.251)};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(lights[i]);
        painter.drawEllipse(QRectF(o + QPointF(7 + 7 * i, 6), QSizeF(4.5, 4.5)));
    }
    // Margins are 7 at the sides, 16 above and 6 below, since 16 + (h - 22) = h - 6. Bounds of 114
    // by 74 give a content area of 100 by 52 and a sidebar 30 wide.
    const QRectF content(o + QPointF(7, 16), QSizeF(w - 14, h - 22));
    const QRectF sidebar(content.topLeft(), QSizeF(0.3 * content.width(), content.height()));
    painter.setBrush(palette.sidebar);
    painter.drawRoundedRect(sidebar, 4, 4);
    painter.setBrush(palette.bars);
    // Shares of the sidebar width less 5 on both sides; a sidebar 30 wide gets bars of 14, 10 and
    // 12.
    const double sideWidths[] = {0.7, 0.5, 0.6};
    for (int i = 0; i < 3; ++i)
        painter.drawRoundedRect(QRectF(sidebar.left() + 5, sidebar.top() + 6 + 8 * i,
                                       sideWidths[i] * (sidebar.width() - 10), 4),
                                2, 2);
    const QRectF main(QPointF(sidebar.right() + 6, content.top()), QPointF(content.right(), content.bottom()));
    painter.setBrush(palette.card);
    painter.drawRoundedRect(QRectF(main.topLeft(), QSizeF(main.width(), 18)), 4, 4);
    painter.setBrush(palette.bars);
    painter.drawRoundedRect(QRectF(main.left(), content.top() + 25, 0.8 * main.width(), 4), 2, 2);
    painter.drawRoundedRect(QRectF(main.left(), content.top() + 34, 0.55 * main.width(), 4), 2, 2);
}

void ThemePreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath clip;
    clip.addRoundedRect(bounds, 7, 7);
    painter.setClipPath(clip);
    if (m_theme == AppTheme::dark) {
        drawThemeMockWindow(painter, bounds, darkPalette());
        return;
    }
    drawThemeMockWindow(painter, bounds, lightPalette());
    if (m_theme == AppTheme::system) {
        // The dark window is laid out over the full bounds and cut to the right half, so its parts
        // line up with the light one. Intersecting keeps the rounded clip; replacing it would
        // square off the right corners.
        painter.setClipRect(QRectF(bounds.center().x(), bounds.top(), bounds.width() / 2, bounds.height()),
                            Qt::IntersectClip);
        drawThemeMockWindow(painter, bounds, darkPalette());
    }
}

} // namespace davu
