/*
 * Holds the pixel counts derived from an annotation's own entries against the drawing the renderer
 * makes of the same annotation. Each row of one table supplies entries and the outcome expected of
 * them, and is turned into a one-page PDF with a single annotation. That annotation is drawn once
 * as the reference; then the coverage, its size, its counted pixels and the alpha probes are
 * compared with that drawing. Three rows are afterwards looked up again by name to check that the
 * coverage alone settles a probe for them.
 */
#include <gtest/gtest.h>

#include "CoverageChecks.h"
#include "ImportFixtures.h"
#include "interchange/AppearanceCoverage.h"
#include "interchange/AppearanceProbes.h"
#include "interchange/AppearanceShapeEntries.h"

using namespace davu;
using namespace davu::test;

namespace {

// Folds two observations into one value. drawn means that neither AppearanceShapeEntries::content
// nor AppearanceCoverage::of returns anything; the other two mean that both do, and differ only in
// coversAny(). So empty is still an answer from the entries, not a refusal.
enum class Answer {
    drawn,   // the entries leave doubt: the probes draw
    counted, // answered from the entries, some pixels counted whole
    empty,   // answered from the entries, nothing counted
};

// The strings are pasted into PDF source as they stand, so rect is four bare numbers and entries
// must be whole key and value pairs. name also serves as the key by which the test finds a row
// again, so it has to stay unique.
struct ShapeCase {
    const char* name;
    const char* subtype;
    QByteArray rect;
    QByteArray entries;
    Answer answer;
    // Goes into the page dictionary rather than the annotation, for rotation or a crop box. It
    // comes last and has a default so that most rows can leave it out.
    QByteArray pageEntries = {};
};

// Squares, circles, lines, polylines, polygons and ink saved without an
// appearance, as our writer and other programs leave them; the renderer
// draws them from their entries.
const std::vector<ShapeCase>& shapeCases()
{
    // Built on the first call and shared by later ones, so iterators from separate calls belong to
    // the same vector. Rows are best read in pairs: the same box is counted with no width given
    // but empty with /W 0, so a missing width is not zero; a dashed outline alone is empty, while
    // a dashed one with /IC is counted through its fill.
    static const std::vector<ShapeCase> cases{
        // As the editor saves a filled shape and a text box's frame.
        {"filled rectangle", "Square", "310 210 540 310", "/C [0.1 0.3 0.7] /IC [0.6 0.8 0.6] /BS << /W 2 >> /F 4",
         Answer::counted},
        {"filled ellipse", "Circle", "310 210 540 310", "/C [0.1 0.3 0.7] /IC [0.6 0.8 0.6] /BS << /W 2 >> /F 4",
         Answer::counted},
        {"frame", "Square", "50 419 227 440", "/C [0.75 0.1 0.1] /BS << /W 1 >> /F 4", Answer::counted},
        {"outline ellipse", "Circle", "50 419 227 460", "/C [1 0 0] /BS << /W 1 >>", Answer::counted},
        {"thin outline off the pixel grid", "Square", "100.3 200.7 180.1 260.2", "/C [0 0 1] /BS << /W 0.4 >>",
         Answer::empty},
        {"thin outline ellipse", "Circle", "100.3 200.7 180.1 260.2", "/C [0 0 1] /BS << /W 0.7 >>", Answer::empty},
        {"wide ellipse line, grey fill", "Circle", "20 30 120 230", "/C [0] /IC [0.5] /BS << /W 9 >>", Answer::counted},
        // Its ends bend too tightly for the line to count there or anywhere.
        {"tall narrow ellipse", "Circle", "20 30 34 430", "/C [0 0 0 1] /BS << /W 2.5 >>", Answer::empty},
        {"no line width given", "Square", "20 30 120 90", "/C [0 1 0]", Answer::counted},
        {"width from /Border", "Square", "20 30 120 90", "/C [0 1 0] /Border [0 0 3]", Answer::counted},
        {"line width 0", "Square", "20 30 120 90", "/C [0 1 0] /BS << /W 0 >>", Answer::empty},
        {"fill only", "Circle", "20 30 120 90", "/IC [1 1 0]", Answer::counted},
        {"nothing painted", "Square", "20 30 120 90", "/C [] /IC []", Answer::empty},
        {"dashed outline", "Square", "20 30 120 90", "/C [1 0 0] /BS << /W 3 /S /D /D [4 2] >>", Answer::empty},
        {"dashed, filled", "Circle", "20 30 120 90", "/C [1 0 0] /IC [0 0 1] /BS << /W 3 /S /D >>", Answer::counted},
        {"dashed by /Border", "Square", "20 30 120 90", "/C [1 0 0] /Border [0 0 2 [3 1]]", Answer::empty},
        {"opacity 1 written out", "Square", "20 30 120 90", "/C [1 0 0] /IC [0 1 0] /CA 1", Answer::counted},
        {"border effect none", "Square", "20 30 120 90", "/C [1 0 0] /IC [0 1 0] /BE << /S /S >>", Answer::counted},
        {"rotated page", "Square", "100 100 300 180", "/C [1 0 0] /IC [0 1 0] /BS << /W 2 >>", Answer::counted,
         "/Rotate 90"},
        {"rotated page, ellipse", "Circle", "100 100 300 180", "/C [1 0 0] /BS << /W 3 >>", Answer::counted,
         "/Rotate 270"},
        {"cropped page off the grid", "Square", "100 100 300 180", "/C [1 0 0] /IC [0 1 0] /BS << /W 2 >>",
         Answer::counted, "/CropBox [0.3 0.3 611.7 791.7]"},
        // Left to the drawing.
        {"translucent", "Square", "20 30 120 90", "/C [1 0 0] /IC [0 1 0] /CA 0.5", Answer::drawn},
        {"translucent outline", "Circle", "20 30 120 90", "/C [1 0 0] /CA 0.3 /BS << /W 4 >>", Answer::drawn},
        {"insets", "Square", "20 30 120 90", "/C [1 0 0] /IC [0 1 0] /RD [5 5 5 5]", Answer::drawn},
        {"insets, ellipse", "Circle", "20 30 120 90", "/C [1 0 0] /BS << /W 3 >> /RD [10 4 10 4]", Answer::drawn},
        {"cloudy", "Circle", "20 30 120 90", "/C [1 0 0] /IC [0 1 0] /BE << /S /C /I 1 >>", Answer::drawn},
        {"bevelled border", "Square", "20 30 120 90", "/C [1 0 0] /BS << /W 3 /S /B >>", Answer::drawn},
        {"hidden", "Square", "20 30 120 90", "/C [1 0 0] /IC [0 1 0] /F 2", Answer::drawn},
        {"blend mode", "Square", "20 30 120 90", "/C [1 0 0] /IC [0 1 0] /BM /Multiply", Answer::drawn},
        {"colour of two numbers", "Square", "20 30 120 90", "/C [1 0] /IC [0 1 0]", Answer::drawn},
        {"line wider than the shape", "Circle", "20 30 30 40", "/C [1 0 0] /BS << /W 12 >>", Answer::drawn},
        // Lines, polylines, polygons and ink: the middle of the first
        // segment's stroke is counted.
        {"line", "Line", "100 100 300 200", "/L [110 110 290 190] /C [1 0 0] /BS << /W 3 >> /F 4", Answer::counted},
        {"line with arrow ends", "Line", "100 100 300 200",
         "/L [110 110 290 190] /C [0 0 1] /IC [0 0 1] /BS << /W 2 >> /LE [/ClosedArrow /OpenArrow]",
         Answer::counted},
        {"upright line, width from /Border", "Line", "100 100 140 300", "/L [120 110 120 290] /C [0] /Border [0 0 2]",
         Answer::counted},
        {"line on a turned page", "Line", "100 100 300 200", "/L [110 190 290 110] /C [1 0 0] /BS << /W 4 >>",
         Answer::counted, "/Rotate 90"},
        {"polyline", "PolyLine", "50 50 250 200", "/Vertices [60 60 240 60 150 190] /C [0 0.5 0] /BS << /W 3 >>",
         Answer::counted},
        {"filled polygon", "Polygon", "50 50 250 200",
         "/Vertices [60 60 240 60 150 190] /C [1 0.5 0] /IC [0.9 0.9 0.2] /BS << /W 2 >>", Answer::counted},
        {"polygon, cropped page off the grid", "Polygon", "50.3 50.6 250.2 200.9",
         "/Vertices [60.1 60.7 240.3 60.2 150.5 190.4] /C [1 0 0] /BS << /W 1.5 >>", Answer::counted,
         "/CropBox [0.3 0.3 611.7 791.7]"},
        {"ink", "Ink", "72 380 300 520", "/InkList [[80 400 150 510 220 400 290 510]] /C [0 0.5 0] /BS << /W 5 >>",
         Answer::counted},
        {"ink, first point twice", "Ink", "72 380 300 520",
         "/InkList [[80 400 80 400 150 510] [200 400 290 510]] /C [0 0 0] /BS << /W 2 >>", Answer::counted},
        {"ink of one point", "Ink", "72 380 300 520", "/InkList [[80 400]] /C [0 0 0] /BS << /W 2 >>",
         Answer::drawn},
        {"line without a colour", "Line", "100 100 300 200", "/L [110 110 290 190] /BS << /W 3 >>", Answer::drawn},
        {"line with leader lines", "Line", "100 100 300 240", "/L [110 110 290 190] /C [1 0 0] /LL 30 /BS << /W 3 >>",
         Answer::drawn},
        {"measured line", "Line", "100 100 300 200",
         "/L [110 110 290 190] /C [1 0 0] /IT /LineDimension /BS << /W 3 >>", Answer::drawn},
        {"dashed polyline", "PolyLine", "50 50 250 200",
         "/Vertices [60 60 240 60 150 190] /C [1 0 0] /BS << /W 3 /S /D /D [2 6] >>", Answer::drawn},
        {"hairline ink", "Ink", "72 380 300 520", "/InkList [[80 400 150 510]] /C [0 0 0] /BS << /W 0.5 >>",
         Answer::drawn},
        {"translucent ink", "Ink", "72 380 300 520", "/InkList [[80 400 150 510]] /C [0 0 0] /CA 0.4 /BS << /W 4 >>",
         Answer::drawn},
        {"cloudy polygon", "Polygon", "50 50 250 200",
         "/Vertices [60 60 240 60 150 190] /C [1 0 0] /BE << /S /C /I 1 >> /BS << /W 2 >>", Answer::drawn},
    };
    return cases;
}

// Objects are numbered by their place in the list: catalog 1, page tree 2, page 3, annotation 4.
// The references between them are written out by hand, so inserting an object means renumbering
// them.
QByteArray pagePdf(const ShapeCase& c)
{
    const QByteArray annotation = annot(c.subtype, c.rect, c.entries);
    return rawObjectsPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + c.pageEntries + " /Annots [4 0 R] >>", annotation});
}

} // namespace

