/*
 * Builds the table of stickers, pairing an asset name with a function that paints its picture into
 * a box and tells whether it could. Small factories turn code points, texts and colours into such
 * functions, and buildArt lists them in order. The emoji kinds all go through drawEmoji, which
 * takes a cropped glyph from a cache, recolours a copy if asked and scales it to fit; the others
 * call badge painters and report success. Nothing is painted while the table is built, so a glyph
 * is first looked up when a sticker is drawn.
 */
#include "StickerArt.h"

#include "AssetGen.h"

#include <QFontMetricsF>
#include <QHash>

namespace assetgen {
namespace {

// The glyph rendered large and cropped to its ink.
QImage emojiImage(char32_t cp)
{
    // Kept for the whole run, since several stickers use the same code point and the pixel scan
    // below is slow. The key is the code point alone, so only the uncoloured picture may be stored
    // here.
    static QHash<char32_t, QImage> cache;
    if (auto it = cache.constFind(cp); it != cache.constEnd())
        return *it;
    QFont f(QStringLiteral("Noto Color Emoji"));
    f.setPixelSize(136);
    QImage img;
    // A code point reported as not in the font leaves img null, which drawEmoji passes on as
    // false.
    if (QFontMetricsF(f).inFontUcs4(cp)) {
        // The canvas is nearly twice the font's pixel size, which leaves room around the centred
        // glyph; the spare margin is cropped away below.
        img = QImage(260, 260, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 260, 260), Qt::AlignCenter, QString::fromUcs4(&cp, 1));
        // Painting has to end here, because the pixels are read next and img is then replaced
        // while p is still in scope.
        p.end();
        // The bounds start inside out, so the first ink pixel sets all four, and r stays -1 if
        // there is none.
        int l = img.width(), t = img.height(), r = -1, b = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 8) {
                    // Only pixels with alpha above 8 count as ink, so a nearly invisible fringe
                    // doesn't widen the crop and shrink the picture when it is fitted into its
                    // box.
                    l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
                }
        // Both bounds are inclusive, hence the + 1: ink in columns 60 to 199 gives a width of 140.
        // A glyph without ink becomes a null image, treated just like a missing one.
        img = r < 0 ? QImage() : img.copy(l, t, r - l + 1, b - t + 1);
    }
    // Null results are stored too, so a missing glyph is looked up once and not again at each use.
    cache.insert(cp, img);
    return img;
}

// Changes the colour of each visible pixel and keeps its alpha, so the outline stays smooth. The
// image comes by value and is detached on writing, which leaves the cached original as it was.
QImage recoloured(QImage img, Recolour recolour)
{
    // Straight alpha is needed here: in the premultiplied format a half transparent pixel is
    // stored darkened, and its value would be misjudged.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor c = QColor::fromRgba(img.pixel(x, y));
            // Fully transparent pixels have no colour to change.
            if (c.alpha() == 0)
                continue;
            switch (recolour.mode) {
            case Recolour::Mode::none:
                break;
            case Recolour::Mode::silver: {
                // Grey is brightened and lifted, then tilted slightly to blue. A grey of 100 gives
                // v = 126 and the colour 120, 126, 131; black becomes 17, 18, 18, so dark parts
                // don't stay fully black. Light greys are held at 255.
                const int v = qBound(0, qRound(qGray(c.rgb()) * 1.08 + 18), 255);
                c.setRgb(int(v * 0.96), v, std::min(255, int(v * 1.04)), c.alpha());
                break;
            }
            // Nearly grey pixels, with saturation 12 or less, keep their colour, so white and
            // black details survive. Others take the new hue and grow stronger: saturation 40 and
            // value 160 become 110 and 192, and saturation is full from 113 up.
            case Recolour::Mode::vivid:
                if (c.hsvSaturation() > 12)
                    c.setHsv(recolour.hue, std::min(255, c.hsvSaturation() * 2 + 30), std::min(255, c.value() * 9 / 8 + 12), c.alpha());
                break;
            // The threshold is higher than for vivid, as saturation and value stay as they are
            // here: only clearly coloured pixels move to the new hue, and their shading is kept.
            case Recolour::Mode::hue:
                if (c.hsvSaturation() > 40)
                    c.setHsv(recolour.hue, c.hsvSaturation(), c.value(), c.alpha());
                break;
            }
            img.setPixel(x, y, c.rgba());
        }
    return img;
}

