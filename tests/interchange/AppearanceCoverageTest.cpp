#include <gtest/gtest.h>

#include "ImportFixtures.h"
#include "interchange/AppearanceCoverage.h"
#include "interchange/AppearanceProbes.h"

using namespace davu;
using namespace davu::test;

namespace {

struct CoverageCase {
    const char* name;
    QByteArray rect;
    QByteArray bbox;
    QByteArray content;
    QByteArray resources = "<< >>";
    QByteArray annotEntries = {};
    QByteArray formEntries = {};
    // Whether any pixel is counted whole; the drawing decides the values.
    bool counted = true;
};

const QByteArray translucent = "<< /ExtGState << /T << /CA 0.5 /ca 0.5 >> /Op << /CA 1 /ca 1 >> >> >>";

// Appearances other programs write, and the paints whose pixels must not
// be counted whole: translucent ones, a stroke over its own fill in a
// knockout group, paints under a clip, text that clips, patterns, dashes.
const std::vector<CoverageCase>& coverageCases()
{
    static const std::vector<CoverageCase> cases{
        // MuPDF's outline of a small square: 1 point at 2 pixels a point,
        // its sides exactly on pixel edges.
        {"square outline", "20 764 30 772", "20 764 30 772", "1 w 1 0 0 RG 20.5 764.5 9 7 re s"},
        {"filled box and text", "64 764 74 772", "0 0 10 8",
         "1 0 0 rg 0 0 10 8 re f 0 w 0 0 10 8 re W n BT 0 0 0 rg 0 2 Td (x) Tj ET"},
        {"note icon", "82 759 100 777", "0 0 16 16",
         "1 0 0 rg 1 w 0.5 0.5 15 15 re b 1 0 0 -1 4 12 cm 0 g 0 0 8 1 re 0 2 8 1 re f"},
        {"filled ellipse", "100 100 160 140", "0 0 60 40",
         "0 0 1 rg 60 20 m 60 31 46.6 40 30 40 c 13.4 40 0 31 0 20 c 0 9 13.4 0 30 0 c 46.6 0 60 9 60 20 c f"},
        {"diagonal ink", "42 764 52 772", "42 764 52 772", "3 w 1 0 0 RG 1 J 1 j 43 771 m 47 765 l 51 770 l S"},
        {"turned form",
         "200 200 251.5 215.3",
         "0 0 51.5 15.3",
         "2.4 w 0 0 1 RG 5 3 m 45 12 l S 0 g 10 4 20 5 re f",
         "<< >>",
         {},
         "/Matrix [-1 0 0 -1 0 0]"},
        {"scaled to its rect", "300.3 300.7 341.1 333.2", "0 0 20 15", "0 0 1 rg 2 2 16 11 re f 1.5 w 0 0 m 20 15 l S"},
        {"translucent stroke", "50 50 90 80", "0 0 40 30", "/T gs 4 w 5 5 m 35 25 l S", translucent, {}, {}, false},
        {"translucent stroke over its fill",
         "50 50 90 80",
         "0 0 40 30",
         "1 0 0 rg 0 0 1 RG 3 w /T gs 5 5 30 20 re B",
         translucent,
         {},
         {},
         false},
        {"text clip after a fill",
         "50 50 90 80",
         "0 0 40 30",
         "0 0 1 rg 0 0 40 30 re f BT /F 20 Tf 7 Tr 2 5 Td (Hi) Tj ET 0 g 0 0 40 30 re f",
         "<< /Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
         {},
         {},
         false},
        {"under a clip", "50 50 90 80", "0 0 40 30", "5 5 10 10 re W n 0 g 0 0 40 30 re f", "<< >>", {}, {}, false},
        {"dashed", "50 50 90 80", "0 0 40 30", "[2 1] 0 d 6 w 0 15 m 40 15 l S", "<< >>", {}, {}, false},
        {"pattern fill",
         "50 50 90 80",
         "0 0 40 30",
         "/Pattern cs /P scn 0 0 40 30 re f",
         "<< /Pattern << /P << /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 "
         "/Resources << >> >> >> >>",
         {},
         {},
         false},
        {"hidden", "50 50 90 80", "0 0 40 30", "0 g 0 0 40 30 re f", "<< >>", "/F 2", {}, false},
        {"annotation opacity", "50 50 90 80", "0 0 40 30", "0 g 0 0 40 30 re f", "<< >>", "/CA 0.4", {}, false},
        {"opaque again after a translucent state", "50 50 90 80", "0 0 40 30",
         "q /T gs 0 g 0 0 20 30 re f Q /Op gs 20 0 20 30 re f", translucent},
    };
    return cases;
}

} // namespace

