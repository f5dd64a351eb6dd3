// The drawn sticker badges.
#include "AssetGen.h"
#include "StickerArt.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

namespace assetgen {
namespace {

// Paints sticker badges straight onto a QPainter, inside the box the caller passes. Each badge is
// built in layers from back to front: a body, often filled with the gradient from glossy, then
// rings or outlines, then the text or symbol on top. Text is turned into an outline and scaled to
// its space, so the font size chosen beforehand does not set the final size. The painter must come
// in without a brush, since the rings and strokes are drawn with drawPath or drawEllipse, which
// would also fill. Several badges leave their own pen set on the painter.
QLinearGradient glossy(const QRectF& r, const QColor& c)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.lighter(128));
    g.setColorAt(1, c.darker(108));
    return g;
}

// Lines of text as one outline, centred in box and scaled to fit it.
QPainterPath fittedLines(const QString& text, const QFont& f, const QRectF& box)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Line pitch in the font's own pixels: a 60 pixel font gives 61.2. It relies on a font sized
    // in pixels, as font() makes it, because pixelSize() is -1 for one sized in points.
    const qreal lineHeight = f.pixelSize() * 1.02;
    QPainterPath all;
    all.setFillRule(Qt::WindingFill);
    for (int i = 0; i < lines.size(); ++i) {
        QPainterPath line = textPath(lines[i], f);
        const QRectF ink = line.boundingRect();
        // Each line is centred on x = 0 by its ink, and its baseline goes i pitches down, so lines
        // of different length share one axis.
        line.translate(-ink.center().x(), i * lineHeight);
        all.addPath(line);
    }
    const QRectF ink = all.boundingRect();
    // The smaller ratio wins, so the text fits both ways and keeps its proportions. Ink of 200 by
    // 50 in a box of 100 by 40 gives 0.5 and 0.8, so 0.5 is used. The ratio may also exceed 1 and
    // enlarge the text. The text needs visible ink, as both sizes are divisors.
    const qreal scale = std::min(box.width() / ink.width(), box.height() / ink.height());
    // QTransform applies the last call first: the ink centre moves to the origin, is scaled there,
    // then moves to the box centre.
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-ink.center().x(), -ink.center().y());
    return t.map(all);
}

// The shadow is the same path in black at alpha 50, moved down by offset. It has to be painted
// first so that only its lower rim shows.
void fillWithShadow(QPainter& p, const QPainterPath& path, const QBrush& brush, qreal offset)
{
    p.fillPath(path.translated(0, offset), QColor(0, 0, 0, 50));
    p.fillPath(path, brush);
}

// Takes the shorter side, so the result stays a circle in a box that is not square. A scale below
// 1 gives the concentric inner rings.
QPainterPath disc(const QRectF& box, qreal scale = 1.0)
{
    const qreal r = std::min(box.width(), box.height()) / 2 * scale;
    QPainterPath p;
    p.addEllipse(box.center(), r, r);
    return p;
}

} // namespace

void numberBadge(QPainter& p, const QRectF& box, int n)
{
    static const QColor colours[] = {QColor(0xFF, 0x5A, 0x5F), QColor(0xF7, 0x8C, 0x1F), QColor(0x22, 0xA3, 0x4F),
                                     QColor(0x14, 0xA8, 0x9A), QColor(0x2F, 0x7B, 0xF5), QColor(0x83, 0x4B, 0xE0),
                                     QColor(0xF0, 0x3E, 0x8E)};
    // n must be at least 1. The colours repeat after seven: 1 takes the first, 7 the last and 8
    // the first again.
    const QColor c = colours[(n - 1) % 7];
    const QRectF r = box.adjusted(4, 4, -4, -4);
    p.fillPath(disc(r), glossy(r, c));
    p.setPen(QPen(QColor(255, 255, 255, 110), r.width() * 0.03));
    p.drawPath(disc(r, 0.86));
    const QFont f = font(QStringLiteral("Nimbus Sans"), 80, QFont::Bold);
    const qreal h = r.height() * 0.46;
    // Two digits get a wider space so that they are not shrunk to the width meant for one. In a
    // box 144 wide, r is 136 wide, which gives 54.4 for "7" and 78.9 for "12".
    const qreal w = n >= 10 ? r.width() * 0.58 : r.width() * 0.4;
    const QPainterPath digits = fittedLines(QString::number(n), f, QRectF(r.center() - QPointF(w / 2, h / 2), QSizeF(w, h)));
    fillWithShadow(p, digits, Qt::white, r.height() * 0.02);
}

