#include "pagetext/PageTextBlock.h"

#include <cmath>

namespace davu {

namespace {

bool joins(const EditableLine& previous, const EditableLine& line)
{
    const double taller = std::max(previous.rect.height(), line.rect.height());
    const double gap = previous.rect.top() - line.rect.bottom(); // y upwards: top() is the minimum y
    if (!(gap < 0.85 * taller && gap > -0.6 * taller))
        return false;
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
    QStringList texts;
    double gaps = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        block.pageRect = i == 0 ? lines[i].rect : block.pageRect.united(lines[i].rect);
        block.lineRects.append(lines[i].rect);
        texts.append(lines[i].text);
        if (i > 0)
            gaps += std::max(0.0, lines[i - 1].rect.top() - lines[i].rect.bottom());
    }
    block.text = texts.join('\n');
    block.lineSpacing = lines.size() > 1 ? gaps / double(lines.size() - 1) : 0;
    return block;
}

} // namespace

QList<PageTextBlock> groupLinesIntoBlocks(const QList<EditableLine>& lines, int pageIndex, bool isScanned,
                                          const std::optional<QColor>& backgroundColor)
{
    QList<PageTextBlock> blocks;
    QList<EditableLine> current;
    for (const EditableLine& line : lines) {
        if (!current.isEmpty() && !joins(current.last(), line)) {
            blocks.append(makeBlock(current, pageIndex, isScanned, backgroundColor));
            current.clear();
        }
        current.append(line);
    }
    if (!current.isEmpty())
        blocks.append(makeBlock(current, pageIndex, isScanned, backgroundColor));
    return blocks;
}

} // namespace davu
