#include <gtest/gtest.h>

#include <cmath>

#include "CoverageChecks.h"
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
        // Fills of any shape, by their rule: holes stay uncounted.
        {"hole cut by an inner path running the other way", "50 50 90 80", "0 0 40 30",
         "0 g 0 0 40 30 re 10 10 m 10 20 l 30 20 l 30 10 l h f"},
        {"inner path the same way, nonzero", "50 50 90 80", "0 0 40 30", "0 g 0 0 40 30 re 10 10 20 10 re f"},
        {"inner path the same way, even-odd", "50 50 90 80", "0 0 40 30", "0 g 0 0 40 30 re 10 10 20 10 re f*"},
        {"notched outline", "50 50 90 80", "0 0 40 30", "0 g 2.3 1.7 m 37 1.7 l 37 28 l 20 14.5 l 2.3 28 l h f"},
        // The note icon our writer saves: a rounded bubble with three bars cut out.
        {"comment icon", "50 600 74 624", "0 0 24 24",
         "1 0 0 -1 0 24 cm 0.9 0.6 0 rg 20 2 m 4 2 l 2.9 2 2.01 2.9 2.01 4 c 2 22 l 6 18 l 20 18 l 21.1 18 22 17.1 "
         "22 16 c 22 4 l 22 2.9 21.1 2 20 2 c h 6 9 m 18 9 l 18 11 l 6 11 l 6 9 l h 14 14 m 6 14 l 6 12 l 14 12 l "
         "14 14 l h 18 8 m 6 8 l 6 6 l 18 6 l 18 8 l h f"},
        // A small opaque box beside much translucent text: the text may paint
        // anywhere, so the box's pixels do not settle the commonest alpha.
        {"opaque box beside translucent text", "50 50 90 80", "0 0 40 30",
         "0 g 1 1 4 4 re f BT /T gs /F 40 Tf 0 2 Td (WM) Tj ET",
         "<< /Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> /ExtGState << /T << /ca 0.5 >> >> "
         ">>"},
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
            EXPECT_EQ(countedButNotWhole(*coverage, drawing->image), 0);
            // Pixels asked one by one count what whole rows count.
            const std::optional<AppearanceCoverage> fresh = AppearanceCoverage::of(one.annotation);
            ASSERT_TRUE(fresh);
            EXPECT_EQ(coveredOneByOne(*fresh), coverage->coveredCount());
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

// The note icon our writer saves settles its commonest alpha without a
// drawing: its bubble's whole pixels outnumber all the others its box may
// paint, the pixels round it being blank.
TEST(AppearanceCoverage, NoteIconSettlesItsCommonestAlpha)
{
    const auto found = std::find_if(coverageCases().begin(), coverageCases().end(),
                                    [](const CoverageCase& c) { return qstrcmp(c.name, "comment icon") == 0; });
    ASSERT_NE(found, coverageCases().end());
    OneAnnotation one(annot("Text", found->rect, "/Name /Comment /AP << /N 5 0 R >>"),
                      {appearanceForm(found->content, found->bbox, found->resources)});
    const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(one.annotation);
    ASSERT_TRUE(coverage);
    EXPECT_GT(coverage->blankCount(), 0);
    EXPECT_TRUE(probes::fullModeAlpha(*coverage));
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
        EXPECT_EQ(coveredOneByOne(AppearanceCoverage(10, 10, {c.painted}, c.clip)), c.count);
        EXPECT_EQ(coverage.coveredCount(), c.count);
        EXPECT_EQ(coverage.coversAny(), c.count > 0);
        if (c.inside.x() >= 0) {
            EXPECT_TRUE(coverage.covers(c.inside.x(), c.inside.y()));
        }
        EXPECT_FALSE(coverage.covers(c.outside.x(), c.outside.y()));
    }
}

