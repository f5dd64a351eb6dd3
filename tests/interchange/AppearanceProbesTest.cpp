/*
 * Checks how alpha, hatching and turned geometry are read from an annotation's appearance. Some
 * probes render the annotation and look at its pixels; others work on recorded paints, that is
 * paths with their matrix, or on line segments. The tests feed the first kind with one-annotation
 * documents or hand-made alpha images, and the second with captures built point by point, so each
 * expected value can be worked out from the input. Page angles are clockwise and positive, while
 * the mathematical angles they come from run counter-clockwise.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>

#include "ImportFixtures.h"
#include "interchange/AppearanceProbes.h"

using namespace davu;
using namespace davu::test;
using AppearanceRotationReader::PaintCapture;

namespace {

// The appearance is object 5 because the single annotation is object 4. Passing the same numbers
// as rect and bbox keeps the content unscaled and unmoved.
PdfDocument boxDocument(const QByteArray& rect, const QByteArray& bbox, const QByteArray& content,
                        const QByteArray& resources = "<< >>")
{
    return openPdf(annotatedPdf({"<< /Type /Annot /Subtype /Square /Rect [" + rect + "] /AP << /N 5 0 R >> >>"},
                                {appearanceForm(content, bbox, resources)}));
}

// An even black image. Black has no colour to premultiply, so only the alpha channel differs from
// one image to another.
QImage alphaImage(int w, int h, int alpha)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(0, 0, 0, alpha));
    return image;
}

// A stroked path with straight sides, where the anchors are also all of its points. Tests for
// curved or bulging outlines replace the points afterwards.
PaintCapture pathPaint(std::vector<QPointF> anchors, const QTransform& ctm = {})
{
    PaintCapture p;
    p.op = QStringLiteral("S");
    p.anchors = anchors;
    p.points = anchors;
    p.ctm = ctm;
    return p;
}

} // namespace

// The sign flips, as page turns are clockwise: a quarter turn of pi / 2 gives -90. Both half turns
// give 180, never -180, and a trace of rotation is dropped: 0.004 radians is about 0.23 degrees
// and becomes 0.
TEST(AppearanceProbes, NormalizedImportDegrees)
{
    const struct {
        double radians;
        double degrees;
    } cases[] = {
        {0, 0}, {M_PI / 2, -90}, {-M_PI / 2, 90}, {M_PI, 180}, {-M_PI, 180}, {0.004, 0}, {-M_PI / 6, 30},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(normalizedImportDegrees(c.radians), c.degrees, 1e-9) << c.radians;
}

// Rendering size follows the long side; thin annotations are not probed.
TEST(AppearanceProbes, RenderingScale)
{
    // The long side is brought to 1200 pixels, but the scale stops at 2. 2400 points give 1200 /
    // 2400 = 0.5; 40 points would need 30 and get 2, hence 80 by 40.
    const struct {
        const char* rect;
        QSize pixels;
        double scale;
    } cases[] = {
        {"0 0 600 300", QSize(1200, 600), 2},
        {"0 0 2400 100", QSize(1200, 50), 0.5},
        {"10 10 50 30", QSize(80, 40), 2},
    };
    for (const auto& c : cases) {
        // The fill is far larger than any of the boxes and is clipped to each, so one content
        // serves every size.
        PdfDocument doc = boxDocument(c.rect, c.rect, "0 0 1 rg 0 0 5000 5000 re f");
        const auto r = probeRendering(firstAnnotation(doc));
        ASSERT_TRUE(r) << c.rect;
        EXPECT_EQ(r->image.size(), c.pixels) << c.rect;
        EXPECT_DOUBLE_EQ(r->scale, c.scale) << c.rect;
    }
    // One point wide: there is no rendering, and every probe that depends on one has to return
    // empty instead of a guess.
    PdfDocument thin = boxDocument("0 0 1 50", "0 0 1 50", "0 0 1 rg 0 0 5000 5000 re f");
    const PdfAnnotation a = firstAnnotation(thin);
    EXPECT_FALSE(probeRendering(a));
    EXPECT_FALSE(renderedMaxAlpha(a));
    EXPECT_FALSE(renderedModeAlpha(a));
    EXPECT_FALSE(renderedCenterAlpha(a));
    EXPECT_FALSE(renderedLineAlpha(a, QPointF(0, 0), QPointF(1, 50)));
    EXPECT_FALSE(renderedHatchPattern(a));
}

// A half-transparent fill inside an opaque 1-point frame: the most frequent
// alpha is the fill's, the largest the frame's; the centre sees the fill and
// a line probe across an empty middle falls back to nothing.
TEST(AppearanceProbes, AlphaProbesOnRenderings)
{
    // Only the fill alpha is set, and the content uses it between q and Q, so the frame drawn
    // afterwards is opaque.
    const QByteArray gs = "<< /ExtGState << /Half << /ca 0.5 >> >> >>";
    PdfDocument doc = boxDocument("0 0 200 100", "0 0 200 100",
                                  "q /Half gs 1 0 0 rg 0 0 200 100 re f Q 0 0 1 RG 1 w 0.5 0.5 199 99 re S", gs);
    const PdfAnnotation a = firstAnnotation(doc);
    ASSERT_TRUE(renderedModeAlpha(a));
    EXPECT_NEAR(*renderedModeAlpha(a), 0.5, 0.01);
    EXPECT_NEAR(renderedMaxAlpha(a).value_or(0), 1.0, 0.01);
    EXPECT_NEAR(renderedCenterAlpha(a).value_or(0), 0.5, 0.01);

    // A 2-point stroke centred 1 point inside the edge, so it covers the outermost 2 points and
    // leaves the middle empty. The probe along y = 1 below therefore runs down the centre of one
    // side.
    PdfDocument frame = boxDocument("0 0 200 100", "0 0 200 100", "0 0 1 RG 2 w 1 1 198 98 re S");
    const PdfAnnotation f = firstAnnotation(frame);
    EXPECT_NEAR(renderedCenterAlpha(f).value_or(0), 1.0, 0.01); // centre empty: the largest alpha
    EXPECT_FALSE(renderedLineAlpha(f, QPointF(10, 50), QPointF(190, 50)));
    EXPECT_NEAR(renderedLineAlpha(f, QPointF(0, 1), QPointF(200, 1)).value_or(0), 1.0, 0.01);

    EXPECT_FALSE(probes::modeAlpha(alphaImage(20, 20, 10))); // below 11 everywhere
    EXPECT_FALSE(probes::maxAlpha(alphaImage(20, 20, 0)));
}

TEST(AppearanceProbes, HatchFromRenderings)
{
    // Lines one pixel thick at every sixth pixel, across, down or both: ten of them in 60 pixels,
    // four in 20.
    auto striped = [](int w, int h, bool rows, bool cols) {
        QImage image = alphaImage(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((rows && y % 6 == 0) || (cols && x % 6 == 0))
                    image.setPixelColor(x, y, QColor(0, 0, 0, 255));
        return image;
    };
    // Pixels with the same x + y lie on one slanting line; a new line begins every 8 pixels along
    // a row.
    QImage diagonal = alphaImage(60, 60, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if ((x + y) % 8 == 0)
                diagonal.setPixelColor(x, y, QColor(0, 0, 0, 255));
    // Marks two pixels wide at every sixth column of every sixth row, with gaps in both
    // directions, so they form neither rows nor columns of unbroken lines.
    QImage dots = alphaImage(60, 60, 0);
    for (int y = 0; y < 60; y += 6)
        for (int x = 0; x < 60; x += 6) {
            dots.setPixelColor(x, y, QColor(0, 0, 0, 255));
            dots.setPixelColor(x + 1, y, QColor(0, 0, 0, 255));
        }
    // An empty result and the value none are different answers. An even area is judged and found
    // unhatched; a blank image, or one only 11 pixels wide, gives no judgement. 20 by 20 is still
    // large enough.
    const struct {
        const char* name;
        QImage image;
        std::optional<HatchPattern> expected;
    } cases[] = {
        {"rows", striped(60, 60, true, false), HatchPattern::horizontal},
        {"columns", striped(60, 60, false, true), HatchPattern::vertical},
        {"diagonal", diagonal, HatchPattern::diagonal},
        {"dots", dots, HatchPattern::dots},
        {"even 60%", alphaImage(60, 60, 255), HatchPattern::none},
        {"empty", alphaImage(60, 60, 0), std::nullopt},
        {"20 x 20", striped(20, 20, true, false), HatchPattern::horizontal},
        {"11 x 40", striped(11, 40, true, false), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(probes::hatchPattern(c.image), c.expected) << c.name;
}

TEST(AppearanceProbes, GeometryDetectors)
{
    // A 60 x 30 rectangle whose first side runs 30° clockwise on the page.
    const double t = -M_PI / 6;
    // u and v are unit vectors at a right angle: u is about (0.87, -0.5), pointing down to the
    // right with y upwards, and v about (0.5, 0.87). The corners follow as multiples of them, so
    // the sides are 60 and 30 by construction.
    const QPointF u(std::cos(t), std::sin(t)), v(-std::sin(t), std::cos(t));
    const QPointF o(10, 50);
    const auto turned = rotatedRectangleGeometry(pathPaint({o, o + 60 * u, o + 60 * u + 30 * v, o + 30 * v, o}));
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->rotation, 30, 1e-6);
    EXPECT_NEAR(turned->width, 60, 1e-6);
    EXPECT_NEAR(turned->height, 30, 1e-6);

    // The first side runs straight down, from y 100 to 40, which is a clockwise quarter turn. The
    // path has four anchors and does not return to its start, and is accepted all the same.
    const auto down = rotatedRectangleGeometry(pathPaint({{0, 100}, {0, 40}, {30, 40}, {30, 100}}));
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->rotation, 90, 1e-9);
    const auto along = rotatedRectangleGeometry(pathPaint({{0, 0}, {40, 0}, {40, 20}, {0, 20}}));
    ASSERT_TRUE(along);
    EXPECT_EQ(along->rotation, 0);

    EXPECT_FALSE(rotatedRectangleGeometry(pathPaint({{0, 0}, {40, 0}, {45, 20}, {0, 20}}))); // no right angle
    EXPECT_FALSE(rotatedRectangleGeometry(pathPaint({{0, 0}, {5, 0}, {5, 20}, {0, 20}})));   // side too short
    // The anchors equal those of the upright rectangle accepted above, so the refusals below come
    // from the re flag and the doubled points.
    PaintCapture re = pathPaint({{0, 0}, {40, 0}, {40, 20}, {0, 20}});
    re.usedRe = true;
    re.points = {{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}, {40, 0}, {40, 20}, {0, 20}};
    EXPECT_FALSE(rotatedRectangleGeometry(re));
    EXPECT_FALSE(rotatedEllipseGeometry(re));
    EXPECT_FALSE(rotatedCloudGeometry(re, 1));

    // Ellipse anchors at the ends of its axes: 2a x 2b.
    const auto ellipse = rotatedEllipseGeometry(pathPaint({{20, 0}, {0, 10}, {-20, 0}, {0, -10}, {20, 0}}));
    // The opposite anchors are 40 apart along x and 20 along y, which are the full axes, not the
    // half ones.
    ASSERT_TRUE(ellipse);
    EXPECT_EQ(ellipse->rotation, 0);
    EXPECT_NEAR(ellipse->width, 40, 1e-9);
    EXPECT_NEAR(ellipse->height, 20, 1e-9);

    PaintCapture cloud = pathPaint({{0, 0}, {10, 0}, {40, 0}, {40, 20}, {0, 20}});
    // The bulges reach from x 0 to 42 and from y -3 to 22, so the outline is 42 by 25. The
    // expected size exceeds that by more than 1 each way, and so cannot come from the anchors,
    // which span only 40 by 20.
    cloud.points = {{0, 0}, {5, -2}, {10, 0}, {25, -3}, {40, 0}, {42, 10}, {40, 20}, {20, 22}, {0, 20}};
    const auto g = rotatedCloudGeometry(cloud, 1);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->rotation, 0);
    EXPECT_GT(g->width, 43);
    EXPECT_GT(g->height, 26);

    // The page angle adds the matrix's own turn; the size scales with it.
    const TurnedBox box = appearanceRotation(QTransform(0, -2, 2, 0, 0, 0), PaintGeometry{0, 10, 5});
    // The matrix sends (1, 0) to (0, -2): straight down, a clockwise quarter turn, at twice the
    // length. 10 by 5 becomes 20 by 10.
    EXPECT_NEAR(box.rotation, 90, 1e-9);
    EXPECT_NEAR(box.width, 20, 1e-9);
    EXPECT_NEAR(box.height, 10, 1e-9);
}

TEST(AppearanceProbes, VectorHatch)
{
    // Builds a result with the given number of segments in each of four directions, every segment
    // 1 point above the last.
    auto segments = [](int h, int v, int rising, int falling) {
        AppearanceRotationReader::Result r;
        auto add = [&](int n, QPointF d) {
            for (int i = 0; i < n; ++i)
                r.lineSegments.push_back({QPointF(0, i), QPointF(0, i) + d, QTransform()});
        };
        add(h, {10, 0});
        add(v, {0, 10});
        add(rising, {10, 10});
        add(falling, {10, -10});
        return r;
    };
    // Both slanting directions must be well represented for a crosshatch: 3 and 2 suffice, while 6
    // against 1 counts as plain diagonal.
    EXPECT_EQ(vectorHatchPattern(segments(0, 0, 3, 2), 0), HatchPattern::crosshatch);
    EXPECT_EQ(vectorHatchPattern(segments(0, 0, 6, 1), 0), HatchPattern::diagonal);
    EXPECT_EQ(vectorHatchPattern(segments(5, 0, 0, 0), 0), HatchPattern::horizontal);
    EXPECT_EQ(vectorHatchPattern(segments(0, 5, 0, 0), 0), HatchPattern::vertical);
    EXPECT_EQ(vectorHatchPattern(segments(5, 0, 0, 0), 90), HatchPattern::vertical); // turned with the shape
    // Three level lines are too few for hatching, where five are enough.
    EXPECT_EQ(vectorHatchPattern(segments(3, 0, 0, 0), 0), HatchPattern::none);
    AppearanceRotationReader::Result curved;
    curved.curvedFillSubpaths = 12;
    EXPECT_EQ(vectorHatchPattern(curved, 0), HatchPattern::dots);
    AppearanceRotationReader::Result tiny = segments(0, 0, 0, 0);
    // Each segment is about 0.71 long. Eight slanting lines would otherwise be plenty, as six gave
    // diagonal above.
    for (int i = 0; i < 8; ++i)
        tiny.lineSegments.push_back({QPointF(0, 0), QPointF(0.5, 0.5), QTransform()});
    EXPECT_EQ(vectorHatchPattern(tiny, 0), HatchPattern::none); // segments of a point or less do not count
}

// A stroke recorded as its filled outline: an outer and an inner ring, the
// inner one running the other way; the middle of the two is the stroke.
TEST(AppearanceProbes, OutlinedStrokesAndMirroredMatrices)
{
    PaintCapture ring;
    ring.op = QStringLiteral("f");
    // The outer ring is 64 by 34 and the inner 56 by 26; halfway between them is the 60 by 30
    // rectangle that was stroked.
    ring.anchors = {{-2, -2}, {62, -2}, {62, 32}, {-2, 32}, {-2, -2}, {2, 2}, {2, 28}, {58, 28}, {58, 2}, {2, 2}};
    ring.points = ring.anchors;
    // Each pair gives where a ring begins among the anchors and among the points. Both lists are
    // the same here, so the second ring starts at 5 in each.
    ring.subpathStarts = {{0, 0}, {5, 5}};
    bool outlined = false;
    EXPECT_FALSE(rotatedRectangleGeometry(ring));
    // Takes the detector as an argument and applies it to the middle line of the rings. The flag
    // reports that the shape was found this way, as the detector alone has just refused the same
    // paint.
    const auto g = detectOutlined(ring, rotatedRectangleGeometry, &outlined);
    ASSERT_TRUE(g);
    EXPECT_TRUE(outlined);
    EXPECT_NEAR(g->width, 60, 1e-9);
    EXPECT_NEAR(g->height, 30, 1e-9);

    // Recorded drawings run top-down: a side at +30° in their space points
    // down-right on the page, a clockwise turn; without the mirror the same
    // angle turns counter-clockwise.
    const QTransform flip(1, 0, 0, -1, 0, 100);
    EXPECT_NEAR(pageDegrees(flip, M_PI / 6), 30, 1e-9);
    EXPECT_NEAR(pageDegrees(QTransform(), M_PI / 6), -30, 1e-9);
    // The geometry's own angle is measured without the mirror, so the flip reverses its sign: -30
    // becomes 30.
    EXPECT_NEAR(appearanceRotation(flip, PaintGeometry{-30, 10, 5}).rotation, 30, 1e-9);

    // Outline thickness (twice the area over the perimeter): about the line
    // width for a band, far more for a filled square.
    EXPECT_NEAR(outlineThickness({{0, 0}, {100, 0}, {100, 3}, {0, 3}}), 600.0 / 206, 1e-9);
    // Twice 1600 over a perimeter of 160 is 20, half the side of the square.
    EXPECT_NEAR(outlineThickness({{0, 0}, {40, 0}, {40, 40}, {0, 40}}), 20, 1e-9);

    // The detector meant for re paths accepts what the turned-shape detectors refuse, and reports
    // it upright at its drawn size.
    PaintCapture re;
    re.op = QStringLiteral("S");
    re.usedRe = true;
    re.anchors = re.points = {{0, 0}, {60, 0}, {60, 30}, {0, 30}};
    ASSERT_TRUE(reRectangleGeometry(re));
    EXPECT_EQ(*reRectangleGeometry(re), (PaintGeometry{0, 60, 30}));
}
