// Every tool and command icon of the icon table, plain and tinted as the
// tool row shows them.
#include "Gallery.h"

#include "platform/gui/SystemIcons.h"

#include <QPainter>

using namespace davu;

DAVU_GALLERY(tool_icons)
{
    QStringList ids;
    // The prefix is ten characters long, so mid(10) leaves the bare id used as the caption. The
    // drawing loop puts the same prefix back to look the icon up, so the two must change together.
    for (const QString& name : SystemIcons::assetNames())
        if (name.startsWith(QStringLiteral("ReroDarez/")))
            ids << name.mid(10);
    const int columns = 10, cellW = 120, cellH = 72, margin = 16;
    // Rounds up so that a part-filled last row still gets its height: 23 ids give (23 + 9) / 10 =
    // 3 rows.
    const int rows = int((ids.size() + columns - 1) / columns);
    QImage sheet(margin * 2 + columns * cellW, margin * 2 + rows * cellH, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QFont caption;
    caption.setPixelSize(10);
    p.setFont(caption);
    for (int i = 0; i < ids.size(); ++i) {
        const QRectF cell(margin + (i % columns) * cellW, margin + (i / columns) * cellH, cellW, cellH);
        const IconImage icon = SystemIcons::asset(QStringLiteral("ReroDarez/") + ids[i]);
        // The 28 unit square is centred across the cell and ends 36 below its top, which leaves 6
        // units clear before the caption starts at 42.
        const QRectF target(cell.center().x() - 14, cell.top() + 8, 28, 28);
        // Template icons are turned into an image in the blue tint at scale 2; the others draw
        // themselves with no tint passed.
        if (icon.isTemplate())
            p.drawImage(target, icon.toImage(target.size(), 2, QColor(0x1F, 0x6F, 0xEB)));
        else
            icon.draw(p, target);
        p.setPen(QColor(0x55, 0x5B, 0x66));
        p.drawText(QRectF(cell.left(), cell.top() + 42, cell.width(), 16), Qt::AlignHCenter, ids[i]);
    }
    p.end();
    gallery::save(sheet, out, QStringLiteral("tool_icons"));
}