void gradeBadge(QPainter& p, const QRectF& box, const QString& text, const QColor& ink)
{
    const QRectF r = box.adjusted(3, 3, -3, -3);
    p.fillPath(disc(r), QColor(0xFF, 0xFD, 0xF6));
    p.setPen(QPen(ink, r.width() * 0.055));
    // The thick outer ring and the thin inner one differ only in pen width and scale; both are
    // centred on the box.
    p.drawPath(disc(r, 0.93));
    p.setPen(QPen(ink, r.width() * 0.016));
    p.drawPath(disc(r, 0.8));
    const QFont f = font(QStringLiteral("Kaushan Script"), 90, QFont::Normal);
    // Longer marks get more width, and from four characters on also less height, which keeps them
    // inside the round inner ring. "A+" gets 0.5 by 0.46 of the disc, a mark of four characters
    // 0.66 by 0.34.
    const qreal w = r.width() * (text.size() >= 4 ? 0.66 : text.size() == 3 ? 0.58 : 0.5);
    const qreal h = r.height() * (text.size() >= 4 ? 0.34 : 0.46);
    const QPainterPath mark = fittedLines(text, f, QRectF(r.center() - QPointF(w / 2, h / 2), QSizeF(w, h)));
    p.fillPath(mark, ink);
}

void feedbackBadge(QPainter& p, const QRectF& box, const QString& text, const QColor& colour)
{
    // A scalloped rosette.
    const QPointF c = box.center();
    const qreal outer = std::min(box.width(), box.height()) / 2 - 2;
    QPainterPath burst;
    const int bumps = 14;
    // Eight steps per bump make 112 segments. The last point falls on the first again, which
    // closes the round.
    for (int i = 0; i <= bumps * 8; ++i) {
        const qreal a = 2 * M_PI * i / (bumps * 8);
        // The radius swings between 0.84 and 1.0 of outer, once per bump. At i = 0 the cosine is 1
        // and gives a peak; at i = 4 the inner angle is pi and gives a valley.
        const qreal r = outer * (0.92 + 0.08 * std::cos(a * bumps));
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i == 0 ? burst.moveTo(pt) : burst.lineTo(pt);
    }
    burst.closeSubpath();
    p.fillPath(burst, glossy(box, colour));
    p.setPen(QPen(QColor(255, 255, 255, 140), outer * 0.025, Qt::DashLine));
    // At 0.76 the dashed ring stays inside the valleys of the scalloped edge.
    p.drawPath(disc(box, 0.76));
    const QFont f = font(QStringLiteral("Comic Neue"), 60, QFont::Bold);
    const bool twoLines = text.contains(QLatin1Char('\n'));
    // Two lines get a taller space, as both must fit into the same height limit.
    const qreal w = outer * 1.38, h = outer * (twoLines ? 0.98 : 0.62);
    const QPainterPath words = fittedLines(text, f, QRectF(c - QPointF(w / 2, h / 2), QSizeF(w, h)));
    fillWithShadow(p, words, Qt::white, outer * 0.03);
}

