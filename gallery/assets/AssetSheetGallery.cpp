// One contact sheet of every stamp, mark and sticker picture, as the pickers
// group them.
#include "Gallery.h"

#include "model/StampRegistry.h"
#include "model/StickerRegistry.h"
#include "platform/core/NamedImage.h"

#include <QPainter>

using namespace davu;

namespace {

// Lays out titled groups of pictures on one image, in two passes over the same list of sections.
// The first pass adds up the height so the image can be created, and the second draws titles,
// pictures and captions. Both passes work out columns and rows from the cell size in the same way
// and must stay in step, or the last sections would be cut off or leave a gap. A picture that
// cannot be drawn becomes a tinted block and is counted, but does not stop the sheet.
struct Section {
    QString title;
    std::vector<QString> names;
    QSizeF cell;
};

} // namespace

DAVU_GALLERY(stamps_and_stickers)
{
    std::vector<Section> sections;
    for (const auto& g : StampRegistry::groups()) {
        // The first picture decides the cell for its whole group, so a group must not be empty. At
        // 100 x 100, 100 < 150 holds and the cells are square; at 300 x 100 they are wide.
        const QSizeF natural = NamedImage::naturalSize(g.assetNames.front());
        const bool round = natural.width() < natural.height() * 1.5;
        sections.push_back({QStringLiteral("Stamps: ") + g.name, g.assetNames, round ? QSizeF(150, 150) : QSizeF(220, 96)});
    }
    sections.push_back({QStringLiteral("Fill marks"), {QStringLiteral("ic_stamp_check1"), QStringLiteral("ic_stamp_close1")},
                        QSizeF(110, 110)});
    for (const auto& g : StickerRegistry::groups())
        sections.push_back({QStringLiteral("Stickers: ") + g.name, g.assetNames, QSizeF(110, 110)});

    const int width = 1560, margin = 24, header = 34, caption = 16;
    int height = margin;
    for (const Section& s : sections) {
        // The usable width is 1560 - 48 = 1512, which gives 10 columns of 150, 6 of 220 or 13 of
        // 110.
        const int perRow = int((width - 2 * margin) / s.cell.width());
        // Rounds up, so a partly filled row counts in full: 14 names in 13 columns give (14 + 12)
        // / 13 = 2 rows.
        const int rows = int((s.names.size() + perRow - 1) / perRow);
        // Two rows of 110-high cells take 34 + 2 * 126 + 10 = 296.
        height += header + rows * int(s.cell.height() + caption) + 10;
    }
    height += margin;

    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xF4, 0xF5, 0xF7));
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    QFont titleFont;
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    QFont captionFont;
    captionFont.setPixelSize(10);
    int y = margin;
    int missing = 0;
    for (const Section& s : sections) {
        p.setFont(titleFont);
        p.setPen(QColor(0x22, 0x26, 0x30));
        p.drawText(QPointF(margin, y + 22), s.title);
        y += header;
        const int perRow = int((width - 2 * margin) / s.cell.width());
        for (size_t i = 0; i < s.names.size(); ++i) {
            // Column is the remainder and row the quotient. With 13 columns, i = 15 lands in
            // column 2 of row 1, at x = 24 + 2 * 110 = 244.
            const QRectF cell(margin + (i % perRow) * s.cell.width(), y + (i / perRow) * (s.cell.height() + caption),
                              s.cell.width(), s.cell.height());
            const QRectF art = cell.adjusted(8, 8, -8, -8);
            // draw reports failure by returning false.
            if (!NamedImage::draw(p, s.names[i], art)) {
                ++missing;
                p.fillRect(art, QColor(255, 0, 0, 60));
            }
            // Set again for each caption, because the section title leaves its larger font on the
            // painter.
            p.setFont(captionFont);
            p.setPen(QColor(0x6B, 0x72, 0x80));
            p.drawText(QRectF(cell.left(), cell.bottom(), cell.width(), caption), Qt::AlignHCenter | Qt::AlignTop,
                       s.names[i]);
        }
        const int rows = int((s.names.size() + perRow - 1) / perRow);
        // Together with the header step above, this must advance by the same amount as the height
        // pass.
        y += rows * int(s.cell.height() + caption) + 10;
    }
    // The painter has to be finished with the image before it is saved.
    p.end();
    if (missing)
        qWarning("%d pictures missing", missing);
    gallery::save(sheet, out, QStringLiteral("stamps_and_stickers"));
}
