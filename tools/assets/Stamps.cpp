// Stamp pictures: fourteen words in four styles, plus the check and cross
// marks of form filling. Words become outlines so every renderer draws the
// same letters.
#include "AssetGen.h"

#include <QTransform>

namespace assetgen {
namespace {

// Builds each stamp as a list of shapes in fixed drawing units and writes it as an SVG.
// writeStamps goes through the word table, has the four style functions lay out each word, and
// saves one file per word and style, followed by the two marks. The styles share fittedWord for
// the lettering, and two of them use symbolShape. The order of the shapes is the painting order,
// so backgrounds have to be pushed before the words and symbols on them.
enum class Symbol { check, cross, alert, pencil, copy };

// The name serves twice: in lower case it starts the file names, in upper case it is the text on
// the stamp. "draft" gives draft_label.svg with the word DRAFT. Names must be unique, or a later
// word would overwrite the files of an earlier one.
struct Word {
    const char* name;
    QColor ink;
    Symbol symbol;
};

// These must stay above kWords: objects in one source file are initialised in order of definition,
// and the table copies the colours.
const QColor green(0x1F, 0x8A, 0x4C), red(0xD0, 0x34, 0x2C), blue(0x25, 0x63, 0xC9),
    purple(0x7A, 0x3F, 0xB8), orange(0xE0, 0x6A, 0x10), grey(0x5B, 0x66, 0x75), teal(0x0E, 0x86, 0x80);

// Each row yields four files, so the fourteen words make 56. The symbol shows in the modern style;
// the label style uses it only if it is a check or a cross.
const Word kWords[] = {
    {"approved", green, Symbol::check},   {"rejected", red, Symbol::cross},
    {"draft", blue, Symbol::pencil},      {"final", purple, Symbol::check},
    {"confidential", red, Symbol::alert}, {"urgent", orange, Symbol::alert},
    {"reviewed", blue, Symbol::check},    {"completed", green, Symbol::check},
    {"paid", green, Symbol::check},       {"void", red, Symbol::cross},
    {"copy", grey, Symbol::copy},         {"verified", teal, Symbol::check},
    {"check", green, Symbol::check},      {"close", red, Symbol::cross},
};

// The word's outline scaled down (never up) to fit box, centred in it.
QPainterPath fittedWord(const QString& text, const QFont& f, const QRectF& box)
{
    QPainterPath p = textPath(text, f);
    const QRectF ink = p.boundingRect();
    // The limit of 1.0 keeps short words at the font's own size, so their letters match in height.
    // Ink of 300 by 24 in a box of 194 by 34 gives 0.65 from the width, and that is used.
    const qreal scale = std::min({1.0, box.width() / ink.width(), box.height() / ink.height()});
    // Read from the last call up: ink centre to the origin, scale, then on to the box centre.
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-ink.center().x(), -ink.center().y());
    return t.map(p);
}

// A symbol drawn as strokes inside a square of side s at centre c.
Shape symbolShape(Symbol symbol, QPointF c, qreal s, const QColor& ink, qreal width)
{
    QPainterPath p;
    // Offsets are fractions of half the side, measured from the centre. The stroke adds half its
    // width around them.
    const qreal h = s / 2;
    switch (symbol) {
    case Symbol::check:
        p.moveTo(c + QPointF(-h * 0.62, h * 0.02));
        p.lineTo(c + QPointF(-h * 0.18, h * 0.48));
        p.lineTo(c + QPointF(h * 0.66, -h * 0.50));
        break;
    case Symbol::cross:
        p.moveTo(c + QPointF(-h * 0.5, -h * 0.5));
        p.lineTo(c + QPointF(h * 0.5, h * 0.5));
        p.moveTo(c + QPointF(h * 0.5, -h * 0.5));
        p.lineTo(c + QPointF(-h * 0.5, h * 0.5));
        break;
    case Symbol::alert:
        p.moveTo(c + QPointF(0, -h * 0.62));
        p.lineTo(c + QPointF(0, h * 0.16));
        // A very short line that the round caps from writeSvg turn into a dot.
        p.moveTo(c + QPointF(0, h * 0.58));
        p.lineTo(c + QPointF(0, h * 0.60));
        break;
    case Symbol::pencil:
        p.moveTo(c + QPointF(-h * 0.55, h * 0.55));
        p.lineTo(c + QPointF(-h * 0.42, h * 0.12));
        p.lineTo(c + QPointF(h * 0.28, -h * 0.58));
        p.lineTo(c + QPointF(h * 0.58, -h * 0.28));
        p.lineTo(c + QPointF(-h * 0.12, h * 0.42));
        p.closeSubpath();
        break;
    case Symbol::copy:
        // The front sheet is a closed rectangle; the open line after it shows just the part of the
        // back sheet that sticks out.
        p.addRoundedRect(QRectF(c + QPointF(-h * 0.62, -h * 0.30), QSizeF(h * 0.9, h * 0.92)), h * 0.12, h * 0.12);
        p.moveTo(c + QPointF(-h * 0.30, -h * 0.38));
        p.lineTo(c + QPointF(-h * 0.30, -h * 0.62));
        p.lineTo(c + QPointF(h * 0.60, -h * 0.62));
        p.lineTo(c + QPointF(h * 0.60, h * 0.30));
        p.lineTo(c + QPointF(h * 0.36, h * 0.30));
        break;
    }
    // There is no fill, so the ink goes into the stroke, and a closed symbol such as the pencil
    // stays hollow.
    return {p, Qt::transparent, ink, width};
}

QPainterPath roundedRect(const QRectF& r, qreal radius)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

// A tag label: a solid rounded band with the word knocked out in white.
std::vector<Shape> labelStamp(const Word& w, const QString& text)
{
    std::vector<Shape> shapes;
    // Leaves 3 units free on each side of the 240 by 72 picture that writeStamps sets; the two
    // must change together.
    const QRectF band(3, 3, 234, 66);
    shapes.push_back({roundedRect(band, 14), w.ink});
    shapes.push_back({roundedRect(band.adjusted(5, 5, -5, -5), 10), Qt::transparent, QColor(255, 255, 255, 150), 1.6});
    const QFont f = font(QStringLiteral("Nimbus Sans"), 34, QFont::Bold, 106);
    const bool mark = w.symbol == Symbol::check || w.symbol == Symbol::cross;
    const QRectF box = band.adjusted(20, 16, -20, -16);
    // Here the word has the whole box of 194 by 34 to itself.
    if (!mark) {
        shapes.push_back({fittedWord(text, f, box), Qt::white});
        return shapes;
    }
    // The mark and the word are centred together.
    const qreal markWidth = 26, gap = 10;
    // Fitted into the width that is left beside the mark, 158 units, so that the two together
    // never exceed the box.
    QPainterPath word = fittedWord(text, f, box.adjusted(markWidth + gap, 0, 0, 0));
    // Uses the real width of the word after fitting. A word 100 wide makes a group of 136, which
    // starts at 52 with the band centre at 120; the mark is then centred at 65 and the word starts
    // at 88.
    const qreal groupWidth = markWidth + gap + word.boundingRect().width();
    const qreal left = band.center().x() - groupWidth / 2;
    word.translate(left + markWidth + gap - word.boundingRect().left(), 0);
    shapes.push_back(symbolShape(w.symbol, QPointF(left + markWidth / 2, band.center().y()), markWidth, Qt::white, 5.5));
    shapes.push_back({word, Qt::white});
    return shapes;
}

// The office rubber stamp: a double frame and spaced serif capitals.
std::vector<Shape> classicStamp(const Word& w, const QString& text)
{
    std::vector<Shape> shapes;
    const QRectF outer(4, 4, 252, 82);
    // Half of the 5 unit stroke lies outside the rectangle and still fits in the 4 unit margin.
    shapes.push_back({roundedRect(outer, 7), Qt::transparent, w.ink, 5});
    shapes.push_back({roundedRect(outer.adjusted(8, 8, -8, -8), 3), Qt::transparent, w.ink, 1.8});
    const QFont f = font(QStringLiteral("P052"), 40, QFont::Bold, 112);
    shapes.push_back({fittedWord(text, f, outer.adjusted(26, 24, -26, -24)), w.ink});
    return shapes;
}

// A tinted pill with a round symbol badge and geometric capitals.
std::vector<Shape> modernStamp(const Word& w, const QString& text)
{
    std::vector<Shape> shapes;
    const QRectF pill(3, 3, 254, 74);
    QColor tint = w.ink;
    // Only the fill gets the tint; the border below uses the full ink. writeSvg writes the alpha
    // as a fill-opacity of 0.12.
    tint.setAlphaF(0.12);
    // A radius of 37 is half the height of 74, which makes the ends full half circles.
    shapes.push_back({roundedRect(pill, 37), tint, w.ink, 3.5});
    // Lies at (40, 40), the centre of the left half circle, so the badge keeps an even distance
    // from the rounded edge.
    const QPointF badge(pill.left() + 37, pill.center().y());
    QPainterPath disc;
    disc.addEllipse(badge, 25, 25);
    shapes.push_back({disc, w.ink});
    shapes.push_back(symbolShape(w.symbol, badge, 30, Qt::white, 5));
    const QFont f = font(QStringLiteral("URW Gothic"), 32, QFont::DemiBold, 104);
    // The box runs from x = 76, clear of the badge that ends at 65, to 235, which is 22 short of
    // the right edge. Its 30 units of height are centred on the badge.
    shapes.push_back({fittedWord(text, f, QRectF(badge.x() + 36, pill.top() + 22, pill.right() - badge.x() - 58, 30)), w.ink});
    return shapes;
}

// A round seal: two rings, stars, and the word on a ribbon across the middle.
std::vector<Shape> sealStamp(const Word& w, const QString& text)
{
    std::vector<Shape> shapes;
    const QPointF c(80, 80);
    QPainterPath ring, inner;
    ring.addEllipse(c, 72, 72);
    inner.addEllipse(c, 62, 62);
    shapes.push_back({ring, Qt::transparent, w.ink, 5});
    shapes.push_back({inner, Qt::transparent, w.ink, 1.8});
    // The ribbon reaches past the rings, its ends notched.
    QPainterPath ribbon;
    const qreal top = c.y() - 19, bottom = c.y() + 19;
    ribbon.moveTo(2, top);
    ribbon.lineTo(158, top);
    ribbon.lineTo(150, c.y());
    ribbon.lineTo(158, bottom);
    ribbon.lineTo(2, bottom);
    ribbon.lineTo(10, c.y());
    ribbon.closeSubpath();
    // Pushed after the rings, as its solid fill has to hide them where they pass behind the word.
    shapes.push_back({ribbon, w.ink});
    const QFont f = font(QStringLiteral("Nimbus Sans"), 26, QFont::Bold, 102);
    shapes.push_back({fittedWord(text, f, QRectF(17, top + 9, 126, 20)), Qt::white});
    // One group above the ribbon and one below. The outer stars sit 33 from the middle line and
    // the large one 38, which follows the curve of the ring. The large lower star reaches up to
    // 27, clear of the ribbon edge at 19.
    for (int side : {-1, 1}) {
        QPainterPath stars;
        stars.setFillRule(Qt::WindingFill);
        stars.addPath(starPath(c + QPointF(0, side * 38), 11, 4.6));
        stars.addPath(starPath(c + QPointF(-24, side * 33), 7, 3));
        stars.addPath(starPath(c + QPointF(24, side * 33), 7, 3));
        shapes.push_back({stars, w.ink});
    }
    return shapes;
}

// The form-filling marks: one bold stroke drawing in dark ink.
bool writeMark(const QDir& dir, const QString& name, Symbol symbol)
{
    // The check gets a larger square than the cross, 50 against 44, in the same picture of 64 by
    // 64.
    Shape s = symbolShape(symbol, QPointF(32, 32), symbol == Symbol::check ? 50 : 44, QColor(0x1C, 0x24, 0x30), 8);
    return writeSvg(dir.filePath(name + QStringLiteral(".svg")), QSizeF(64, 64), {s});
}

} // namespace

