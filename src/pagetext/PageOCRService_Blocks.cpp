/*
 * Turns recognized lines into editable text blocks with an estimated font, ink colour and
 * background. textBlocks() drops lines that overlap areas to avoid, fits a font and an ink colour
 * to each remaining line, groups the lines, and then samples a background per block. The colour
 * estimates share one path: pixelRect() maps a page rectangle into the bitmap, samplePixels()
 * thins it out and medianColor() reduces the samples to one colour. When there is too little to
 * sample, ink falls back to black and background to white.
 */
#include "pagetext/PageOCRService.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace davu {

namespace {

const QString& tallCharacters()
{
    static const QString set = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789bdfhkltÀÁẢÃẠĂẰẮẲẴẶÂẦẤẨẪẬÈÉẺẼẸÊỀẾỂỄỆÌÍỈĨỊÒÓỎÕỌÔỒỐỔỖỘƠỜỚỞỠỢÙÚỦŨỤƯỪỨỬỮỰỲÝỶỸỴĐ"
        "àáảãạăằắẳẵặâầấẩẫậèéẻẽẹêềếểễệìíỉĩịđ");
    return set;
}

const QString& descenderCharacters()
{
    static const QString set = QStringLiteral("gjpqyỵợựụ");
    return set;
}

bool containsAny(const QString& text, const QString& set)
{
    return std::any_of(text.begin(), text.end(), [&](QChar c) { return set.contains(c); });
}

double area(const QRectF& r)
{
    return r.width() * r.height();
}

// The font families are searched once; without Helvetica the general system font stands in.
QFont pageFont(double size)
{
    static const bool hasHelvetica = QFontDatabase::families().contains(QStringLiteral("Helvetica"));
    QFont font = hasHelvetica ? QFont(QStringLiteral("Helvetica")) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(size);
    return font;
}

// Width of the text in points: measured on a device of 72 dots per inch.
double textWidth(const QString& text, const QFont& font)
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // 72 / 0.0254 is 2834.6 dots per metre. At this resolution one pixel equals one point, so
        // the advance can be compared with page rectangles.
        image.setDotsPerMeterX(2835); // 72 dpi
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return QFontMetricsF(font, &device).horizontalAdvance(text);
}

// The weights add up to 1000, so the result stays within 0 to 255.
int luminance(const PageOCRService::Sample& s)
{
    return (299 * s[0] + 587 * s[1] + 114 * s[2]) / 1000;
}

} // namespace

// Estimates the size from the height first, then corrects it by the width. A recognized box hugs
// the glyphs, so its share of the font size depends on the letters: "Hay" has a tall letter and a
// descender, so a box 14.1 high gives 14.1 / 0.94 = 15.
QFont PageOCRService::fitFont(const QString& text, const QRectF& rect)
{
    const bool tall = containsAny(text, tallCharacters());
    const bool desc = containsAny(text, descenderCharacters());
    const double ratio = tall && desc ? 0.94 : tall ? 0.73 : desc ? 0.74 : 0.53;
    double size = std::clamp(rect.height() / ratio, 4.0, 200.0);
    const double w = textWidth(text, pageFont(size));
    if (w > 1.0 && rect.width() > 4.0) {
        const double r = rect.width() / w;
        // Width differences up to 12 percent are left alone, and the correction is limited: a
        // ratio of 1.2 turns size 15 into 18, while 0.5 counts as 0.7 and gives 10.5.
        if (std::abs(r - 1) > 0.12)
            size *= std::clamp(r, 0.7, 1.3);
    }
    // Clamped again because the correction can leave the range, as 200 x 1.3 does.
    return pageFont(std::clamp(size, 4.0, 200.0));
}

// Page y runs up and bitmap rows run down; mapRect() returns an upright rectangle in spite of the
// flip. What remains inside the bitmap must be at least one pixel each way.
std::optional<QRectF> PageOCRService::pixelRect(const PageResult& result, const QRectF& pageRect)
{
    const QRectF mapped = result.pageToImage.mapRect(pageRect);
    const QRectF bounds(0, 0, result.pageImage.width(), result.pageImage.height());
    const QRectF clipped = mapped.intersected(bounds);
    if (clipped.isEmpty() || clipped.width() < 1 || clipped.height() < 1)
        return std::nullopt;
    return clipped;
}

