#pragma once
// Shared helpers of the asset generator (tools/assets/generate.sh): the stamp
// drawings are written as SVG (words as outlines, so no font is needed where
// they are drawn), the stickers as PNG.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <vector>

namespace assetgen {

// One filled and/or stroked shape of a vector drawing.
struct Shape {
    QPainterPath path;
    QColor fill = Qt::transparent;
    QColor stroke = Qt::transparent;
    qreal strokeWidth = 0;
};

// Writes shapes as a compact SVG with the given view box size.
bool writeSvg(const QString& file, QSizeF size, const std::vector<Shape>& shapes);

// The outline of a text run with its left baseline point at origin.
QPainterPath textPath(const QString& text, const QFont& font, QPointF origin = {});
// The outline centred on a point (by its ink bounds).
QPainterPath centredText(const QString& text, const QFont& font, QPointF centre);
QFont font(const QString& family, qreal pixelSize, int weight, qreal letterSpacing = 100);

// A five-pointed star around centre.
QPainterPath starPath(QPointF centre, qreal outer, qreal inner, qreal rotationDegrees = 0);
// A heart filling rect.
QPainterPath heartPath(const QRectF& rect);

// Writes every stamp picture and the two fill marks as <dir>/<name>.svg.
int writeStamps(const QDir& dir);
// Writes every sticker picture as <dir>/<name>.png at side × side pixels.
int writeStickers(const QDir& dir, int side);

} // namespace assetgen
