/*
 * Turns separate lines of page text into editable blocks. groupLinesIntoBlocks sorts a copy of the
 * lines and walks it once: joins compares each line with the last one taken, and where it fails,
 * makeBlock turns the open group into a PageTextBlock. makeBlock depends on that order and on a
 * non-empty group, because it reads the first line unchecked. Vertical arithmetic is y up, so a
 * line's upper edge is its QRectF bottom().
 */
#include "pagetext/PageTextBlock.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace davu {

namespace {

// Page space is y up: QRectF::top() is the minimum y, bottom() the maximum.
double maxY(const QRectF& r) { return r.bottom(); }
double minY(const QRectF& r) { return r.top(); }

bool joins(const EditableLine& previous, const EditableLine& line)
{
    const double taller = std::max(previous.rect.height(), line.rect.height());
    const double gap = minY(previous.rect) - maxY(line.rect);
    if (!(gap < 0.85 * taller && gap > -0.6 * taller))
        return false;
    // A negative overlap is the horizontal distance between the lines: -5 means they are 5 points
    // apart sideways and may still join.
    const double overlap = std::min(previous.rect.right(), line.rect.right()) - std::max(previous.rect.left(), line.rect.left());
    if (!(overlap > -8))
        return false;
    return std::abs(previous.font.pointSizeF() - line.font.pointSizeF()) <= 2;
}

PageTextBlock makeBlock(const QList<EditableLine>& lines, int pageIndex, bool isScanned,
                        const std::optional<QColor>& background)
{
    PageTextBlock block;
    block.pageIndex = pageIndex;
    block.isScanned = isScanned;
    block.backgroundColor = background;
    block.font = lines.first().font;
    block.color = lines.first().color;
    // The right edge has to be known before the loop below, since a later line may be the widest
    // and decides where earlier paragraphs end.
    double rightEdge = lines.first().rect.right();
    for (const EditableLine& line : lines)
        rightEdge = std::max(rightEdge, line.rect.right());
    double pitches = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const EditableLine& line = lines[i];
        block.pageRect = i == 0 ? line.rect : block.pageRect.united(line.rect);
        block.lineRects.append(line.rect);
        if (i > 0) {
            const EditableLine& previous = lines[i - 1];
            // A line ending well short of the right edge closes its paragraph.
            const double threshold = std::max(12.0, 2.5 * previous.font.pointSizeF());
            // With a 10-point font the threshold is 25: a line ending 30 points short gets a
            // newline, one ending 20 short gets a space.
            const QString separator =
                rightEdge - previous.rect.right() > threshold ? QStringLiteral("\n") : QStringLiteral(" ");
            block.text += separator;
            block.attributedText.append(TextRun{separator, previous.font, previous.color});
            pitches += maxY(previous.rect) - maxY(line.rect);
        }
        block.text += line.text;
        // Taken after the separator and before the line's own runs, so it points at the line's
        // first character: "ab" and "cd" start at 0 and 3.
        block.lineStarts.append(block.attributedText.length());
        block.attributedText.append(line.attributedOrPlain());
        if (line.baseline)
            block.baselines.append(*line.baseline);
    }
    // Baselines are matched to lines by index, so one unknown baseline makes the whole list
    // unusable.
    if (block.baselines.size() != lines.size())
        block.baselines.clear();
    if (lines.size() > 1) {
        // Upper edges at 700, 686 and 672 sum to 28 over two pitches, so the pitch is 14; a
        // natural height of 11.5 leaves a spacing of 2.5.
        const double spacing = pitches / double(lines.size() - 1) - naturalLineHeight(lines.first().font);
        block.lineSpacing = std::isfinite(spacing) && spacing > 0 ? spacing : 0;
    }
    block.attributedText.lineSpacing = block.lineSpacing;
    return block;
}

} // namespace

double naturalLineHeight(const QFont& font)
{
    // Measured on a 72-dot-per-inch device: the screen's density would make
    // the height a third larger on a 96-dpi display and the spacing too small.
    static const QImage pointDevice = [] {
        QImage made(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(72 / 0.0254));
        made.setDotsPerMeterX(dotsPerMeter);
        made.setDotsPerMeterY(dotsPerMeter);
        return made;
    }();
    const QFontMetricsF metrics(font, &pointDevice);
    return metrics.ascent() + metrics.descent() + metrics.leading();
}

AttributedText EditableLine::attributedOrPlain() const
{
    if (!attributed.isEmpty())
        return attributed;
    AttributedText plain;
    plain.append(TextRun{text, font, color.isValid() ? color : QColor(Qt::black)});
    return plain;
}

bool precedesInReadingOrder(const EditableLine& a, const EditableLine& b)
{
    if (std::abs(maxY(a.rect) - maxY(b.rect)) > 2)
        return maxY(a.rect) > maxY(b.rect);
    return a.rect.left() < b.rect.left();
}

QList<PageTextBlock> groupLinesIntoBlocks(const QList<EditableLine>& input, int pageIndex, bool isScanned,
                                          const std::optional<QColor>& backgroundColor)
{
    QList<EditableLine> lines = input;
    // makeBlock and joins look only at neighbours, so the lines must be in order before the loop.
    std::stable_sort(lines.begin(), lines.end(), precedesInReadingOrder);
    QList<PageTextBlock> blocks;
    QList<EditableLine> current;
    for (const EditableLine& line : lines) {
        if (!current.isEmpty() && !joins(current.last(), line)) {
            blocks.append(makeBlock(current, pageIndex, isScanned, backgroundColor));
            current.clear();
        }
        current.append(line);
    }
    // The loop closes a group only when a later line fails to join, so the last group is still
    // open here.
    if (!current.isEmpty())
        blocks.append(makeBlock(current, pageIndex, isScanned, backgroundColor));
    return blocks;
}

PageTextBlock makeEmptyTextBlock(const QRectF& crop, int pageIndex, const QPointF& point)
{
    double width = 240;
    double x = point.x();
    // With the crop's right edge at 612, x = 400 keeps its place and gets width 202, while x = 500
    // gets width 120 and moves left to 482.
    if (crop.right() - 10 < x + 240) {
        width = std::max(crop.right() - 10 - x, 120.0);
        if (width <= 120) {
            width = 120;
            x = std::max(crop.left() + 10, crop.right() - 130);
        }
    }
    // The y stored is the lower edge, 21 points below the typed point, and is raised if it would
    // come too near the crop's bottom.
    const double y = std::max(point.y() - 21, crop.top() + 10);
    PageTextBlock block;
    block.pageIndex = pageIndex;
    block.pageRect = QRectF(x, y, width, 21);
    block.font = QFont(QStringLiteral("Helvetica"));
    block.font.setPointSizeF(14);
    block.color = Qt::black;
    return block;
}

} // namespace davu
