/*
 * Reads SVG path data in a single pass and builds a QPainterPath from it. The main loop takes a
 * command letter, or keeps the last one when a number follows directly, and then reads that
 * command's coordinates through the two scanners. All of them advance one shared cursor, so the
 * order of reads decides which number becomes which coordinate. The current point, the subpath
 * start and the last control point carry over between segments, for relative coordinates, closing
 * and smooth curves.
 */
#include "model/SvgPathParser.h"

#include <charconv>
#include <string>

namespace davu {

// Only a space, a comma or a newline counts as a separator; at any other character the cursor
// stays put.
void skipPathSeparators(qsizetype& cursor, QStringView chars)
{
    while (cursor < chars.size()) {
        const QChar c = chars[cursor];
        if (c != u' ' && c != u',' && c != u'\n')
            break;
        ++cursor;
    }
}

// Takes the longest run that looks like a number, so values may touch: "10-5" reads as 10 then -5,
// and "1.5.5" as 1.5 then .5. Returns 0 when the run is empty or does not convert as a whole, as
// with "1e"; the cursor still stays after the characters taken.
double readPathNumber(qsizetype& cursor, QStringView chars)
{
    skipPathSeparators(cursor, chars);
    const qsizetype start = cursor;
    if (cursor < chars.size() && (chars[cursor] == u'-' || chars[cursor] == u'+'))
        ++cursor;
    bool sawPoint = false;
    while (cursor < chars.size()) {
        const QChar c = chars[cursor];
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            ++cursor;
        } else if (c == u'.' && !sawPoint) {
            sawPoint = true;
            ++cursor;
        } else if (c == u'e' || c == u'E') {
            ++cursor;
            if (cursor < chars.size() && (chars[cursor] == u'-' || chars[cursor] == u'+'))
                ++cursor;
        } else {
            break;
        }
    }
    // Locale-free conversion of exactly the characters taken.
    std::string text = chars.mid(start, cursor - start).toString().toStdString();
    if (text.empty() || text.front() == ' ')
        return 0;
    // std::from_chars accepts a leading minus but no plus, so a plus is stepped over here.
    size_t skip = text.front() == '+' ? 1 : 0;
    if (skip == 1 && (text.size() == 1 || text[1] == '-' || text[1] == '+'))
        return 0;
    double value = 0;
    const char* first = text.data() + skip;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        return 0;
    return value;
}

QPainterPath svgPath(QStringView data)
{
    QPainterPath path;
    // The winding rule is set once the path has elements, so that empty data
    // gives a path without any.
    auto finished = [&path]() -> QPainterPath {
        if (path.elementCount() > 0)
            path.setFillRule(Qt::WindingFill);
        return path;
    };
    qsizetype cursor = 0;
    QPointF current, subpathStart, control;
    QChar command = u' ';
    QChar previous = u' ';
    for (;;) {
        skipPathSeparators(cursor, data);
        if (cursor >= data.size())
            break;
        const qsizetype before = cursor;
        const QChar c = data[cursor];
        // An e or E belongs to a number's exponent and is never taken as a command.
        if (c.isLetter() && c != u'e' && c != u'E') {
            command = c;
            ++cursor;
        } else if (!c.isDigit() && c != u'.' && c != u'-' && c != u'+' && c != u'e' && c != u'E') {
            return finished(); // neither a command nor a number
        }
        const bool relative = command.isLower();
        const char op = char(command.toUpper().unicode());
        // A copy taken before the segment is read, so all points of one relative curve are
        // measured from its start. From (10,10), "c1 1 2 2 3 0" gives (11,11), (12,12) and the end
        // (13,10).
        const QPointF origin = relative ? current : QPointF();
        auto point = [&]() {
            // Two separate statements fix the order of the reads; as constructor arguments, y
            // could be read before x.
            const double x = readPathNumber(cursor, data);
            const double y = readPathNumber(cursor, data);
            return QPointF(x, y) + origin;
        };
        switch (op) {
        case 'M': {
            current = point();
            subpathStart = current;
            path.moveTo(current);
            // Further pairs after a move are lines: "M0 0 10 0" moves to (0,0) and then draws to
            // (10,0).
            command = relative ? u'l' : u'L';
            previous = u'M';
            break;
        }
        case 'L':
            current = point();
            path.lineTo(current);
            previous = u'L';
            break;
        case 'H':
            current.setX(readPathNumber(cursor, data) + origin.x());
            path.lineTo(current);
            previous = u'H';
            break;
        case 'V':
            current.setY(readPathNumber(cursor, data) + origin.y());
            path.lineTo(current);
            previous = u'V';
            break;
        case 'C': {
            const QPointF c1 = point();
            const QPointF c2 = point();
            const QPointF end = point();
            path.cubicTo(c1, c2, end);
            control = c2;
            current = end;
            previous = u'C';
            break;
        }
        case 'S': {
            // Mirrors the last control point about the current point to keep the join smooth:
            // current (10,0) and control (8,4) give (12,-4). S also records itself as C, so a run
            // of S commands keeps mirroring; after anything else the current point is used.
            const QPointF c1 = (previous == u'C') ? 2 * current - control : current;
            const QPointF c2 = point();
            const QPointF end = point();
            path.cubicTo(c1, c2, end);
            control = c2;
            current = end;
            previous = u'C';
            break;
        }
        case 'Q': {
            const QPointF c1 = point();
            const QPointF end = point();
            path.quadTo(c1, end);
            control = c1;
            current = end;
            previous = u'Q';
            break;
        }
        case 'T': {
            // The same mirroring, but only after Q or T. The derived control point is stored, so
            // the next T continues from it.
            const QPointF c1 = (previous == u'Q') ? 2 * current - control : current;
            const QPointF end = point();
            path.quadTo(c1, end);
            control = c1;
            current = end;
            previous = u'Q';
            break;
        }
        case 'Z':
            // Numbers straight after a close end the parse (blank command).
            if (cursor == before)
                return finished();
            path.closeSubpath();
            // A relative command after the close is measured from the subpath's start, not from
            // the last point drawn.
            current = subpathStart;
            command = u' ';
            previous = u'Z';
            break;
        default:
            // Arcs, unknown letters and numbers without a command end the parse.
            return finished();
        }
        if (cursor == before)
            return finished(); // nothing could be read: stop rather than spin
    }
    return finished();
}

} // namespace davu
