/*
 * Draws saved signatures into small transparent images and inspects the pixels that result. An
 * entry is typed text, an image or a set of strokes; drawSavedSignature picks the way to draw it,
 * and each is scaled evenly to fit the target rectangle and centred there. Its return value tells
 * whether there was an active painter, not whether anything became visible. Strokes with recorded
 * widths are also tested directly through drawFittedStrokes.
 */
#include "signatures/core/SignatureRendering.h"

#include "signatures/core/SignatureFonts.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// The box of the pixels that are not transparent; empty for none.
QRect inkBox(const QImage& image)
{
    // A default QRect is null, and uniting with a null rectangle yields the other one, so the
    // first pixel found sets the box. Pixels at alpha 128 or below are left out, which keeps faint
    // antialiased edges from widening it.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

SavedSignature typed(const QString& text)
{
    SavedSignature s;
    s.kind = SignatureKind::text;
    s.text = text;
    s.fontId = QStringLiteral("chalkboard");
    return s;
}

} // namespace

TEST(SignatureRendering, WithoutAnActivePainterNothingIsDrawn)
{
    EXPECT_FALSE(drawSavedSignature(nullptr, typed("A"), {}, Qt::black, QRectF(0, 0, 10, 10)));
    // A QPainter that was never begun on a device is inactive and must be refused like a null
    // pointer.
    QPainter idle;
    EXPECT_FALSE(drawSavedSignature(&idle, typed("A"), {}, Qt::black, QRectF(0, 0, 10, 10)));
}

TEST(SignatureRendering, TypedEntryIsCentredUprightAndTouchesTheLongSide)
{
    const auto outline = SignatureFonts::glyphPath(QStringLiteral("Jane"), QStringLiteral("chalkboard"));
    ASSERT_TRUE(outline);
    const QRectF box = outline->boundingRect();
    const double aspect = box.width() / box.height();
    // A rectangle twice as wide as the outline's aspect: margins left and right.
    const int h = 60, w = int(2 * aspect * h);
    QImage image = canvas(w, h);
    QPainter p(&image);
    EXPECT_TRUE(drawSavedSignature(&p, typed(QStringLiteral("Jane")), {}, Qt::black, QRectF(0, 0, w, h)));
    p.end();
    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.top(), 2);
    EXPECT_GE(ink.bottom(), h - 3);
    // QRect::right() is the last column inside the box, so the right margin is w − 1 − right. The
    // same holds for bottom(), where a full fit would give h − 1.
    EXPECT_NEAR(ink.left(), w - 1 - ink.right(), 3) << "equal margins";
    EXPECT_NEAR(ink.width(), w / 2.0, 4);

    // Upright: the flipped map sends the outline's top (max y) to the rect's top.
    const auto map = fittedGlyphTransform(box, QRectF(0, 0, w, h));
    ASSERT_TRUE(map);
    // Both points are measured from the box's own corner. In the outline y grows upwards and in
    // the image downwards, so y = 0 has to land on the bottom edge, h.
    EXPECT_NEAR(map->map(QPointF(0, box.height())).y(), 0, 1e-6);
    EXPECT_NEAR(map->map(QPointF(0, 0)).y(), h, 1e-6);
}

TEST(SignatureRendering, EntriesThatDrawNothingStillReportAContext)
{
    const SavedSignature blank = typed(QStringLiteral("   "));
    SavedSignature noText = typed(QString());
    noText.text.reset();
    SavedSignature imageEntry;
    imageEntry.kind = SignatureKind::image;
    SavedSignature noKindNoStrokes;

    struct Case {
        const char* name;
        SavedSignature entry;
        QRectF rect;
    };
    // The zero-width rectangle is paired with drawable text, so there the rectangle alone keeps
    // the image empty. In the other cases the entry has nothing to draw.
    const Case cases[] = {
        {"blank text", blank, QRectF(0, 0, 40, 20)},
        {"no text", noText, QRectF(0, 0, 40, 20)},
        {"zero-width rect", typed(QStringLiteral("Jane")), QRectF(5, 5, 0, 20)},
        {"image file missing", imageEntry, QRectF(0, 0, 40, 20)},
        {"no kind, no strokes", noKindNoStrokes, QRectF(0, 0, 40, 20)},
    };
    for (const auto& c : cases) {
        QImage image = canvas(40, 20);
        QPainter p(&image);
        EXPECT_TRUE(drawSavedSignature(&p, c.entry, {}, Qt::black, c.rect)) << c.name;
        p.end();
        EXPECT_TRUE(inkBox(image).isEmpty()) << c.name;
    }
}