namespace {
QByteArray num(double v)
{
    return QByteArray::number(v, 'f', 4);
}
// An ellipse of four cubic arcs inside (x, y, w, h), as MuPDF writes them.
QByteArray ellipsePath(double x, double y, double w, double h)
{
    const double k = 0.5523, cx = x + w / 2, cy = y + h / 2, rx = w / 2, ry = h / 2;
    return num(cx) + " " + num(y + h) + " m " + num(cx + k * rx) + " " + num(y + h) + " " + num(x + w) + " "
           + num(cy + k * ry) + " " + num(x + w) + " " + num(cy) + " c " + num(x + w) + " " + num(cy - k * ry) + " "
           + num(cx + k * rx) + " " + num(y) + " " + num(cx) + " " + num(y) + " c " + num(cx - k * rx) + " " + num(y)
           + " " + num(x) + " " + num(cy - k * ry) + " " + num(x) + " " + num(cy) + " c " + num(x) + " "
           + num(cy + k * ry) + " " + num(cx - k * rx) + " " + num(y + h) + " " + num(cx) + " " + num(y + h) + " c";
}
} // namespace

// Stroked curves count the pixels their bands surely cover: on many
// ellipses and waves, of many sizes and line widths, turned, mirrored or
// stretched, every pixel counted is whole in the drawing, and many drawings
// are settled. (Twelve thousand such drawings, run once, lost none.)
TEST(AppearanceCoverage, StrokedCurvesCountOnlyWholePixels)
{
    int drawn = 0, settled = 0;
    uint seed = 7;
    const auto next = [&seed] {
        seed = seed * 1103515245 + 12345;
        return double((seed >> 8) & 0xffff) / 65536.0;
    };
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        const double x = 20 + next() * 50, y = 700 + next() * 50;
        const double w = 6 + next() * (i % 3 == 0 ? 300 : 40), h = 6 + next() * (i % 3 == 0 ? 200 : 40);
        const double lw = 0.4 + next() * 3;
        const QByteArray rect = num(x) + " " + num(y) + " " + num(x + w) + " " + num(y + h);
        QByteArray content = num(lw) + " w 1 0 0 RG " + ellipsePath(x + lw / 2, y + lw / 2, w - lw, h - lw) + " s";
        if (i % 4 == 1) // an open wave with round joins
            content = num(lw) + " w 1 j 1 J 0 0 1 RG " + num(x + 2) + " " + num(y + h / 2) + " m " + num(x + w / 4)
                      + " " + num(y + h - 1) + " " + num(x + w / 2) + " " + num(y + 1) + " " + num(x + w * 0.75) + " "
                      + num(y + h / 2) + " c " + num(x + w * 0.85) + " " + num(y + h * 0.7) + " " + num(x + w - 2) + " "
                      + num(y + h * 0.9) + " " + num(x + w - 2) + " " + num(y + 2) + " c S";
        const double turn = (i % 5) * 0.4;
        QByteArray matrix = i % 3 == 2 ? "/Matrix [" + num(std::cos(turn)) + " " + num(std::sin(turn)) + " "
                                             + num(-std::sin(turn)) + " " + num(std::cos(turn)) + " 0 0]"
                                       : QByteArray();
        if (i % 7 == 3) // stretched more one way: counts nothing, wrongs nothing
            matrix = "/Matrix [1.7 0.2 0 0.6 0 0]";
        if (i % 7 == 5)
            matrix = "/Matrix [-1 0 0 1 0 0]";
        OneAnnotation one(annot("Circle", rect, "/AP << /N 5 0 R >>"),
                          {appearanceForm(content, rect, "<< >>", matrix)});
        const std::optional<ProbeRendering> drawing = probeRendering(one.annotation);
        const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(one.annotation);
        ASSERT_TRUE(drawing && coverage);
        ++drawn;
        settled += coverage->coversAny();
        EXPECT_EQ(countedButNotWhole(*coverage, drawing->image), 0);
    }
    EXPECT_GT(settled, drawn / 3);
}

