// Sticker pictures: colour emoji from the Noto Color Emoji font where one
// fits, drawn badges (numbers, grades, labels, feedback words) where none
// does; every picture gets the white die-cut edge and soft shadow of a
// printed sticker.
#include "AssetGen.h"
#include "StickerArt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <cstdio>

namespace assetgen {
namespace {

// The content image's alpha grown by radius pixels (anti-aliased at the edge).
QImage grownAlpha(const QImage& content, int radius)
{
    const int w = content.width(), h = content.height();
    QImage out(w, h, QImage::Format_Alpha8);
    out.fill(0);
    // The alpha values are copied out first, because the search below reads each of them many
    // times and pixel() is slow.
    std::vector<int> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(content.pixel(x, y));
    const qreal r = radius;
    for (int y = 0; y < h; ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            qreal best = 0;
            // Looks for the strongest alpha within reach, weighted by distance. Rows stop early
            // once 255 is found, as nothing can beat it.
            for (int dy = -radius - 1; dy <= radius + 1 && best < 255; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h)
                    continue;
                for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= w)
                        continue;
                    const int a = alpha[size_t(yy) * w + xx];
                    if (a == 0)
                        continue;
                    // Full cover up to radius - 0.5, none from radius + 0.5, and a ramp of one
                    // pixel between: with radius 5, a distance of 5 counts half.
                    const qreal cover = std::clamp(r + 0.5 - std::hypot(qreal(dx), qreal(dy)), 0.0, 1.0);
                    best = std::max(best, a * cover);
                }
            }
            // Steepens the rim so that the edge looks solid: 100 becomes 160, and anything from
            // 160 up is held at 255.
            line[x] = uchar(std::min(255.0, best * 1.6));
        }
    }
    return out;
}

// Three passes of a plain box average come close to a Gaussian blur. Each pass averages along rows
// into tmp, then along columns back into img.
QImage blurred(const QImage& alpha8, int radius)
{
    QImage img = alpha8;
    const int w = img.width(), h = img.height();
    for (int pass = 0; pass < 3; ++pass) {
        // tmp detaches from img on its first write, so the row average reads unchanged pixels.
        QImage tmp = img;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0, n = 0;
                for (int d = -radius; d <= radius; ++d) {
                    // Past the border the edge pixel is repeated, so n is the same everywhere: at
                    // x 0 with radius 2 the columns read are 0, 0, 0, 1, 2.
                    const int xx = std::clamp(x + d, 0, w - 1);
                    sum += img.constScanLine(y)[xx];
                    ++n;
                }
                tmp.scanLine(y)[x] = uchar(sum / n);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0, n = 0;
                for (int d = -radius; d <= radius; ++d) {
                    const int yy = std::clamp(y + d, 0, h - 1);
                    sum += tmp.constScanLine(yy)[x];
                    ++n;
                }
                img.scanLine(y)[x] = uchar(sum / n);
            }
    }
    return img;
}

QImage tinted(const QImage& alpha8, const QColor& colour, qreal opacity)
{
    QImage out(alpha8.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const int a = qRound(alpha8.constScanLine(y)[x] * opacity);
            // setPixel stores the value as given, so it must be premultiplied here to match the
            // format.
            out.setPixel(x, y, qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), a)));
        }
    return out;
}

// The finished sticker: shadow, white edge, then the artwork.
QImage dieCut(const QImage& content, int side)
{
    // The edge grows with the picture but is at least 3 pixels: side 280 gives 10, and sides under
    // 112 give 3.
    const int edge = std::max(3, side / 28);
    const QImage outline = grownAlpha(content, edge);
    QImage result(content.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter p(&result);
    // Painted first so that it lies beneath, moved down by side / 72. It is made from the grown
    // outline, not the artwork, so it shows beyond the white edge.
    p.drawImage(QPointF(0, side / 72.0), tinted(blurred(outline, std::max(1, side / 60)), QColor(20, 24, 40), 0.30));
    p.drawImage(0, 0, tinted(outline, Qt::white, 1.0));
    p.drawImage(0, 0, content);
    p.end();
    return result;
}

} // namespace

int writeStickers(const QDir& dir, int side)
{
    int count = 0;
    // About twice the edge dieCut adds, so the white rim and shadow have room: side 280 gives an
    // inset of 20 and a box of 240. A side of 16 or less leaves no box.
    const int inset = std::max(8, side / 14);
    const QRectF box(inset, inset, side - 2 * inset, side - 2 * inset);
    for (const StickerArt& art : stickerArt()) {
        QImage content(side, side, QImage::Format_ARGB32_Premultiplied);
        content.fill(Qt::transparent);
        {
            // The inner scope ends the painter before dieCut reads content.
            QPainter p(&content);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
            if (!art.draw(p, box)) {
                std::fprintf(stderr, "no picture for %s\n", art.name);
                // Anything partly painted is dropped with content, and the other stickers are
                // still written.
                continue;
            }
        }
        const QImage sticker = dieCut(content, side);
        // PNG is lossless, so the low quality value only asks for stronger compression. The folder
        // must exist already; a failed save just isn't counted.
        if (sticker.save(dir.filePath(QString::fromLatin1(art.name) + QStringLiteral(".png")), "PNG", 9))
            ++count;
    }
    return count;
}

} // namespace assetgen