TEST(SignatureRendering, ImageIsFittedAndCentred)
{
    QImage source(200, 100, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::red);
    SavedSignature entry;
    entry.kind = SignatureKind::image;
    QImage image = canvas(100, 60);
    QPainter p(&image);
    drawSavedSignature(&p, entry, source, Qt::black, QRectF(7, 11, 86, 38));
    p.end();
    // The scale is the smaller of 86 / 200 = 0.43 and 38 / 100 = 0.38, so the picture becomes 76 ×
    // 38. The 10 points left over are split, giving x = 7 + 5 = 12, while y stays at 11.
    EXPECT_EQ(inkBox(image), QRect(12, 11, 76, 38)) << "76 × 38, 5 points in from left and right";
}

TEST(SignatureRendering, StrokesWithoutWidthsAreTwoPointLines)
{
    // A long horizontal line scaled down 10 times still draws 2 points thick.
    SavedSignature entry;
    // The strokes span 1000 × 100 and the target is 100 × 10, so the scale is 0.1. The horizontal
    // line lands on y = 10 and the single point on (60, 15), in the very column that is counted
    // below.
    entry.strokes = {{{0, 0}, {1000, 0}, {1000, 100}}, {{500, 50}}};
    QImage image = canvas(120, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    drawSavedSignature(&p, entry, {}, Qt::black, QRectF(10, 10, 100, 10));
    p.end();
    int column = 0;
    for (int y = 0; y < image.height(); ++y)
        column += qAlpha(image.pixel(60, y)) > 128 ? 1 : 0;
    EXPECT_GE(column, 1);
    EXPECT_LE(column, 3);
}

TEST(SignatureRendering, OnlyStrokesWithMatchingWidthsAreFilled)
{
    const std::vector<std::vector<QPointF>> strokes = {
        {{0, 0}, {100, 0}},       // widths match
        {{0, 50}, {100, 50}},     // one width short
        {{0, 100}, {100, 100}},   // no width list
    };
    const std::vector<std::vector<double>> widths = {{6, 6}, {6}};
    QImage image = canvas(120, 120);
    QPainter p(&image);
    drawFittedStrokes(p, strokes, widths, Qt::black, QRectF(10, 10, 100, 100));
    p.end();
    // The strokes already span 100 × 100, so they are only moved by 10, to y = 10, 60 and 110. Row
    // 109 is the last one a line at 110 would reach from above.
    EXPECT_GT(qAlpha(image.pixel(60, 10)), 128);
    EXPECT_EQ(qAlpha(image.pixel(60, 60)), 0);
    EXPECT_EQ(qAlpha(image.pixel(60, 109)), 0);
}

TEST(SignatureRendering, SinglePointWithWidthGrowsToTheRectangle)
{
    // The box of one point counts as 1 × 1: a 1-point dot fills the smaller side.
    QImage image = canvas(60, 30);
    QPainter p(&image);
    drawFittedStrokes(p, {{{5, 5}}}, std::vector<std::vector<double>>{{1.0}}, Qt::black, QRectF(0, 0, 60, 30));
    p.end();
    const QRect ink = inkBox(image);
    // Scale 30: the dot is 30 across, centred on the box's corner at (15, 0).
    EXPECT_NEAR(ink.width(), 30, 2);
    EXPECT_NEAR(ink.center().x(), 15, 2);
}
