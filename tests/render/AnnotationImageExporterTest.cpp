/*
 * Renders annotations to an image through a drawing callback and checks the padding, size, scale,
 * position and orientation of the result. The callback here is a plain red rectangle, so a pixel
 * shows either the annotation's bounds or the transparent padding around them. Expected sizes
 * follow from one sum: bounds plus padding on both sides, times the scale.
 */
#include "render/AnnotationImageExporter.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace davu;
using namespace davu::AnnotationImageExporter;

namespace {

// Fills each annotation's page rectangle in red, as the canvas would draw a box.
void fillBounds(const AnyAnnotation& a, QPainter& p, const QTransform& t, double)
{
    // Combines with the transform already on the painter instead of replacing it, so whatever the
    // exporter set up still applies.
    p.setTransform(t, true);
    p.fillRect(a.bounds(), QColor(255, 0, 0));
}

AnyAnnotation note(QRectF bounds, qint64 page = 0)
{
    StickyNoteAnnotation n;
    n.bounds = bounds;
    n.pageIndex = page;
    return n;
}

} // namespace

// The expected values are half the drawn width plus 4: the shape gives 3 × 10 / 2 + 4 = 19, the
// ink 6 / 2 + 4 = 7 and the signature 3 × 2 / 2 + 4 = 7. A negative width counts as zero, which
// leaves the 4 that a note gets.
TEST(AnnotationImageExporter, PaddingByStrokeWeight)
{
    ShapeAnnotation rect;
    rect.lineWidth = 10;
    InkAnnotation ink;
    ink.lineWidth = 2;
    // The empty second stroke must be passed over when the widest point is looked for.
    ink.pointWidths = std::vector<std::vector<double>>{{1, 6}, {}};
    InkAnnotation negative;
    negative.lineWidth = -8;
    SignatureAnnotation sig;
    sig.lineWidth = 2;
    struct Case {
        const char* name;
        AnyAnnotation a;
        double padding;
    };
    const Case cases[] = {
        {"shape 3 × width", rect, 19}, {"widest point width", ink, 7}, {"negative width", negative, 4},
        {"signature", sig, 7},         {"note", note(QRectF()), 4},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(padding({c.a}), c.padding) << c.name;
    EXPECT_EQ(maxPointWidth({{}, {}}), std::nullopt);
    EXPECT_EQ(maxPointWidth({{}, {3, 1}}), 3);
}

TEST(AnnotationImageExporter, SizesAndCaps)
{
    const QRectF page(0, 0, 600, 800);
    // The note lies on page 1 while page 0 is exported, so there is nothing to draw and no image
    // comes back.
    EXPECT_FALSE(render({note(QRectF(10, 10, 24, 24), 1)}, page, 0, 0, 2, fillBounds));

    const auto one = render({note(QRectF(100, 700, 24, 24))}, page, 0, 0, 2, fillBounds);
    ASSERT_TRUE(one);
    // 24 points plus 4 of padding on both sides is 32, times scale 2 is 64. The left edge below is
    // (100 − 4) × 2 = 192.
    EXPECT_EQ(one->image.size(), QSize(64, 64));
    EXPECT_DOUBLE_EQ(one->scale, 2);
    EXPECT_EQ(one->regionPx, QRectF(192, 144, 64, 64)); // upright: page y 724 is 76 from the top, less 4
    EXPECT_EQ(one->image.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(one->image.pixelColor(32, 32), QColor(255, 0, 0));
    EXPECT_EQ(one->image.pixelColor(2, 2).alpha(), 0); // the padding stays transparent

    // With padding the region is 5000 × 100 points, which would be 10000 pixels wide at scale 2.
    // The scale drops to 4096 / 5000 = 0.8192, and the height of 81.92 becomes 82 whole pixels.
    const auto wide = render({note(QRectF(0, 0, 4992, 92))}, QRectF(0, 0, 6000, 800), 0, 0, 2, fillBounds);
    ASSERT_TRUE(wide);
    EXPECT_DOUBLE_EQ(wide->scale, 4096.0 / 5000);
    EXPECT_EQ(wide->image.size(), QSize(4096, 82));

    const auto fractional = render({note(QRectF(10.3, 10.3, 10, 10))}, page, 0, 0, 1.5, fillBounds);
    // The left edge is (10.3 − 4) × 1.5 = 9.45, and the region reports it unrounded.
    EXPECT_NE(fractional->regionPx.left(), std::round(fractional->regionPx.left()));
}

TEST(AnnotationImageExporter, RotatedPagesExportUpright)
{
    // A wide box on a page turned 90 degrees shows tall.
    const QRectF page(0, 0, 600, 800);
    const auto rotated = render({note(QRectF(100, 100, 92, 12))}, page, 90, 0, 1, fillBounds);
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->image.size(), QSize(20, 100));
    EXPECT_EQ(rotated->image.pixelColor(10, 50), QColor(255, 0, 0));

    // An annotation turned by its own rotation widens the region.
    AnyAnnotation turned = note(QRectF(100, 100, 92, 12));
    turned.base().rotation = 90;
    const auto turnedImage = render({turned}, page, 0, 0, 1, fillBounds);
    // The callback ignores the annotation's own rotation, so the size is what counts here: 92 × 12
    // turned is 12 × 92, plus 8 each way.
    EXPECT_EQ(turnedImage->image.size(), QSize(20, 100));
}
