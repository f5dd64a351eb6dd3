// Generates the stamp and sticker pictures under resources/assets and the
// resource list that compiles them in. Run through generate.sh; the output is
// committed, so the build never runs this.
#include "AssetGen.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextStream>
#include <QtMath>

#include <cstdio>

namespace assetgen {
namespace {

// Turns painter paths into SVG text, builds outlines the drawings share, and runs the whole
// generation. writeSvg walks a list of shapes in painting order, so a later shape covers an
// earlier one; pathData supplies the geometry, colour the paints and num the numbers. main empties
// both output folders first, then has the stamps and the stickers written and turns their counts
// into the exit code. Numbers keep at most two decimals: 12.50 becomes "12.5", 3.00 becomes "3",
// and -0.001 ends as "0".
QString num(qreal v)
{
    QString s = QString::number(v, 'f', 2);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

// HexRgb leaves out alpha, so writeSvg has to add partial opacity as an attribute of its own.
QString colour(const QColor& c)
{
    return c.alpha() == 0 ? QStringLiteral("none") : c.name(QColor::HexRgb);
}

// No closing command is written: closeSubpath leaves only a line back to the start, and the round
// caps set in writeSvg hide the seam.
QString pathData(const QPainterPath& path)
{
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: d += QStringLiteral("M%1 %2").arg(num(e.x), num(e.y)); break;
        case QPainterPath::LineToElement: d += QStringLiteral("L%1 %2").arg(num(e.x), num(e.y)); break;
        // A cubic takes three elements: first control point, second control point, end. Skipping
        // two here lets the loop's own step land on the next command.
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                     .arg(num(e.x), num(e.y), num(c2.x), num(c2.y), num(end.x), num(end.y));
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement: break;
        }
    }
    return d;
}

} // namespace

bool writeSvg(const QString& file, QSizeF size, const std::vector<Shape>& shapes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream s(&out);
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(size.width()) << "\" height=\""
      << num(size.height()) << "\" viewBox=\"0 0 " << num(size.width()) << ' ' << num(size.height()) << "\">\n";
    for (const Shape& shape : shapes) {
        s << "<path d=\"" << pathData(shape.path) << "\" fill=\"" << colour(shape.fill) << '"';
        if (shape.fill.alpha() != 0 && shape.fill.alpha() != 255)
            s << " fill-opacity=\"" << num(shape.fill.alphaF()) << '"';
        // SVG fills by the nonzero rule unless told otherwise, while a fresh QPainterPath is
        // odd-even, so only that case must be spelled out.
        if (shape.path.fillRule() == Qt::OddEvenFill)
            s << " fill-rule=\"evenodd\"";
        if (shape.stroke.alpha() != 0 && shape.strokeWidth > 0) {
            s << " stroke=\"" << colour(shape.stroke) << "\" stroke-width=\"" << num(shape.strokeWidth)
              << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";
            if (shape.stroke.alpha() != 255)
                s << " stroke-opacity=\"" << num(shape.stroke.alphaF()) << '"';
        }
        s << "/>\n";
    }
    s << "</svg>\n";
    return true;
}

QFont font(const QString& family, qreal pixelSize, int weight, qreal letterSpacing)
{
    QFont f(family);
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(QFont::Weight(weight));
    // Without hinting the outlines are not snapped to the pixel grid, so they keep their
    // proportions when scaled later.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setLetterSpacing(QFont::PercentageSpacing, letterSpacing);
    return f;
}

QPainterPath textPath(const QString& text, const QFont& f, QPointF origin)
{
    QPainterPath p;
    // Overlapping glyph contours stay solid under the winding rule; odd-even would cut holes where
    // they cross.
    p.setFillRule(Qt::WindingFill);
    p.addText(origin, f, text);
    return p;
}

QPainterPath centredText(const QString& text, const QFont& f, QPointF centre)
{
    QPainterPath p = textPath(text, f);
    const QRectF ink = p.boundingRect();
    p.translate(centre - ink.center());
    return p;
}

QPainterPath starPath(QPointF c, qreal outer, qreal inner, qreal rotation)
{
    QPainterPath p;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? inner : outer;
        // Ten points 36 degrees apart alternate between tips and notches. As y grows downwards,
        // -90 puts the first tip straight up.
        const qreal a = qDegreesToRadians(-90 + rotation + i * 36.0);
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i == 0 ? p.moveTo(pt) : p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

QPainterPath heartPath(const QRectF& r)
{
    const qreal w = r.width(), h = r.height(), x = r.x(), y = r.y();
    QPainterPath p;
    // Starts at the bottom tip and runs up the left side; the right half mirrors it, so paired x
    // factors add up to 1, such as 0.12 and 0.88.
    p.moveTo(x + w * 0.5, y + h * 0.98);
    p.cubicTo(x + w * 0.12, y + h * 0.72, x - w * 0.02, y + h * 0.45, x + w * 0.03, y + h * 0.26);
    p.cubicTo(x + w * 0.09, y + h * 0.02, x + w * 0.40, y - h * 0.04, x + w * 0.5, y + h * 0.2);
    p.cubicTo(x + w * 0.60, y - h * 0.04, x + w * 0.91, y + h * 0.02, x + w * 0.97, y + h * 0.26);
    p.cubicTo(x + w * 1.02, y + h * 0.45, x + w * 0.88, y + h * 0.72, x + w * 0.5, y + h * 0.98);
    p.closeSubpath();
    return p;
}

} // namespace assetgen

int main(int argc, char** argv)
{
    // Must be set before the application object exists, which picks its platform then; no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after QGuiApplication is built, because that removes the Qt options it knows from
    // argc.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources/assets folder>\n", argv[0]);
        return 2;
    }
    QDir root(QString::fromLocal8Bit(argv[1]));
    root.mkpath(QStringLiteral("stamps"));
    root.mkpath(QStringLiteral("stickers"));
    // Old pictures go first, so a renamed or dropped one leaves no stale file behind.
    for (const QString& sub : {QStringLiteral("stamps"), QStringLiteral("stickers")}) {
        QDir d(root.filePath(sub));
        for (const QString& f : d.entryList(QDir::Files))
            d.remove(f);
    }
    const int stamps = assetgen::writeStamps(QDir(root.filePath(QStringLiteral("stamps"))));
    const int stickers = assetgen::writeStickers(QDir(root.filePath(QStringLiteral("stickers"))), 144);
    std::printf("wrote %d stamp and %d sticker pictures\n", stamps, stickers);
    return stamps > 0 && stickers > 0 ? 0 : 1;
}