int writeStamps(const QDir& dir)
{
    int count = 0;
    for (const Word& w : kWords) {
        const QString name = QString::fromLatin1(w.name);
        const QString text = name.toUpper();
        // The shapes of all four styles are built before the first file is written. Each size has
        // to match the coordinates fixed in its style function.
        const struct {
            const char* suffix;
            QSizeF size;
            std::vector<Shape> shapes;
        } styles[] = {
            {"label", QSizeF(240, 72), labelStamp(w, text)},
            {"classic", QSizeF(260, 90), classicStamp(w, text)},
            {"modern", QSizeF(260, 80), modernStamp(w, text)},
            {"seal", QSizeF(160, 160), sealStamp(w, text)},
        };
        // writeSvg returns a bool, which counts as 1 or 0. A file that cannot be opened is left
        // out of the total and the rest still get written; with no such failure the result is 58.
        for (const auto& style : styles)
            count += writeSvg(dir.filePath(name + QLatin1Char('_') + QLatin1String(style.suffix) + QStringLiteral(".svg")),
                              style.size, style.shapes);
    }
    count += writeMark(dir, QStringLiteral("ic_stamp_check1"), Symbol::check);
    count += writeMark(dir, QStringLiteral("ic_stamp_close1"), Symbol::cross);
    return count;
}

} // namespace assetgen
