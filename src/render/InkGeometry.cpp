/*
 * Supplies shared drawing geometry: a rounded box, two icons built on it, the transform from a
 * page region to its upright image, and the default size of new pages. The functions keep no state
 * of their own; only the page size depends on a setting.
 */
#include "render/InkGeometry.h"

#include "platform/core/Settings.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace davu {

QPainterPath roundedRectPath(const QRectF& rect, double r)
{
    // 0.5523 is the usual factor for imitating a quarter circle with a cubic. The radius should
    // not exceed half the shorter side, or the straight edges run backwards.
    const double k = 0.5523 * r;
    const double minX = rect.left(), maxX = rect.right(), minY = rect.top(), maxY = rect.bottom();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(minX + r, minY);
    path.lineTo(maxX - r, minY);
    path.cubicTo(maxX - r + k, minY, maxX, minY + r - k, maxX, minY + r);
    path.lineTo(maxX, maxY - r);
    path.cubicTo(maxX, maxY - r + k, maxX - r + k, maxY, maxX - r, maxY);
    path.lineTo(minX + r, maxY);
    path.cubicTo(minX + r - k, maxY, minX, maxY - r + k, minX, maxY - r);
    path.lineTo(minX, minY + r);
    path.cubicTo(minX, minY + r - k, minX + r - k, minY, minX + r, minY);
    path.closeSubpath();
    return path;
}

void drawAudioNoteIcon(QPainter& painter, const QColor& colour)
{
    painter.fillPath(roundedRectPath(QRectF(0, 0, 100, 100), 24), colour);
    // Bars of different heights, each centred on y = 50, for example 31 + 38 / 2.
    for (const QRectF& bar : {QRectF(16, 31, 11, 38), QRectF(35, 17, 11, 66), QRectF(54, 25, 11, 50),
                              QRectF(73, 36, 11, 28)})
        painter.fillRect(bar, Qt::white);
}

void drawFileAttachmentIcon(QPainter& painter, const QColor& colour)
{
    painter.fillPath(roundedRectPath(QRectF(0, 0, 100, 100), 18), colour);
    QPainterPath page;
    page.setFillRule(Qt::WindingFill);
    page.moveTo(26, 16);
    page.lineTo(74, 16);
    // With y up, this edge and the next cut off the page's top right corner.
    page.lineTo(74, 70);
    page.lineTo(60, 84);
    page.lineTo(26, 84);
    page.closeSubpath();
    painter.fillPath(page, Qt::white);
    for (const QRectF& line : {QRectF(33, 56, 34, 4), QRectF(33, 46, 34, 4), QRectF(33, 36, 34, 4)})
        painter.fillRect(line, colour);
}

QTransform pageToImageTransform(int rotation, const QRectF& R, double s)
{
    // The remainder keeps its sign in C++, so -90 becomes 270 below; other angles drop to the
    // quarter turn beneath, 100 to 90.
    int r = rotation % 360;
    if (r < 0)
        r += 360;
    r -= r % 90;
    // QTransform maps (x, y) to (m11 x + m21 y + dx, m12 x + m22 y + dy).
    QTransform t;
    switch (r) {
    // Each case moves the corner shown at top left to (0, 0). Here page y becomes image x and page
    // x becomes image y.
    case 90: t = QTransform(0, 1, 1, 0, -R.top(), -R.left()); break;
    case 180: t = QTransform(-1, 0, 0, 1, R.right(), -R.top()); break;
    case 270: t = QTransform(0, -1, -1, 0, R.bottom(), R.right()); break;
    default: t = QTransform(1, 0, 0, -1, -R.left(), R.bottom()); break;
    }
    // Qt applies the left factor first, so the offsets above are in page units and get scaled too.
    return t * QTransform::fromScale(s, s);
}

QSizeF defaultNewPageSize()
{
    if (Settings::shared().string(QStringLiteral("PDFDefaultPageSize")) == QStringLiteral("Letter"))
        return {612, 792};
    return {595, 842};
}

} // namespace davu