// The fallback is tried only when the first glyph has no picture; 0 stands for no fallback.
// drawEmoji paints nothing when it fails, so the second glyph starts on a clean box.
auto emoji(char32_t cp, char32_t fallback = 0)
{
    return [cp, fallback](QPainter& p, const QRectF& box) {
        return drawEmoji(p, box, cp) || (fallback && drawEmoji(p, box, fallback));
    };
}
auto hueEmoji(char32_t cp, int hue)
{
    return [cp, hue](QPainter& p, const QRectF& box) { return drawEmoji(p, box, cp, {Recolour::Mode::hue, hue}); };
}
auto vividEmoji(char32_t cp, int hue)
{
    return [cp, hue](QPainter& p, const QRectF& box) { return drawEmoji(p, box, cp, {Recolour::Mode::vivid, hue}); };
}
// The hue is left at its default 0, which the silver mode doesn't read.
auto silverEmoji(char32_t cp)
{
    return [cp](QPainter& p, const QRectF& box) { return drawEmoji(p, box, cp, {Recolour::Mode::silver}); };
}
// A main emoji with a smaller one over its lower right corner.
auto withBadge(char32_t cp, char32_t badge)
{
    return [cp, badge](QPainter& p, const QRectF& box) {
        // The main emoji takes the upper left 86% of the box and the badge the lower right 46%. In
        // a box 100 wide they span 0 to 86 and 54 to 100, overlapping by 32.
        const QRectF main = box.adjusted(0, 0, -box.width() * 0.14, -box.height() * 0.14);
        const QRectF small(box.right() - box.width() * 0.46, box.bottom() - box.height() * 0.46,
                           box.width() * 0.46, box.height() * 0.46);
        // The order puts the badge on top. If only the badge is missing, the main emoji is already
        // painted when false is returned, so the caller has to discard the picture.
        return drawEmoji(p, main, cp) && drawEmoji(p, small, badge);
    };
}
// Several copies of one emoji at given centres and sizes (fractions of box).
auto group(char32_t cp, std::vector<QRectF> parts)
{
    // The parts are copied into the function, which lives on in the table after this call. They
    // are painted in list order, so a later copy covers an earlier one where they overlap.
    // Fractions scale with the box: x 0.31 and width 0.38 in a box 200 wide at 10 start at 72 and
    // span 76.
    return [cp, parts](QPainter& p, const QRectF& box) {
        for (const QRectF& r : parts)
            if (!drawEmoji(p, QRectF(box.x() + r.x() * box.width(), box.y() + r.y() * box.height(),
                                     r.width() * box.width(), r.height() * box.height()), cp))
                return false;
        return true;
    };
}
// Adapts a painter that returns nothing to the table's signature. Such art needs no emoji picture,
// so it reports success every time.
template <typename F>
auto drawn(F f)
{
    return [f](QPainter& p, const QRectF& box) {
        f(p, box);
        return true;
    };
}

// At namespace scope, so the lambdas in buildArt can use these without capturing them.
const QColor coral(0xFF, 0x5A, 0x5F), orange(0xF7, 0x8C, 0x1F), teal(0x14, 0xA8, 0x9A), blue(0x2F, 0x7B, 0xF5),
    purple(0x83, 0x4B, 0xE0), pink(0xF0, 0x3E, 0x8E), green(0x22, 0xA3, 0x4F), indigo(0x45, 0x4D, 0xC8),
    gold(0xE8, 0xA3, 0x12), red(0xD8, 0x2C, 0x2C);

