/*
 * Turns a cursor kind into a QCursor, using the system shape where one fits and painting the rest.
 * Painted cursors are black shapes with a white edge, drawn around the centre of a 24-unit, y-up
 * square that is also their hot spot. Resize angles are first rounded to 15-degree steps, and each
 * painted step is kept for reuse; the move and rotate cursors are built once, on first use.
 */
#include "tools/state/ToolCursors.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace davu::ToolCursors {

namespace {

constexpr double cursorSide = 24;
// Drawn at twice the size so the cursor stays sharp on dense screens.
constexpr double cursorRatio = 2;

QHash<int, QCursor>& resizeCache()
{
    static QHash<int, QCursor> cache;
    return cache;
}

// The 2.4 wide stroke is centred on the path, so 1.2 of white stays visible outside once the black
// fill covers the inner half. Filling first would let the white eat into the shape.
void strokeAndFill(QPainter& painter, const QPainterPath& path)
{
    QPen outline(Qt::white, 2.4);
    outline.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, outline);
    QPainterPath filled = path;
    filled.setFillRule(Qt::WindingFill);
    painter.fillPath(filled, Qt::black);
}

QPainterPath polygonPath(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    // Adds the last edge back to the first point, so the outline goes all the way round.
    path.closeSubpath();
    return path;
}

} // namespace

// A two-headed arrow looks the same after half a turn, so angles fold into 0 to 180 before
// rounding. For example, -10 becomes 170 and gives 165, while 174 rounds to 180, which is the same
// direction as 0.
int resizeStep(double angle)
{
    double r = std::fmod(angle, 180.0);
    if (r < 0)
        r += 180;
    int step = int(std::round(r / 15.0)) * 15;
    if (step == 180)
        step = 0;
    return step;
}

QImage cursorImage(const std::function<bool(QPainter*, double)>& draw, double pixelRatio)
{
    const int side = int(std::lround(cursorSide * pixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!painter.isActive())
        return image;
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawings are made for a y-up image.
    painter.translate(0, cursorSide);
    // With the shift above, y = 0 lands on the bottom edge and y = 24 on the top.
    painter.scale(1, -1);
    // A missing draw function, or one that returns false, yields a fully transparent image,
    // dropping anything half drawn.
    if (!draw || !draw(&painter, cursorSide)) {
        painter.end();
        image.fill(Qt::transparent);
    }
    return image;
}

QCursor makeCursor(const std::function<bool(QPainter*, double)>& draw)
{
    QPixmap pixmap = QPixmap::fromImage(cursorImage(draw, cursorRatio));
    pixmap.setDevicePixelRatio(cursorRatio);
    // The hot spot is (12, 12) in cursor units, not pixels of the 48-pixel image.
    return QCursor(pixmap, int(cursorSide / 2), int(cursorSide / 2));
}

void drawResizeArrow(QPainter& painter, double size, double angle)
{
    painter.save();
    painter.translate(size / 2, size / 2);
    // The negative sign makes angles run clockwise on screen in this y-up space: 45 points the
    // arrow from upper left to lower right.
    painter.rotate(-angle);
    strokeAndFill(painter, polygonPath({{-11, 0},
                                        {-7, 4},
                                        {-7, 1.2},
                                        {7, 1.2},
                                        {7, 4},
                                        {11, 0},
                                        {7, -4},
                                        {7, -1.2},
                                        {-7, -1.2},
                                        {-7, -4}}));
    painter.restore();
}

void drawMoveArrows(QPainter& painter, double size)
{
    painter.save();
    painter.translate(size / 2, size / 2);
    const QPainterPath arrow =
        polygonPath({{9.5, 0}, {6, 3.5}, {6, 1.1}, {1.1, 1.1}, {1.1, -1.1}, {6, -1.1}, {6, -3.5}});
    // All four arms go into one path so that every white edge is painted before any black. The
    // arms start 1.1 from the centre, leaving a small square there that the outline colours white.
    QPainterPath all;
    for (int quarter = 0; quarter < 4; ++quarter)
        all.addPath(QTransform().rotate(90.0 * quarter).map(arrow));
    strokeAndFill(painter, all);
    painter.restore();
}

void drawRotateArrow(QPainter& painter, double size)
{
    const QPointF c(size / 2, size / 2);
    const double r = 6.5;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Qt counts arc angles as on a y-down screen; in this y-up drawing the
    // same arc is reached with the angles negated.
    QPainterPath arc;
    arc.arcMoveTo(box, -27);
    arc.arcTo(box, -27, -270);
    // The arc's end point: it runs from 27 to 297 degrees in y-up terms, and 6.5 times the cosine
    // and sine of 297 gives these offsets. Changing the radius or sweep means recomputing them.
    const QPointF e = c + QPointF(2.950938248307053, -5.791542407224392);
    const QPainterPath head = polygonPath({e + QPointF(4, 1.5), e + QPointF(-1.5, -4), e + QPointF(-2.5, 3)});
    painter.save();
    QPen white(Qt::white, 4, Qt::SolidLine, Qt::RoundCap);
    painter.strokePath(arc, white);
    QPen headOutline(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Both white strokes come before the black ones, otherwise the head's edge would cut into the
    // arc.
    painter.strokePath(head, headOutline);
    painter.strokePath(arc, QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
    QPainterPath filled = head;
    filled.setFillRule(Qt::WindingFill);
    painter.fillPath(filled, Qt::black);
    painter.restore();
}

QCursor resizeCursor(double angle)
{
    const int step = resizeStep(angle);
    if (step == 0)
        return QCursor(Qt::SizeHorCursor);
    if (step == 90)
        return QCursor(Qt::SizeVerCursor);
    auto& cache = resizeCache();
    if (const auto it = cache.constFind(step); it != cache.constEnd())
        return *it;
    // Draws the rounded step, not the raw angle, so the cached cursor doesn't depend on which
    // angle asked first. Steps 0 and 90 never get here, which limits the cache to ten entries.
    const QCursor made = makeCursor([step](QPainter* p, double size) {
        drawResizeArrow(*p, size, step);
        return true;
    });
    cache.insert(step, made);
    return made;
}

int resizeCacheSize() { return int(resizeCache().size()); }

QCursor rotateCursor()
{
    // Built on the first call because a QPixmap needs a running QGuiApplication.
    static const QCursor cursor = makeCursor([](QPainter* p, double size) {
        drawRotateArrow(*p, size);
        return true;
    });
    return cursor;
}

QCursor moveCursor()
{
    static const QCursor cursor = makeCursor([](QPainter* p, double size) {
        drawMoveArrows(*p, size);
        return true;
    });
    return cursor;
}

std::optional<QCursor> cursor(const std::optional<ToolCursorKind>& kind)
{
    if (!kind)
        return std::nullopt;
    switch (kind->type) {
    case ToolCursorKind::Type::resize:
        return resizeCursor(kind->angle);
    case ToolCursorKind::Type::rotate:
        return rotateCursor();
    case ToolCursorKind::Type::move:
        return moveCursor();
    case ToolCursorKind::Type::crosshair:
        return QCursor(Qt::CrossCursor);
    case ToolCursorKind::Type::pointingHand:
        return QCursor(Qt::PointingHandCursor);
    }
    return std::nullopt;
}

} // namespace davu::ToolCursors