void labelTag(QPainter& p, const QRectF& box, const QString& text, const QColor& colour)
{
    // From here the origin is the middle of the box, turned 8 degrees anticlockwise, so the tag is
    // laid out around zero. The restore at the end keeps that turn from reaching later drawing.
    p.save();
    p.translate(box.center());
    p.rotate(-8);
    const qreal w = box.width() * 0.94, h = box.height() * 0.58;
    const QRectF tag(-w / 2, -h / 2, w, h);
    QPainterPath shape;
    // The length of the pointed end and the corner radius follow the height. For a box of 100 by
    // 100 the tag is 94 by 58, the point 24.4 long and the radius 9.3.
    const qreal point = h * 0.42, radius = h * 0.16;
    shape.moveTo(tag.left() + point, tag.top());
    shape.lineTo(tag.right() - radius, tag.top());
    // The true corner serves as the control point, so the curve leaves one edge and meets the next
    // without a kink.
    shape.quadTo(tag.topRight(), QPointF(tag.right(), tag.top() + radius));
    shape.lineTo(tag.right(), tag.bottom() - radius);
    shape.quadTo(tag.bottomRight(), QPointF(tag.right() - radius, tag.bottom()));
    shape.lineTo(tag.left() + point, tag.bottom());
    // The tip lies at y = 0, halfway down the tag, because the origin is its centre.
    shape.lineTo(tag.left(), 0);
    shape.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(tag.left() + point * 0.9, 0), h * 0.09, h * 0.09);
    // The hole is cut out of the shape, not painted over it, so whatever lies behind the tag shows
    // through.
    p.fillPath(shape.subtracted(hole), glossy(tag, colour));
    // Long words take the narrow face so they stay readable.
    const QFont f = font(text.size() > 5 ? QStringLiteral("Nimbus Sans Narrow") : QStringLiteral("Nimbus Sans"), 60,
                         QFont::Bold, 104);
    // The left inset clears the hole: that ends 0.468 h from the tip, and the text starts at about
    // 0.609 h.
    const QRectF textBox = tag.adjusted(point * 1.45, h * 0.22, -h * 0.16, -h * 0.22);
    QPainterPath words = textPath(text, f);
    const QRectF ink = words.boundingRect();
    // Same fit as in fittedLines, for a single line: the tighter direction decides, and short
    // words are enlarged.
    const qreal scale = std::min(textBox.width() / ink.width(), textBox.height() / ink.height());
    QTransform t;
    t.translate(textBox.center().x(), textBox.center().y());
    t.scale(scale, scale);
    t.translate(-ink.center().x(), -ink.center().y());
    fillWithShadow(p, t.map(words), Qt::white, h * 0.03);
    p.restore();
}

