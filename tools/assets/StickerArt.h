#pragma once
// The artwork of each sticker, by asset name, in picker order.
#include <QPainter>
#include <QRectF>
#include <functional>
#include <optional>
#include <vector>

namespace assetgen {

struct StickerArt {
    const char* name;
    // Draws the artwork into box; false when it cannot (a missing glyph).
    std::function<bool(QPainter&, const QRectF&)> draw;
};

const std::vector<StickerArt>& stickerArt();

// How an emoji's colours are changed: hue gives its saturated pixels another
// hue (degrees), vivid also saturates muted ones, silver turns it grey.
struct Recolour {
    enum class Mode { none, hue, vivid, silver };
    Mode mode = Mode::none;
    int hue = 0;
};

// A colour emoji glyph fitted into box.
bool drawEmoji(QPainter& p, const QRectF& box, char32_t codepoint, Recolour recolour = {});

// Drawn badges.
void numberBadge(QPainter& p, const QRectF& box, int n);
void gradeBadge(QPainter& p, const QRectF& box, const QString& text, const QColor& ink);
void feedbackBadge(QPainter& p, const QRectF& box, const QString& text, const QColor& colour);
void labelTag(QPainter& p, const QRectF& box, const QString& text, const QColor& colour);
void outlineStar(QPainter& p, const QRectF& box);
void starCircle(QPainter& p, const QRectF& box);
void outlineHeart(QPainter& p, const QRectF& box);
void pixelHeart(QPainter& p, const QRectF& box);
void rainbowHeart(QPainter& p, const QRectF& box);
void emptyBox(QPainter& p, const QRectF& box);
void markCircle(QPainter& p, const QRectF& box, const QColor& colour, char mark); // 'v', 'x' or '!'
void progressRing(QPainter& p, const QRectF& box);
void laurel(QPainter& p, const QRectF& box);
void starMedal(QPainter& p, const QRectF& box);
void shieldStar(QPainter& p, const QRectF& box);
void techCloud(QPainter& p, const QRectF& box);

} // namespace assetgen