// Only the pointer to the text is captured, and it is read at each draw, so the text must live as
// long as the table; string literals do. The same holds for grade and label.
auto feedback(const char* text, QColor colour)
{
    return drawn([text, colour](QPainter& p, const QRectF& b) { feedbackBadge(p, b, QString::fromUtf8(text), colour); });
}
auto grade(const char* text, QColor ink = red)
{
    return drawn([text, ink](QPainter& p, const QRectF& b) { gradeBadge(p, b, QString::fromUtf8(text), ink); });
}
auto label(const char* text, QColor colour)
{
    return drawn([text, colour](QPainter& p, const QRectF& b) { labelTag(p, b, QString::fromUtf8(text), colour); });
}

std::vector<StickerArt> buildArt()
{
    // The table is put together in three steps, this list, the numbers and then rest, because its
    // order is the picker's order. A new sticker goes where it should appear, and its name also
    // becomes its file name.
    std::vector<StickerArt> art = {
        // Reactions
        {"react_happy", emoji(0x1F60A)}, {"react_love", emoji(0x1F60D)}, {"react_laugh", emoji(0x1F602)},
        {"react_star_struck", emoji(0x1F929)}, {"react_wow", emoji(0x1F62E)}, {"react_cool", emoji(0x1F60E)},
        {"react_wink", emoji(0x1F609)}, {"react_kiss", emoji(0x1F618)}, {"react_think", emoji(0x1F914)},
        {"react_meh", emoji(0x1F610)}, {"react_sad", emoji(0x1F61E)}, {"react_cry", emoji(0x1F62D)},
        {"react_angry", emoji(0x1F620)}, {"react_nervous", emoji(0x1F62C)}, {"react_sleepy", emoji(0x1F634)},
        {"react_silly", emoji(0x1F92A)},
        // Feedback
        {"fb_great", feedback("Great!", coral)}, {"fb_well_done", feedback("Well\ndone!", green)},
        {"fb_awesome", feedback("Awe-\nsome!", purple)}, {"fb_perfect", feedback("Perfect!", blue)},
        {"fb_good_job", feedback("Good\njob!", orange)}, {"fb_super", feedback("Super!", pink)},
        {"fb_nice", feedback("Nice!", teal)}, {"fb_wow", feedback("WOW!", indigo)},
        {"fb_bravo", feedback("Bravo!", red)}, {"fb_excellent", feedback("Excel-\nlent!", gold)},
        {"fb_keep_up", feedback("Keep it\nup!", blue)}, {"fb_love_it", feedback("Love\nit!", pink)},
        {"fb_top", feedback("Top!", green)}, {"fb_yes", feedback("Yes!", coral)},
    };
    // Numbers
    static const char* const numberNames[] = {"num_n1", "num_n2", "num_n3", "num_n4", "num_n5",
                                              "num_n6", "num_n7", "num_n8", "num_n9", "num_n10",
                                              "num_n11", "num_n12", "num_n13", "num_n14", "num_n15"};
    // n is captured by value, since the loop is long over when the badge is drawn. Names count
    // from 0 and badges from 1, so num_n1 at index 0 shows 1; raising the limit needs more names
    // too.
    for (int n = 1; n <= 15; ++n)
        art.push_back({numberNames[n - 1], drawn([n](QPainter& p, const QRectF& b) { numberBadge(p, b, n); })});
    const std::vector<StickerArt> rest = {
        // Grades
        {"g_aplus", grade("A+")}, {"g_a", grade("A")}, {"g_bplus", grade("B+")}, {"g_b", grade("B")},
        {"g_cplus", grade("C+")}, {"g_c", grade("C")}, {"g_d", grade("D")}, {"g_f", grade("F")},
        {"g_100", grade("100")}, {"g_95", grade("95")}, {"g_90", grade("90")}, {"g_pass", grade("PASS", green)},
        {"g_1010", grade("10/10")}, {"g_100pct", grade("100%")},
        // Arrows
        {"arr_right", vividEmoji(0x27A1, 214)}, {"arr_up", vividEmoji(0x2B06, 214)},
        {"arr_left", vividEmoji(0x2B05, 214)}, {"arr_down", vividEmoji(0x2B07, 214)},
        {"arr_up_right", vividEmoji(0x2197, 214)}, {"arr_down_right", vividEmoji(0x2198, 214)},
        {"arr_up_left", vividEmoji(0x2196, 214)}, {"arr_down_left", vividEmoji(0x2199, 214)},
        {"arr_curve", vividEmoji(0x2934, 214)}, {"arr_refresh", vividEmoji(0x1F504, 214)},
        {"arr_look", emoji(0x1F440)}, {"arr_double", vividEmoji(0x2194, 214)},
        // Callouts
        {"call_excl", emoji(0x2757)}, {"call_ques", emoji(0x2753)}, {"call_dots", emoji(0x1F4AC)},
        {"call_check", emoji(0x2705)}, {"call_cross", emoji(0x274C)}, {"call_ok", emoji(0x1F197)},
        {"call_heart", emoji(0x1F49F)}, {"call_star", emoji(0x2734)}, {"call_note", emoji(0x1F4DD)},
        {"call_plus", emoji(0x2795)}, {"call_think", emoji(0x1F4AD)}, {"call_chat", emoji(0x1F5E8)},
        // Stars
        {"st_star", emoji(0x2B50)}, {"st_star_pink", hueEmoji(0x2B50, 330)}, {"st_star_blue", hueEmoji(0x2B50, 205)},
        {"st_sparkle", emoji(0x2747)}, {"st_star_face", emoji(0x1F31F)}, {"st_shooting", emoji(0x1F320)},
        {"st_burst", emoji(0x1F4A5)}, {"st_outline_star", drawn(outlineStar)}, {"st_star_circle", drawn(starCircle)},
        {"st_rating", group(0x2B50, {QRectF(0.0, 0.38, 0.34, 0.34), QRectF(0.31, 0.26, 0.38, 0.38),
                                     QRectF(0.66, 0.38, 0.34, 0.34)})},
        {"st_twinkle", emoji(0x1F4AB)},
        {"st_star_double", group(0x2B50, {QRectF(0.0, 0.0, 0.66, 0.66), QRectF(0.40, 0.40, 0.60, 0.60)})},
        // Hearts
        {"hrt_heart", emoji(0x2764)}, {"hrt_heart_pink", emoji(0x1FA77, 0x1F497)}, {"hrt_heart_purple", emoji(0x1F49C)},
        {"hrt_heart_outline", drawn(outlineHeart)}, {"hrt_double_heart", emoji(0x1F495)},
        {"hrt_sparkle_heart", emoji(0x1F496)}, {"hrt_heart_face", emoji(0x1F970)}, {"hrt_heart_arrow", emoji(0x1F498)},
        {"hrt_broken_heart", emoji(0x1F494)}, {"hrt_heart_cluster", emoji(0x1F49E)},
        {"hrt_pixel_heart", drawn(pixelHeart)}, {"hrt_rainbow_heart", drawn(rainbowHeart)},
        // Labels
        {"l_note", label("NOTE", blue)}, {"l_todo", label("TO DO", orange)}, {"l_new", label("NEW", green)},
        {"l_important", label("IMPORTANT", red)}, {"l_done", label("DONE", teal)}, {"l_wip", label("WIP", purple)},
        {"l_fix", label("FIX", coral)}, {"l_idea", label("IDEA", gold)}, {"l_hot", label("HOT", red)},
        {"l_tip", label("TIP", indigo)}, {"l_wow", label("WOW", pink)}, {"l_top", label("TOP", green)},
        // Markers
        {"mk_flag", emoji(0x1F6A9)}, {"mk_flag_green", hueEmoji(0x1F6A9, 135)}, {"mk_pin", emoji(0x1F4CD)},
        {"mk_pin_blue", hueEmoji(0x1F4CD, 215)}, {"mk_pushpin", emoji(0x1F4CC)}, {"mk_bookmark", emoji(0x1F516)},
        {"mk_bookmark_star", withBadge(0x1F516, 0x2B50)}, {"mk_tag", emoji(0x1F3F7)},
        {"mk_tag_price", withBadge(0x1F3F7, 0x1F4B2)}, {"mk_location", emoji(0x1F9ED)},
        {"mk_flag_check", emoji(0x1F3C1)}, {"mk_ribbon", emoji(0x1F397)},
        // Tasks
        {"tsk_check_box", emoji(0x2611)}, {"tsk_empty_box", drawn(emptyBox)},
        {"tsk_check_circle", drawn([](QPainter& p, const QRectF& b) { markCircle(p, b, green, 'v'); })},
        {"tsk_cross_circle", drawn([](QPainter& p, const QRectF& b) { markCircle(p, b, red, 'x'); })},
        {"tsk_progress", drawn(progressRing)}, {"tsk_clock", emoji(0x23F0)}, {"tsk_hourglass", emoji(0x23F3)},
        {"tsk_target", emoji(0x1F3AF)}, {"tsk_list", emoji(0x1F4CB)}, {"tsk_star_check", withBadge(0x2B50, 0x2705)},
        {"tsk_excl_circle", drawn([](QPainter& p, const QRectF& b) { markCircle(p, b, orange, '!'); })},
        {"tsk_pause", emoji(0x23F8)},
        // Hands
        {"hand_thumb_up", emoji(0x1F44D)}, {"hand_thumb_down", emoji(0x1F44E)}, {"hand_ok", emoji(0x1F44C)},
        {"hand_point_up", emoji(0x261D)}, {"hand_point_right", emoji(0x1F449)}, {"hand_wave", emoji(0x1F44B)},
        {"hand_clap", emoji(0x1F44F)}, {"hand_fist", emoji(0x270A)}, {"hand_peace", emoji(0x270C)},
        {"hand_write", emoji(0x270D)},
        // Awards
        {"awd_medal", emoji(0x1F3C5)}, {"awd_trophy", emoji(0x1F3C6)}, {"awd_rosette", emoji(0x1F3F5)},
        {"awd_crown", emoji(0x1F451)}, {"awd_badge1", emoji(0x1F396)}, {"awd_laurel", drawn(laurel)},
        {"awd_cup", silverEmoji(0x1F3C6)}, {"awd_shield_star", drawn(shieldStar)}, {"awd_star_medal", drawn(starMedal)},
        {"awd_first", emoji(0x1F947)},
        // Celebrate
        {"cel_party_popper", emoji(0x1F389)}, {"cel_confetti", emoji(0x1F38A)}, {"cel_balloon", emoji(0x1F388)},
        {"cel_gift", emoji(0x1F381)}, {"cel_fireworks", emoji(0x1F386)}, {"cel_party_hat", emoji(0x1F973)},
        {"cel_sparkles", emoji(0x2728)}, {"cel_cake", emoji(0x1F382)}, {"cel_champagne", emoji(0x1F37E)},
        {"cel_star_burst", emoji(0x1F387)},
        // Office
        {"off_calendar", emoji(0x1F4C5)}, {"off_clock", emoji(0x1F552)}, {"off_clip", emoji(0x1F4CE)},
        {"off_folder", emoji(0x1F4C1)}, {"off_mail", emoji(0x2709)}, {"off_gear", emoji(0x2699)},
        {"off_magnifier", emoji(0x1F50D)}, {"off_doc", emoji(0x1F4C4)}, {"off_pushpin", hueEmoji(0x1F4CC, 210)},
        {"off_coffee", emoji(0x2615)}, {"off_pen", emoji(0x1F58A)}, {"off_briefcase", emoji(0x1F4BC)},
        // School
        {"sch_book", emoji(0x1F4D5)}, {"sch_open_book", emoji(0x1F4D6)}, {"sch_pencil", emoji(0x270F)},
        {"sch_ruler", emoji(0x1F4CF)}, {"sch_grad_cap", emoji(0x1F393)}, {"sch_apple", emoji(0x1F34E)},
        {"sch_backpack", emoji(0x1F392)}, {"sch_globe", emoji(0x1F30D)}, {"sch_crayon", emoji(0x1F58D)},
        {"sch_calculator", emoji(0x1F9EE)}, {"sch_notebook", emoji(0x1F4D3)}, {"sch_abc", emoji(0x1F524)},
        // Tech
        {"tech_laptop", emoji(0x1F4BB)}, {"tech_phone", emoji(0x1F4F1)}, {"tech_wifi", emoji(0x1F6DC, 0x1F4F6)},
        {"tech_cloud", drawn(techCloud)}, {"tech_gear2", emoji(0x1F6E0)}, {"tech_battery", emoji(0x1F50B)},
        {"tech_monitor", emoji(0x1F5A5)}, {"tech_bulb", emoji(0x1F4A1)}, {"tech_mail2", emoji(0x1F4E7)},
        {"tech_folder2", emoji(0x1F4C2)},
        // Weather
        {"wth_sun", emoji(0x2600)}, {"wth_cloud", emoji(0x2601)}, {"wth_rain", emoji(0x1F327)},
        {"wth_sun_cloud", emoji(0x26C5)}, {"wth_moon", emoji(0x1F319)}, {"wth_night", emoji(0x1F303)},
        {"wth_rainbow", emoji(0x1F308)}, {"wth_snow", emoji(0x2744)}, {"wth_lightning", emoji(0x26A1)},
        {"wth_umbrella", emoji(0x2614)},
        // Nature
        {"nat_leaf", emoji(0x1F343)}, {"nat_flower", emoji(0x1F338)}, {"nat_tree", emoji(0x1F333)},
        {"nat_sprout", emoji(0x1F331)}, {"nat_cactus", emoji(0x1F335)}, {"nat_mushroom", emoji(0x1F344)},
        {"nat_sunflower", emoji(0x1F33B)}, {"nat_clover", emoji(0x1F340)}, {"nat_tulip", emoji(0x1F337)},
        {"nat_palm", emoji(0x1F334)},
        // Food
        {"food_coffee", emoji(0x2615)}, {"food_tea", emoji(0x1F375)}, {"food_donut", emoji(0x1F369)},
        {"food_apple", emoji(0x1F34F)}, {"food_pizza", emoji(0x1F355)}, {"food_cupcake", emoji(0x1F9C1)},
        {"food_icecream", emoji(0x1F366)}, {"food_cookie", emoji(0x1F36A)}, {"food_water", emoji(0x1F4A7)},
        {"food_burger", emoji(0x1F354)},
    };
    // The entries are copied, as rest is const, and follow the numbers.
    art.insert(art.end(), rest.begin(), rest.end());
    return art;
}

} // namespace

// Returns false before touching the painter when there is no picture, which the fallback in emoji
// relies on.
bool drawEmoji(QPainter& p, const QRectF& box, char32_t cp, Recolour recolour)
{
    QImage img = emojiImage(cp);
    if (img.isNull())
        return false;
    // Recolouring works on this call's copy and is done anew each time; the cache keeps the plain
    // glyph for other stickers.
    if (recolour.mode != Recolour::Mode::none)
        img = recoloured(img, recolour);
    // The smaller ratio keeps the proportions and fits both sides. A picture of 150 by 120 in a
    // box of 120 by 120 has ratios 0.8 and 1, so it is drawn 120 by 96 with 12 free above and
    // below. Small pictures are enlarged the same way.
    const qreal scale = std::min(box.width() / img.width(), box.height() / img.height());
    const QSizeF size(img.width() * scale, img.height() * scale);
    p.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), img);
    return true;
}

const std::vector<StickerArt>& stickerArt()
{
    // Built once, on the first call, so the returned reference and the names in it stay valid for
    // the rest of the run.
    static const std::vector<StickerArt> art = buildArt();
    return art;
}

} // namespace assetgen