std::optional<std::vector<PageOCRService::Sample>> PageOCRService::samplePixels(const QImage& image, const QRectF& rect,
                                                                                int maxSamples)
{
    const QRectF clipped = rect.intersected(QRectF(0, 0, image.width(), image.height()));
    if (clipped.isEmpty() || clipped.width() < 1 || clipped.height() < 1)
        return std::nullopt;
    const QRect integral = clipped.toAlignedRect().intersected(image.rect());
    const QImage part = image.copy(integral);
    if (part.isNull())
        return std::nullopt;
    // Shrinks the longer side to 64 pixels and never enlarges: 640 x 20 becomes 64 x 2. The fast
    // scaling picks existing pixels instead of blending them, so ink and paper do not mix into
    // colours that are not on the page.
    const double factor = std::min(64.0 / std::max(part.width(), part.height()), 1.0);
    const int w = std::max(1, int(part.width() * factor));
    const int h = std::max(1, int(part.height() * factor));
    const QImage small = part.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (small.isNull())
        return std::nullopt;
    const int total = w * h;
    // The reduced image has at most 64 x 64 = 4096 pixels, so with the 4096 passed in this code
    // the step is 1 and each pixel is used.
    const int step = std::max(total / std::max(maxSamples, 1), 1);
    std::vector<Sample> samples;
    for (int i = 0; i < total; i += step) {
        const uchar* px = small.constScanLine(i / w) + (i % w) * 4;
        samples.push_back({px[0], px[1], px[2]});
    }
    return samples;
}

// Takes the median of each channel on its own, so the result may be a colour that no single sample
// has. An even count uses the upper middle: 10, 20, 30, 40 gives 30.
QColor PageOCRService::medianColor(const std::vector<Sample>& samples)
{
    if (samples.empty())
        return QColor(0, 0, 0);
    int out[3];
    for (int c = 0; c < 3; ++c) {
        std::vector<int> channel;
        channel.reserve(samples.size());
        for (const Sample& s : samples)
            channel.push_back(s[size_t(c)]);
        std::sort(channel.begin(), channel.end());
        out[c] = channel[channel.size() / 2];
    }
    return QColor(out[0], out[1], out[2]);
}

QColor PageOCRService::inkColor(const PageResult& result, const QRectF& rect)
{
    const auto pixels = pixelRect(result, rect);
    if (!pixels)
        return QColor(0, 0, 0);
    auto samples = samplePixels(result.pageImage, *pixels, 4096);
    if (!samples || samples->size() < 16)
        return QColor(0, 0, 0);
    std::stable_sort(samples->begin(), samples->end(),
                     [](const Sample& a, const Sample& b) { return luminance(a) < luminance(b); });
    // The darkest quarter is taken as ink and the rest as paper and soft edges. With at least 16
    // samples, four or more remain.
    samples->resize(samples->size() / 4);
    const QColor c = medianColor(*samples);
    // Dark and nearly grey ink becomes pure black: 40, 40, 45 does, while the dark blue 20, 20, 60
    // keeps its colour.
    if (c.valueF() < 0.25 && c.hsvSaturationF() < 0.2)
        return QColor(0, 0, 0);
    return c;
}