// MuPDF's own small circle (10 x 8 points, as it writes them) at several
// line widths: too thin a stroke counts nothing and is drawn; from a line
// width of about a point its band settles the probe without a drawing, and
// either way the probe answers as the drawing does.
TEST(AppearanceCoverage, SmallCircleSettledFromAboutAPoint)
{
    const struct {
        double width;
        bool counted;
    } cases[] = {{0.3, false}, {0.6, false}, {1, true}, {1.5, true}, {2.5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const QByteArray content = num(c.width) + " w 1 0 0 RG "
                                   + ellipsePath(31 + c.width / 2, 764 + c.width / 2, 10 - c.width, 8 - c.width) + " s";
        OneAnnotation one(annot("Circle", "31 764 41 772", "/BS << /W 1 >> /C [1 0 0] /AP << /N 5 0 R >>"),
                          {appearanceForm(content, "31 764 41 772")});
        const std::optional<ProbeRendering> drawing = probeRendering(one.annotation);
        const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(one.annotation);
        ASSERT_TRUE(drawing && coverage);
        EXPECT_EQ(coverage->coversAny(), c.counted);
        for (int row = 0; row < coverage->height(); ++row)
            for (int column = 0; column < coverage->width(); ++column)
                if (coverage->covers(column, row)) {
                    EXPECT_EQ(drawing->image.constScanLine(row)[column * 4 + 3], 255) << column << "," << row;
                }
        EXPECT_EQ(renderedMaxAlpha(one.annotation), probes::maxAlpha(drawing->image));
    }
}

// Fills of any shape: random stars and notched outlines with holes, curved
// or straight, by either rule, on the pixel grid or off it, turned or not.
// Every pixel counted is whole in the drawing, and most drawings count some.
TEST(AppearanceCoverage, FillsOfAnyShapeCountOnlyWholePixels)
{
    int settled = 0;
    uint seed = 11;
    const auto next = [&seed] {
        seed = seed * 1103515245 + 12345;
        return double((seed >> 8) & 0xffff) / 65536.0;
    };
    constexpr int drawings = 120;
    for (int i = 0; i < drawings; ++i) {
        SCOPED_TRACE(i);
        // Corners on whole points, on quarter points (sides half way across
        // a pixel) or anywhere.
        const double grid = i % 6 == 0 ? 1 : i % 6 == 3 ? 4 : 0;
        const auto at = [&](double v) { return grid > 0 ? std::round(v * grid) / grid : v; };
        const double x = at(20 + next() * 50), y = at(700 + next() * 50);
        const double w = at(20 + next() * 120), h = at(20 + next() * 80);
        const QByteArray rect = num(x) + " " + num(y) + " " + num(x + w) + " " + num(y + h);
        // An outline of 5 to 12 corners round the middle, near and far in turn.
        const int corners = 5 + i % 8;
        const double cx = x + w / 2, cy = y + h / 2;
        QByteArray content = "0 0.5 0 rg ";
        for (int k = 0; k < corners; ++k) {
            const double angle = 2 * M_PI * k / corners, reach = k % 2 ? 0.45 : 0.2 + 0.25 * next();
            const double px = at(cx + std::cos(angle) * w * reach), py = at(cy + std::sin(angle) * h * reach);
            if (k == 0)
                content += num(px) + " " + num(py) + " m ";
            else if (i % 4 == 1) // curved sides
                content += num(px + w * 0.05) + " " + num(py) + " " + num(px) + " " + num(py - h * 0.05) + " " + num(px)
                           + " " + num(py) + " c ";
            else
                content += num(px) + " " + num(py) + " l ";
        }
        content += "h ";
        // A hole, one way round or the other.
        const double hw = at(w * 0.1), hh = at(h * 0.1);
        if (i % 2)
            content += num(cx - hw) + " " + num(cy - hh) + " " + num(2 * hw) + " " + num(2 * hh) + " re ";
        else
            content += num(cx - hw) + " " + num(cy - hh) + " m " + num(cx - hw) + " " + num(cy + hh) + " l "
                       + num(cx + hw) + " " + num(cy + hh) + " l " + num(cx + hw) + " " + num(cy - hh) + " l h ";
        content += i % 5 == 2 ? "f*" : "f";
        const double turn = (i % 7) * 0.3;
        const QByteArray matrix = i % 4 == 3 ? "/Matrix [" + num(std::cos(turn)) + " " + num(std::sin(turn)) + " "
                                                   + num(-std::sin(turn)) + " " + num(std::cos(turn)) + " 0 0]"
                                             : QByteArray();
        OneAnnotation one(annot("Polygon", rect, "/AP << /N 5 0 R >>"),
                          {appearanceForm(content, rect, "<< >>", matrix)});
        const std::optional<ProbeRendering> drawing = probeRendering(one.annotation);
        const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(one.annotation);
        ASSERT_TRUE(drawing && coverage);
        settled += coverage->coversAny();
        EXPECT_EQ(countedButNotWhole(*coverage, drawing->image), 0);
        EXPECT_EQ(renderedModeAlpha(one.annotation), probes::modeAlpha(drawing->image));
    }
    EXPECT_GT(settled, drawings / 2);
}

// A bevelled join may cut the corners of the renderer's own chords: such a
// curve counts nothing, however wide.
TEST(AppearanceCoverage, BevelledCurvesCountNothing)
{
    const QByteArray content = "4 w 2 j 1 0 0 RG " + ellipsePath(102, 102, 56, 36) + " s";
    OneAnnotation one(annot("Circle", "100 100 160 140", "/AP << /N 5 0 R >>"),
                      {appearanceForm(content, "100 100 160 140")});
    const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(one.annotation);
    ASSERT_TRUE(coverage);
    EXPECT_FALSE(coverage->coversAny());
}

// A form drawn with Do inside the appearance (how writers share one
// appearance among many annotations) counts what it paints inside its own
// box; what it cannot follow counts nothing and fails nothing.
TEST(AppearanceCoverage, FormsDrawnInsideTheAppearance)
{
    const QByteArray inner = "<< /XObject << /F0 6 0 R >> >>";
    const struct {
        const char* name;
        QByteArray outer;
        QByteArray form; // object 6
        bool counted;
    } cases[] = {
        {"shared stroke, moved", "q 1 0 0 1 4 3 cm /F0 Do Q",
         rawStream("2 w 1 j 1 0 0 RG 2 2 m 10 20 20 0 30 18 c S",
                   "/Type /XObject /Subtype /Form /BBox [0 0 32 22] /Resources << >>"),
         true},
        {"fill cut by the form's box", "/F0 Do",
         rawStream("0 0 1 rg -20 -20 80 80 re f", "/Type /XObject /Subtype /Form /BBox [5 5 15 15] /Resources << >>"),
         false},
        {"form under a matrix", "/F0 Do",
         rawStream("0 g 0 0 10 10 re f",
                   "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [2 0 0 2 5 5] /Resources << >>"),
         true},
        {"translucent state inside", "/F0 Do",
         rawStream(
             "/T gs 0 g 0 0 40 30 re f",
             "/Type /XObject /Subtype /Form /BBox [0 0 40 30] /Resources << /ExtGState << /T << /ca 0.5 >> >> >>"),
         false},
        {"image", "q 40 0 0 30 0 0 cm /F0 Do Q",
         rawStream(QByteArray(3, '\xff'), "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
                                          "/BitsPerComponent 8"),
         false},
        {"form drawing itself", "/F0 Do",
         rawStream("0 g 2 2 6 6 re f /Me Do",
                   "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /XObject << /Me 6 0 R >> >>"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneAnnotation one(annot("Square", "50 50 90 80", "/AP << /N 5 0 R >>"),
                          {appearanceForm(c.outer, "0 0 40 30", inner), c.form});
        ASSERT_FALSE(one.annotation.isNull());
        const std::optional<ProbeRendering> drawing = probeRendering(one.annotation);
        const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(one.annotation);
        ASSERT_TRUE(drawing && coverage);
        EXPECT_EQ(coverage->coversAny(), c.counted);
        EXPECT_EQ(countedButNotWhole(*coverage, drawing->image), 0);
        EXPECT_EQ(renderedMaxAlpha(one.annotation), probes::maxAlpha(drawing->image));
        EXPECT_EQ(renderedModeAlpha(one.annotation), probes::modeAlpha(drawing->image));
        EXPECT_EQ(renderedCenterAlpha(one.annotation), probes::centerAlpha(*drawing));
    }
}