void outlineStar(QPainter& p, const QRectF& box)
{
    const qreal r = std::min(box.width(), box.height()) / 2;
    // The lower tips of a star reach only 0.81 of its radius down, so it is moved down a little to
    // look centred. Its top tip then sits at 0.92 r, and with half the pen, 0.065 r, the outline
    // still stays inside the box.
    const QPainterPath star = starPath(box.center() + QPointF(0, r * 0.06), r * 0.98, r * 0.44);
    p.setPen(QPen(QColor(0xF2, 0xB2, 0x1B), r * 0.13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(star, QColor(0xFF, 0xF6, 0xD8));
    // Drawn after the fill, as the inner half of the stroke would otherwise be covered.
    p.drawPath(star);
}

void starCircle(QPainter& p, const QRectF& box)
{
    const qreal r = std::min(box.width(), box.height()) / 2;
    p.fillPath(disc(box), glossy(box, QColor(0xF2, 0xA9, 0x0F)));
    p.setPen(QPen(QColor(255, 255, 255, 120), r * 0.04));
    p.drawPath(disc(box, 0.86));
    // The star is again shifted down slightly, for the same uneven reach of its tips.
    fillWithShadow(p, starPath(box.center() + QPointF(0, r * 0.04), r * 0.6, r * 0.26), Qt::white, r * 0.04);
}

void outlineHeart(QPainter& p, const QRectF& box)
{
    // The margins leave room for the outer half of the stroke, which is 0.045 of the box width.
    const QRectF r = box.adjusted(box.width() * 0.08, box.height() * 0.12, -box.width() * 0.08, -box.height() * 0.06);
    p.setPen(QPen(QColor(0xE8, 0x2E, 0x4F), box.width() * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(heartPath(r), QColor(0xFF, 0xEE, 0xF1));
    p.drawPath(heartPath(r));
}

void pixelHeart(QPainter& p, const QRectF& box)
{
    // Ten rows of exactly eleven characters, which the loops below rely on. A space is left
    // unpainted, O is the highlight and X the body.
    static const char* const rows[] = {"  XX   XX  ", " XXXX XXXXX", "XXOXXXXXXXX", "XOXXXXXXXXX", "XXXXXXXXXXX",
                                       " XXXXXXXXX ", "  XXXXXXX  ", "   XXXXX   ", "    XXX    ", "     X     "};
    // Square cells sized by the tighter direction: a box of 144 by 144 gives 13.09 from the width
    // and 14.4 from the height, so 13.09 is used.
    const qreal cell = std::min(box.width() / 11, box.height() / 10);
    const QPointF origin = box.center() - QPointF(cell * 5.5, cell * 5);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 11; ++x) {
            const char ch = rows[y][x];
            if (ch == ' ')
                continue;
            // Each cell is half a unit larger than its pitch, so neighbours overlap and no seams
            // show between them.
            const QRectF r(origin + QPointF(x * cell, y * cell), QSizeF(cell + 0.5, cell + 0.5));
            // Rows 6 to 9 take the darker red, which shades the lower part.
            p.fillRect(r, ch == 'O' ? QColor(0xFF, 0xD0, 0xD8) : (y > 5 ? QColor(0xC8, 0x1D, 0x3A) : QColor(0xEC, 0x2F, 0x4B)));
        }
}

void rainbowHeart(QPainter& p, const QRectF& box)
{
    const QRectF r = box.adjusted(0, box.height() * 0.06, 0, 0);
    const QPainterPath heart = heartPath(r);
    static const QColor bands[] = {QColor(0xE8, 0x3A, 0x3A), QColor(0xF7, 0x8C, 0x1F), QColor(0xF6, 0xC8, 0x1E),
                                   QColor(0x3D, 0xB8, 0x4F), QColor(0x2F, 0x7B, 0xF5), QColor(0x83, 0x4B, 0xE0)};
    p.save();
    // The stripes are plain rectangles and get the heart shape from this clip; the restore below
    // lifts it again.
    p.setClipPath(heart);
    const qreal h = r.height() / 6;
    // Each band is one unit too tall, and the next is painted over the excess, so no gap opens
    // between two colours. The clip cuts off what the last band has too much.
    for (int i = 0; i < 6; ++i)
        p.fillRect(QRectF(r.left(), r.top() + i * h, r.width(), h + 1), bands[i]);
    p.restore();
}

void emptyBox(QPainter& p, const QRectF& box)
{
    const QRectF r = box.adjusted(box.width() * 0.12, box.height() * 0.12, -box.width() * 0.12, -box.height() * 0.12);
    QPainterPath square;
    square.addRoundedRect(r, r.width() * 0.16, r.width() * 0.16);
    p.fillPath(square, Qt::white);
    // The pen is centred on the edge, so half of its width falls outside the square, within the 12
    // percent margin.
    p.setPen(QPen(QColor(0x4A, 0x5A, 0x75), r.width() * 0.09));
    p.drawPath(square);
}

void markCircle(QPainter& p, const QRectF& box, const QColor& colour, char mark)
{
    const qreal r = std::min(box.width(), box.height()) / 2;
    const QPointF c = box.center();
    p.fillPath(disc(box), glossy(box, colour));
    QPainterPath m;
    // 'v' draws a tick and 'x' a cross; any other character ends up as an exclamation mark.
    if (mark == 'v') {
        m.moveTo(c + QPointF(-r * 0.42, r * 0.02));
        m.lineTo(c + QPointF(-r * 0.12, r * 0.32));
        m.lineTo(c + QPointF(r * 0.44, -r * 0.30));
    } else if (mark == 'x') {
        m.moveTo(c + QPointF(-r * 0.34, -r * 0.34));
        m.lineTo(c + QPointF(r * 0.34, r * 0.34));
        m.moveTo(c + QPointF(r * 0.34, -r * 0.34));
        m.lineTo(c + QPointF(-r * 0.34, r * 0.34));
    } else {
        m.moveTo(c + QPointF(0, -r * 0.46));
        m.lineTo(c + QPointF(0, r * 0.12));
        // A line of only 0.01 r: the round caps of the pen turn it into the dot.
        m.moveTo(c + QPointF(0, r * 0.42));
        m.lineTo(c + QPointF(0, r * 0.43));
    }
    p.setPen(QPen(Qt::white, r * 0.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(m);
}

void progressRing(QPainter& p, const QRectF& box)
{
    const qreal r = std::min(box.width(), box.height()) / 2;
    // The inset centres the pen at 0.86 r in a square box. With a width of 0.2 r the ring covers
    // 0.76 r to 0.96 r and stays on the white disc.
    const QRectF ring = box.adjusted(r * 0.14, r * 0.14, -r * 0.14, -r * 0.14);
    p.fillPath(disc(box), Qt::white);
    p.setPen(QPen(QColor(0xDD, 0xE3, 0xEC), r * 0.2));
    p.drawEllipse(ring);
    p.setPen(QPen(QColor(0x2F, 0x7B, 0xF5), r * 0.2, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. It starts at the
    // top and runs 270 degrees clockwise, three quarters of the ring, so the angle and the "75%"
    // text must change together.
    p.drawArc(ring, 90 * 16, -270 * 16);
    const QFont f = font(QStringLiteral("Nimbus Sans"), 40, QFont::Bold);
    const QPainterPath pct = textPath(QStringLiteral("75%"), f);
    // Only the width decides the scale, so a different text would change in height too.
    const qreal s = (r * 0.8) / pct.boundingRect().width();
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(s, s);
    t.translate(-pct.boundingRect().center().x(), -pct.boundingRect().center().y());
    p.fillPath(t.map(pct), QColor(0x2F, 0x4A, 0x7A));
}

void laurel(QPainter& p, const QRectF& box)
{
    const qreal r = std::min(box.width(), box.height()) / 2;
    const QPointF c = box.center();
    const QColor leaf(0xD9, 0x9A, 0x0E), leafDark(0xB5, 0x7A, 0x06);
    for (int side : {-1, 1}) {
        QPainterPath stem;
        stem.arcMoveTo(QRectF(c.x() - r * 0.8, c.y() - r * 0.8, r * 1.6, r * 1.6), side < 0 ? 250 : 290);
        // The left stem runs from 250 degrees clockwise to 100, the right one from 290
        // anticlockwise to 80, its mirror image. Both leave a gap at the top and the bottom.
        stem.arcTo(QRectF(c.x() - r * 0.8, c.y() - r * 0.8, r * 1.6, r * 1.6), side < 0 ? 250 : 290, side < 0 ? -150 : 150);
        p.setPen(QPen(leafDark, r * 0.05, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(stem);
        for (int i = 0; i < 7; ++i) {
            // Seven leaves 22 degrees apart, from 250 to 118 on the left; 180 - deg mirrors them
            // to the right.
            const qreal deg = 250 - i * 22;
            const qreal a = qDegreesToRadians(side < 0 ? deg : 180 - deg);
            // The sine is subtracted because these angles run anticlockwise while y grows
            // downwards.
            const QPointF at(c.x() + r * 0.8 * std::cos(a), c.y() - r * 0.8 * std::sin(a));
            p.save();
            p.translate(at);
            // The leaf is drawn pointing up; this turns it to the outward direction and tilts it
            // 40 degrees towards the lower end of the stem. At 180 degrees on the left it points
            // to 220, at 0 on the right to -40.
            p.rotate(-qRadiansToDegrees(a) + (side < 0 ? -40 : 40) + 90);
            QPainterPath l;
            l.moveTo(0, 0);
            l.cubicTo(r * 0.14, -r * 0.08, r * 0.14, -r * 0.3, 0, -r * 0.38);
            l.cubicTo(-r * 0.14, -r * 0.3, -r * 0.14, -r * 0.08, 0, 0);
            p.fillPath(l, i % 2 ? leaf : leaf.lighter(112));
            p.restore();
        }
    }
    fillWithShadow(p, starPath(c, r * 0.36, r * 0.15), QColor(0xF2, 0xB2, 0x1B), r * 0.03);
}

void starMedal(QPainter& p, const QRectF& box)
{
    const qreal r = std::min(box.width(), box.height()) / 2;
    // The medal sits below the middle to leave room for the ribbons, whose upper ends then lie
    // 0.98 r above the box centre.
    const QPointF c = box.center() + QPointF(0, r * 0.22);
    QPainterPath ribbonL, ribbonR;
    ribbonL.moveTo(c + QPointF(-r * 0.62, -r * 1.2));
    ribbonL.lineTo(c + QPointF(-r * 0.22, -r * 1.2));
    ribbonL.lineTo(c + QPointF(r * 0.12, -r * 0.3));
    ribbonL.lineTo(c + QPointF(-r * 0.26, -r * 0.3));
    ribbonL.closeSubpath();
    ribbonR.moveTo(c + QPointF(r * 0.62, -r * 1.2));
    ribbonR.lineTo(c + QPointF(r * 0.22, -r * 1.2));
    ribbonR.lineTo(c + QPointF(-r * 0.12, -r * 0.3));
    ribbonR.lineTo(c + QPointF(r * 0.26, -r * 0.3));
    ribbonR.closeSubpath();
    // The ribbons come before the medal: their lower ends stop 0.3 r above its centre, inside its
    // radius of 0.62 r, so the disc hides them.
    p.fillPath(ribbonL, QColor(0x2F, 0x7B, 0xF5));
    p.fillPath(ribbonR, QColor(0xE8, 0x3A, 0x3A));
    const QRectF medal(c.x() - r * 0.62, c.y() - r * 0.62, r * 1.24, r * 1.24);
    p.fillPath(disc(medal), glossy(medal, QColor(0xF2, 0xA9, 0x0F)));
    p.setPen(QPen(QColor(0xFF, 0xE6, 0x8A), r * 0.05));
    p.drawPath(disc(medal, 0.8));
    fillWithShadow(p, starPath(c, r * 0.36, r * 0.15), QColor(0xFF, 0xF4, 0xC8), r * 0.03);
}

void techCloud(QPainter& p, const QRectF& box)
{
    const qreal w = box.width(), h = box.height();
    const QPointF o = box.topLeft();
    QPainterPath cloud;
    cloud.setFillRule(Qt::WindingFill);
    cloud.addEllipse(QRectF(o + QPointF(w * 0.04, h * 0.38), QSizeF(w * 0.36, h * 0.36)));
    cloud.addEllipse(QRectF(o + QPointF(w * 0.24, h * 0.18), QSizeF(w * 0.46, h * 0.46)));
    cloud.addEllipse(QRectF(o + QPointF(w * 0.56, h * 0.34), QSizeF(w * 0.40, h * 0.40)));
    cloud.addRoundedRect(QRectF(o + QPointF(w * 0.18, h * 0.5), QSizeF(w * 0.62, h * 0.24)), h * 0.1, h * 0.1);
    // Merges the four overlapping parts into one outline. The winding rule set above is needed for
    // this, as odd-even would leave holes where they overlap.
    cloud = cloud.simplified();
    // The gradient spans 0.18 h to 0.74 h, the top and bottom of the cloud, not the whole box.
    p.fillPath(cloud, glossy(QRectF(o + QPointF(0, h * 0.18), QSizeF(w, h * 0.56)), QColor(0x3B, 0x8B, 0xF0)));
    QPainterPath arrow;
    const QPointF c = o + QPointF(w * 0.5, h * 0.5);
    arrow.moveTo(c + QPointF(0, h * 0.16));
    arrow.lineTo(c + QPointF(0, -h * 0.12));
    // The second subpath draws the head in one stroke through the tip, so its corner gets a round
    // join.
    arrow.moveTo(c + QPointF(-w * 0.11, -h * 0.01));
    arrow.lineTo(c + QPointF(0, -h * 0.12));
    arrow.lineTo(c + QPointF(w * 0.11, -h * 0.01));
    p.setPen(QPen(Qt::white, w * 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arrow);
}

void shieldStar(QPainter& p, const QRectF& box)
{
    const qreal w = box.width() * 0.82, h = box.height() * 0.96;
    const QRectF r(box.center().x() - w / 2, box.center().y() - h / 2, w, h);
    QPainterPath shield;
    // Runs clockwise from the top centre by way of the right shoulder to the bottom point, and
    // back up the left side with mirrored offsets. A change to one side needs the same change on
    // the other.
    shield.moveTo(r.center().x(), r.top());
    shield.cubicTo(r.center().x() + w * 0.22, r.top() + h * 0.1, r.right() - w * 0.1, r.top() + h * 0.08, r.right(), r.top() + h * 0.12);
    shield.cubicTo(r.right(), r.top() + h * 0.62, r.center().x() + w * 0.2, r.bottom() - h * 0.06, r.center().x(), r.bottom());
    shield.cubicTo(r.center().x() - w * 0.2, r.bottom() - h * 0.06, r.left(), r.top() + h * 0.62, r.left(), r.top() + h * 0.12);
    shield.cubicTo(r.left() + w * 0.1, r.top() + h * 0.08, r.center().x() - w * 0.22, r.top() + h * 0.1, r.center().x(), r.top());
    p.fillPath(shield, glossy(r, QColor(0x2F, 0x5B, 0xD0)));
    p.setPen(QPen(QColor(0xF2, 0xB2, 0x1B), w * 0.05));
    p.drawPath(QTransform::fromTranslate(-r.center().x(), -r.center().y())
                   .scale(0.84, 0.86)
                   .map(shield)
                   .translated(r.center()));
    fillWithShadow(p, starPath(r.center() + QPointF(0, -h * 0.02), w * 0.28, w * 0.12), QColor(0xF6, 0xC2, 0x2A), w * 0.02);
}

} // namespace assetgen