// Every pixel counted whole comes out of the probe drawing with full alpha,
// and the alpha probes answer as the drawing does, whether the count
// settles them or the drawing is made.
TEST(AppearanceCoverage, CountedPixelsAreWholeInTheDrawing)
{
    for (const CoverageCase& c : coverageCases()) {
        SCOPED_TRACE(c.name);
        OneAnnotation one(annot("Square", c.rect, "/AP << /N 5 0 R >> " + c.annotEntries),
                          {appearanceForm(c.content, c.bbox, c.resources, c.formEntries)});
        ASSERT_FALSE(one.annotation.isNull());
        const std::optional<ProbeRendering> drawing = probeRendering(one.annotation);
        const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(one.annotation);
        EXPECT_EQ(coverage && coverage->coversAny(), c.counted);
        if (coverage && drawing) {
            ASSERT_EQ(coverage->width(), drawing->image.width());
            ASSERT_EQ(coverage->height(), drawing->image.height());
            int wrong = 0;
            for (int y = 0; y < coverage->height(); ++y)
                for (int x = 0; x < coverage->width(); ++x)
                    if (coverage->covers(x, y) && drawing->image.constScanLine(y)[x * 4 + 3] != 255)
                        ++wrong;
            EXPECT_EQ(wrong, 0);
        }
        const QRectF b = one.annotation.bounds();
        const QPointF start = b.topLeft() + QPointF(1, 1), end = b.bottomRight() - QPointF(1, 1);
        EXPECT_EQ(renderedMaxAlpha(one.annotation), drawing ? probes::maxAlpha(drawing->image) : std::nullopt);
        EXPECT_EQ(renderedModeAlpha(one.annotation), drawing ? probes::modeAlpha(drawing->image) : std::nullopt);
        EXPECT_EQ(renderedCenterAlpha(one.annotation), drawing ? probes::centerAlpha(*drawing) : std::nullopt);
        EXPECT_EQ(renderedLineAlpha(one.annotation, start, end),
                  drawing ? probes::lineAlpha(*drawing, start, end) : std::nullopt);
    }
}

// Counting from polygons: a pixel counts when it lies whole inside a
// painted polygon and the clip. Sides along pixel edges may touch them only
// when the polygon is exact; slanted sides must leave the pixel whole.
TEST(AppearanceCoverage, PixelsInsidePolygonsAndClip)
{
    using Polygon = AppearanceCoverage::Polygon;
    const Polygon all{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true};
    const struct {
        const char* name;
        Polygon painted;
        Polygon clip;
        qint64 count;
        QPoint inside, outside;
    } cases[] = {
        {"exact box on pixel edges", {{{2, 2}, {6, 2}, {6, 5}, {2, 5}}, true}, all, 12, {5, 4}, {6, 4}},
        {"the same box, not exact", {{{2, 2}, {6, 2}, {6, 5}, {2, 5}}, false}, all, 2, {3, 3}, {2, 2}},
        {"clipped to the left half",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
         {{{0, 0}, {5, 0}, {5, 10}, {0, 10}}, true},
         50,
         {4, 9},
         {5, 0}},
        {"diamond", {{{5, 0}, {10, 5}, {5, 10}, {0, 5}}, true}, all, 24, {4, 4}, {0, 0}},
        {"too thin for a pixel", {{{0, 4.5}, {10, 4.5}, {10, 5.4}, {0, 5.4}}, true}, all, 0, {-1, -1}, {5, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AppearanceCoverage coverage(10, 10, {c.painted}, c.clip);
        EXPECT_EQ(coverage.coveredCount(), c.count);
        EXPECT_EQ(coverage.coversAny(), c.count > 0);
        if (c.inside.x() >= 0)
            EXPECT_TRUE(coverage.covers(c.inside.x(), c.inside.y()));
        EXPECT_FALSE(coverage.covers(c.outside.x(), c.outside.y()));
    }
}