// Samples four strips around the rectangle, above, below, left and right, in bitmap pixels. Strips
// that fall outside the bitmap add nothing.
std::vector<PageOCRService::Sample> PageOCRService::ringSamples(const PageResult& result, const QRectF& rect,
                                                                double margin)
{
    std::vector<Sample> out;
    const auto o = pixelRect(result, rect.adjusted(-margin, -margin, margin, margin));
    const auto n = pixelRect(result, rect);
    if (!o || !n)
        return out;
    // A margin of 3 points at a scale of 4.17 gives a top strip 12 pixels high.
    const double band = std::max(1, int(margin * result.imageScale));
    const QRectF strips[4] = {
        QRectF(o->left(), o->top(), o->width(), band),
        QRectF(o->left(), n->bottom(), o->width(), std::max(o->bottom() - n->bottom(), 1.0)),
        QRectF(o->left(), n->top(), std::max(n->left() - o->left(), 1.0), n->height()),
        QRectF(n->right(), n->top(), std::max(o->right() - n->right(), 1.0), n->height()),
    };
    for (const QRectF& strip : strips) {
        if (auto samples = samplePixels(result.pageImage, strip, 4096))
            out.insert(out.end(), samples->begin(), samples->end());
    }
    return out;
}

QColor PageOCRService::sampleBackgroundColor(const QList<QRectF>& rects, const PageResult& result)
{
    std::vector<Sample> samples;
    for (const QRectF& r : rects) {
        auto ring = ringSamples(result, r, 3.0);
        samples.insert(samples.end(), ring.begin(), ring.end());
    }
    const QColor white(255, 255, 255);
    if (samples.size() < 24)
        return white;
    std::vector<Sample> light;
    for (const Sample& s : samples) {
        // The shift divides by 1024 instead of 1000, so white comes out as 249. A grey of 128
        // gives 125 and counts as light; 127 gives 124 and does not.
        if (((299 * s[0] + 587 * s[1] + 114 * s[2]) >> 10) > 124)
            light.push_back(s);
    }
    const size_t count = samples.size();
    // Of 40 samples 12 must be light, of 400 a quarter, 100. Below that the background is taken as
    // dark and the median of all samples is used.
    const bool useLight = (count < 48 && light.size() >= 12) || (count >= 48 && light.size() >= count / 4);
    if (!useLight)
        return medianColor(samples);
    double mean = 0;
    for (const Sample& s : light)
        mean += double((299 * s[0] + 587 * s[1] + 114 * s[2]) >> 10);
    mean /= double(light.size());
    double variance = 0;
    for (const Sample& s : light) {
        const double d = double((299 * s[0] + 587 * s[1] + 114 * s[2]) >> 10) - mean;
        variance += d * d;
    }
    // Light samples that spread this widely do not show one plain colour, so white is used.
    if (std::sqrt(variance / double(light.size())) > 38.0)
        return white;
    const QColor c = medianColor(light);
    if (c.redF() > 0.97 && c.greenF() > 0.97 && c.blueF() > 0.97)
        return white;
    return c;
}

QList<PageTextBlock> PageOCRService::textBlocks(const PageResult& result, int pageIndex, const QList<QRectF>& avoidRects)
{
    QList<EditableLine> lines;
    for (const OCRLine& line : result.lines) {
        const double a = area(line.rectPage);
        // Also keeps the division by the line's area below from dividing by zero.
        if (a <= 0)
            continue;
        bool skip = false;
        for (const QRectF& avoid : avoidRects) {
            const QRectF i = line.rectPage.intersected(avoid);
            if (i.isEmpty())
                continue;
            const double u = a + area(avoid) - area(i);
            // Two tests, since overlap relative to the union misses a small line in a large area:
            // a line of 1000 square points inside one of 20000 scores only 0.05, but is covered
            // completely and so is skipped.
            if ((u > 0 && area(i) / u > 0.2) || area(i) / a > 0.6) {
                skip = true;
                break;
            }
        }
        if (skip)
            continue;
        lines.append(EditableLine{line.rectPage, line.text, fitFont(line.text, line.rectPage),
                                  inkColor(result, line.rectPage)});
    }
    if (lines.isEmpty())
        return {};
    QList<PageTextBlock> blocks = groupLinesIntoBlocks(lines, pageIndex, true, std::nullopt);
    // Done after grouping because the samples come from around all the lines of a block.
    for (PageTextBlock& block : blocks)
        block.backgroundColor = sampleBackgroundColor(block.lineRects, result);
    return blocks;
}

} // namespace davu