// The pixels counted from a plain shape's entries are whole in the drawing
// the renderer makes of them, and every alpha probe answers as that drawing
// does; the shapes the editor saves settle the probes the import asks of
// them (centre of a filled shape, maximum of an outline) without drawing.
TEST(AppearanceShapeEntries, AnswersAsTheDrawingDoes)
{
    for (const ShapeCase& c : shapeCases()) {
        // The checks below are the same for each row; without the name in the trace a failure
        // would not tell which shape caused it.
        SCOPED_TRACE(c.name);
        const PdfDocument doc = openPdf(pagePdf(c));
        const PdfAnnotation annotation = firstAnnotation(doc);
        ASSERT_FALSE(annotation.isNull());
        // The reference for this row, made whether or not the entries suffice. It is dereferenced
        // in the comparisons below, hence the assertion first.
        const std::optional<ProbeRendering> drawing = probeRendering(annotation);
        ASSERT_TRUE(drawing);
        const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(annotation);
        // The comparison is true for counted and empty alike, so content and coverage must be
        // present together or missing together.
        EXPECT_EQ(AppearanceShapeEntries::content(annotation).has_value(), c.answer != Answer::drawn);
        EXPECT_EQ(coverage.has_value(), c.answer != Answer::drawn);
        if (coverage) {
            EXPECT_EQ(coverage->coversAny(), c.answer == Answer::counted);
            // Both sizes are asserted before the pixels are compared, because countedButNotWhole
            // walks the coverage's rows and columns and reads the image at the same places. A
            // smaller image would be read past its end.
            ASSERT_EQ(coverage->width(), drawing->image.width());
            ASSERT_EQ(coverage->height(), drawing->image.height());
            // The check runs one way only: a counted pixel must have alpha 255, but a whole pixel
            // may go uncounted. Undercounting costs a drawing, overcounting would give a wrong
            // answer, which is why a visible shape may be listed as empty.
            EXPECT_EQ(countedButNotWhole(*coverage, drawing->image), 0);
        }
        const QRectF b = annotation.bounds();
        // One unit inside two opposite corners, so the line crosses the shape diagonally. With
        // bounds 230 by 100 it runs from (1, 1) to (229, 99) measured from the top left, since
        // QRectF's bottom right is exactly the corner plus the size.
        const QPointF start = b.topLeft() + QPointF(1, 1), end = b.bottomRight() - QPointF(1, 1);
        // These comparisons also run for rows marked drawn, and there they check that falling back
        // to a drawing gives the same result as judging the reference directly.
        EXPECT_EQ(renderedMaxAlpha(annotation), probes::maxAlpha(drawing->image));
        EXPECT_EQ(renderedModeAlpha(annotation), probes::modeAlpha(drawing->image));
        EXPECT_EQ(renderedCenterAlpha(annotation), probes::centerAlpha(*drawing));
        EXPECT_EQ(renderedLineAlpha(annotation, start, end), probes::lineAlpha(*drawing, start, end));
        if (annotation.type() == QLatin1String("Line")) {
            const QPointF origin = b.topLeft();
            // The annotation's end points are taken relative to the corner of its bounds, so the
            // corner is added to bring them into the same space as b.
            const QPointF from = origin + annotation.startPoint(), to = origin + annotation.endPoint();
            EXPECT_EQ(renderedLineAlpha(annotation, from, to), probes::lineAlpha(*drawing, from, to));
            // Agreement with the drawing would also hold if the probe had simply drawn. This asks
            // the coverage alone, so it fails if a counted line is no longer settled from its
            // entries.
            if (coverage && c.answer == Answer::counted)
                EXPECT_TRUE(probes::fullLineAlpha(*coverage, b, from, to));
        }
    }
    // The probes the import asks of the editor's own shapes are settled.
    for (const char* name : {"filled rectangle", "filled ellipse", "frame"}) {
        SCOPED_TRACE(name);
        // qstrcmp compares the text, not the pointers, and gives 0 for equal names. Renaming one
        // of these rows in the table makes the search end at end(), which the assertion catches
        // before the iterator is dereferenced.
        const auto found = std::find_if(shapeCases().begin(), shapeCases().end(),
                                        [name](const ShapeCase& c) { return qstrcmp(c.name, name) == 0; });
        ASSERT_NE(found, shapeCases().end());
        const PdfDocument doc = openPdf(pagePdf(*found));
        const PdfAnnotation annotation = firstAnnotation(doc);
        const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(annotation);
        ASSERT_TRUE(coverage);
        // The interior colour picks the probe. The two filled shapes have /IC and are asked at
        // their centre; the frame has only /C, so its centre is bare and the maximum over its
        // outline is asked instead.
        EXPECT_TRUE(annotation.interiorColor() ? probes::fullCenterAlpha(*coverage, annotation.bounds())
                                               : probes::fullMaxAlpha(*coverage));
    }
}
