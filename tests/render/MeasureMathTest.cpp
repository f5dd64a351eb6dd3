/*
 * Checks how measurement annotations become numbers, labels and drawings: scaled values and their
 * text, angle arcs, label placement, hit tests, bounds and the painted result. Vertices are in
 * page points with y pointing up, and a scale turns page lengths into real ones. Most tests build
 * an annotation with the measure helper and pass it to free functions, while the drawing test
 * flips y and probes pixels. The fixture fixes the number format, because the expected texts
 * contain separators.
 */
#include "render/MeasureMath.h"

#include "render/UIGraphicsImageRenderer.h"

#include <QLocale>
#include <QPainter>
#include <gtest/gtest.h>

using namespace davu;
using namespace davu::MeasureMath;

namespace {

// Tests read English number formatting whatever the machine's locale.
class MeasureMathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before the default is replaced.
        m_saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // The default locale belongs to the whole process, so leaving it changed would reach tests
    // outside this fixture.
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// Builds an annotation in a valid colour. Without a scale it takes the default one, under which a
// length reads in real millimetres with two decimals, as the "20.00 mm" case shows.
MeasureAnnotation measure(MeasureKind kind, std::vector<QPointF> vertices, MeasureScale scale = {})
{
    MeasureAnnotation m;
    m.kind = kind;
    m.vertices = std::move(vertices);
    m.scale = scale;
    m.color = QStringLiteral("#FF0000");
    return m;
}

// Page points in one millimetre: 72 points to the inch and 25.4 mm to the inch give about 2.835.
constexpr double mm = 72 / 25.4;

} // namespace

TEST_F(MeasureMathTest, ValuesAndTextsPerKindAndScale)
{
    // A scale reads as page amount and unit, real amount and unit, then decimals: 10 mm on the
    // page stand for 1 m. A length of 28.3464567 points is 10 mm and so measures 1 m.
    const MeasureScale tenMmToOneM{10, MeasureUnit::mm, 1, MeasureUnit::m, 2};
    // A page amount of zero can't be divided by, so lengths measured with it come out as 0.
    const MeasureScale zeroPage{0, MeasureUnit::mm, 1, MeasureUnit::m, 2};
    const MeasureScale inchToFeet{1, MeasureUnit::inch, 10, MeasureUnit::ft, 1};
    struct Case {
        const char* name;
        MeasureAnnotation m;
        double value;
        QString text;
    };
    // Angles take nothing from the scale but its decimals, and show at most one: a precision of 2
    // gives "90.0°", and 0 gives "45°". With too few vertices an area still reads as zero, while
    // an angle has no text at all.
    const Case cases[] = {
        {"10 mm = 1 m", measure(MeasureKind::distance, {{0, 0}, {28.3464567, 0}}, tenMmToOneM), 1, "1.00 m"},
        {"distance ignores later vertices",
         measure(MeasureKind::distance, {{0, 0}, {0, 72}, {500, 500}}, inchToFeet), 10, "10.0 ft"},
        {"open perimeter", measure(MeasureKind::perimeter, {{0, 0}, {10 * mm, 0}, {10 * mm, 10 * mm}}), 20,
         "20.00 mm"},
        {"area in square units", measure(MeasureKind::area, {{0, 0}, {10 * mm, 0}, {10 * mm, 10 * mm}, {0, 10 * mm}}),
         100, "100.00 mm²"},
        {"area with two vertices", measure(MeasureKind::area, {{0, 0}, {10, 0}}), 0, "0.00 mm²"},
        {"zero page value", measure(MeasureKind::distance, {{0, 0}, {100, 0}}, zeroPage), 0, "0.00 m"},
        {"angle ignores scale", measure(MeasureKind::angle, {{10, 0}, {0, 0}, {0, 10}}, zeroPage), 90, "90.0°"},
        {"angle precision 0", measure(MeasureKind::angle, {{10, 0}, {0, 0}, {10, 10}}, {1, MeasureUnit::mm, 1, MeasureUnit::mm, 0}),
         45, "45°"},
        {"angle needs three", measure(MeasureKind::angle, {{10, 0}, {0, 0}}), 0, ""},
        {"grouping", measure(MeasureKind::distance, {{0, 0}, {1234.5 * mm, 0}}), 1234.5, "1,234.50 mm"},
    };
    for (const Case& c : cases) {
        // The tolerance is needed because the first case gives its length in points rounded to
        // seven decimals.
        EXPECT_NEAR(measuredValue(c.m), c.value, 1e-6) << c.name;
        EXPECT_EQ(valueText(c.m), c.text) << c.name;
    }
    MeasureAnnotation closed = measure(MeasureKind::perimeter, {{0, 0}, {10 * mm, 0}, {10 * mm, 10 * mm}});
    closed.isClosed = true;
    // Closing the shape adds the side back to the first vertex, the diagonal √(10² + 10²), to the
    // open length of 20.
    EXPECT_NEAR(measuredValue(closed), 20 + std::sqrt(200.0), 1e-6);
}

// An angle counts as right when its displayed value is 90, so the square mark and the text can't
// disagree: 90.04 shows as 90.0 and 90.3 without decimals as 90, but 90.06 shows as 90.1.
TEST_F(MeasureMathTest, AngleArcAndRightAngleTolerance)
{
    auto angleOf = [](double degrees, qint64 precision) {
        const double r = degrees * M_PI / 180;
        // The middle vertex is the apex; both arms are 100 long, the first along the x axis.
        MeasureAnnotation m = measure(MeasureKind::angle, {{100, 0}, {0, 0}, {100 * std::cos(r), 100 * std::sin(r)}},
                                      {1, MeasureUnit::mm, 1, MeasureUnit::mm, precision});
        return m;
    };
    struct Case {
        double degrees;
        qint64 precision;
        bool isRight;
        QString text;
    };
    const Case cases[] = {{90.04, 2, true, "90.0°"}, {90.3, 0, true, "90°"}, {90.06, 2, false, "90.1°"}};
    for (const Case& c : cases) {
        const auto m = angleOf(c.degrees, c.precision);
        const auto arc = angleArc(m);
        ASSERT_TRUE(arc);
        EXPECT_EQ(arc->isRight, c.isRight) << c.degrees;
        EXPECT_EQ(valueText(m), c.text);
    }
    const auto arc = angleArc(angleOf(90, 2));
    // The larger of the two is 19.2. The bisector is a unit vector at half of the 90° sweep, so
    // its x is cos 45°.
    EXPECT_NEAR(arc->radius, std::max(12 * 1.6, 10.0), 1e-9);
    EXPECT_NEAR(arc->sweep, M_PI / 2, 1e-9);
    EXPECT_NEAR(arc->bisector.x(), std::cos(M_PI / 4), 1e-9);
    // The first arm has no length and therefore no direction, so there is no arc; a distance has
    // none whatever its vertices.
    EXPECT_FALSE(angleArc(measure(MeasureKind::angle, {{0, 0}, {0, 0}, {1, 1}})));
    EXPECT_FALSE(angleArc(measure(MeasureKind::distance, {{0, 0}, {1, 0}, {1, 1}})));
}

TEST_F(MeasureMathTest, LabelPlacement)
{
    // 30° puts the label behind the apex, 120° inside the angle.
    auto angleLabel = [](double degrees) {
        const double r = degrees * M_PI / 180;
        const auto m = measure(MeasureKind::angle, {{200, 0}, {0, 0}, {200 * std::cos(r), 200 * std::sin(r)}});
        // Dereferenced without a check, which holds because the angle has its three vertices.
        return *labelLayout(m, 0);
    };
    const LabelLayout acute = angleLabel(30);
    // The bisector points at 15°, up and to the right, so a label behind the apex has both
    // coordinates negative. For 120° the bisector points at 60° and the label lies on its side,
    // with y positive.
    EXPECT_LT(acute.center.x(), 0);
    EXPECT_LT(acute.center.y(), 0);
    const LabelLayout obtuse = angleLabel(120);
    EXPECT_GT(obtuse.center.y(), 0);

    // A line drawn right to left reads left to right, above the line.
    const auto backwards = measure(MeasureKind::distance, {{100, 0}, {0, 0}});
    const LabelLayout layout = *labelLayout(backwards, 0);
    // Compares the cosine, not the angle, so that 0 and a full turn both pass. The line itself
    // runs at 180° and has to be turned round for its text.
    EXPECT_NEAR(std::cos(layout.angle), 1, 1e-9);
    EXPECT_GT(layout.center.y(), 0);
    EXPECT_NEAR(layout.center.x(), 50, 1e-9);

    // The text never reads upside down in the shown orientation.
    for (int rotation : {0, 90, 180, 270})
        for (double theta = -3; theta <= 3; theta += 0.5) {
            // The text's angle relative to the page's rotation; a cosine of zero or more means
            // that it leans at most 90° from upright. The small negative limit allows for rounding
            // at exactly vertical.
            const double d = readableAngle(rotation, theta) - rotation * M_PI / 180;
            EXPECT_GT(std::cos(d), -1e-6) << rotation << " " << theta;
        }
    EXPECT_NEAR(readableAngle(0, -M_PI / 2), M_PI / 2, 1e-9); // vertical reads bottom to top

    // An angle needs three vertices and a distance two; below that there is no label.
    EXPECT_FALSE(labelLayout(measure(MeasureKind::angle, {{0, 0}, {1, 1}}), 0));
    EXPECT_FALSE(labelLayout(measure(MeasureKind::distance, {{0, 0}}), 0));

    // An area's label sits at the centroid, here (10, 10). On a page turned by 90° its angle is
    // also 90°, so that the text shows level.
    const LabelLayout area = *labelLayout(measure(MeasureKind::area, {{0, 0}, {30, 0}, {0, 30}}), 90);
    EXPECT_NEAR(area.center.x(), 10, 1e-9);
    EXPECT_NEAR(area.angle, M_PI / 2, 1e-9);
}

TEST_F(MeasureMathTest, GeometryHelpers)
{
    EXPECT_EQ(centroid({}), QPointF());
    EXPECT_EQ(centroid({{0, 0}, {6, 0}, {0, 6}}), QPointF(2, 2));
    // Points on one line enclose no area, and the area formula would divide by zero, so the plain
    // mean is used.
    EXPECT_EQ(centroid({{0, 0}, {2, 0}, {4, 0}}), QPointF(2, 0)); // degenerate: mean
    EXPECT_DOUBLE_EQ(distanceToSegment({5, 5}, {0, 0}, {10, 0}), 5);
    // The point projects to before the start of the segment, so the distance is taken to the end
    // point (0, 0): √(3² + 4²) = 5. The next line has a segment of no length and reaches the same
    // 5.
    EXPECT_DOUBLE_EQ(distanceToSegment({-3, 4}, {0, 0}, {10, 0}), 5);
    EXPECT_DOUBLE_EQ(distanceToSegment({3, 4}, {0, 0}, {0, 0}), 5);
    EXPECT_TRUE(pointInPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {5, 5}));
    EXPECT_FALSE(pointInPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {15, 5}));
    EXPECT_FALSE(pointInPolygon({{0, 0}, {10, 0}}, {5, 0}));
    EXPECT_DOUBLE_EQ(vertexAngle({{1, 0}, {0, 0}, {-1, 0}}), 180);
    // Two points that are marked closed are not walked back, so the length is 5 and not 10.
    EXPECT_DOUBLE_EQ(polylineLength({{0, 0}, {3, 4}}, true), 5);

    // The label goes on the longest side: 10, 10 and 20 long, so the third, which starts at (10,
    // 10). When lengths are equal the first side wins, as the second check shows.
    const auto segment = labelSegment(measure(MeasureKind::perimeter, {{0, 0}, {10, 0}, {10, 10}, {30, 10}}));
    EXPECT_EQ(segment->first, QPointF(10, 10));
    const auto firstOfEqual = labelSegment(measure(MeasureKind::perimeter, {{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(firstOfEqual->first, QPointF(0, 0));
}

TEST_F(MeasureMathTest, SelfIntersection)
{
    struct Case {
        const char* name;
        std::vector<QPointF> v;
        bool crosses;
    };
    // Crossing means that two sides which are not neighbours pass through each other. A triangle
    // has no such pair, and a vertex resting on another side does not count. In the last case the
    // two sides that meet at (5, -5) cross the first side, at x about 6.7 and 3.3.
    const Case cases[] = {
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true},
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {"triangle", {{0, 0}, {10, 10}, {10, 0}}, false},
        {"vertex touching an edge", {{0, 0}, {10, 0}, {5, 0}, {5, 10}}, false},
        {"crossing the closing edge", {{0, 0}, {10, 0}, {10, 10}, {5, -5}, {0, 10}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(polygonSelfIntersects(c.v), c.crosses) << c.name;
}

TEST_F(MeasureMathTest, HitTestAndBounds)
{
    const auto distance = measure(MeasureKind::distance, {{0, 0}, {100, 0}});
    EXPECT_TRUE(hitTest(distance, {50, 3}, 4));
    // A point 10 away from the line is beyond the tolerance of 4, while 3 is within it.
    EXPECT_FALSE(hitTest(distance, {50, 10}, 4));
    const auto label = labelLayout(distance, 0);
    EXPECT_FALSE(hitTest(distance, label->center, 4)); // its label does not count

    const auto area = measure(MeasureKind::area, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    // The point is 40 from the nearest side, so the hit comes from the interior.
    EXPECT_TRUE(hitTest(area, {40, 60}, 2));
    EXPECT_FALSE(hitTest(area, {140, 60}, 2));

    const auto angle = measure(MeasureKind::angle, {{100, 0}, {0, 0}, {0, 100}});
    // In contrast to a distance, an angle is hit at the centre of its label.
    EXPECT_TRUE(hitTest(angle, labelLayout(angle, 0)->center, 2));

    // With no vertices there is nothing to enclose, and the result is a zero rectangle instead of
    // an inverted one.
    EXPECT_EQ(computedBounds(measure(MeasureKind::area, {})), QRectF(0, 0, 0, 0));
    const QRectF b = computedBounds(distance);
    EXPECT_LE(b.left(), -5);  // tick 4 plus 1
    EXPECT_GE(b.right(), 105);
    // The bounds have to take in the label above the line as well; with y up, bottom() is the
    // upper edge on the page.
    EXPECT_GE(b.bottom(), label->center.y());
    // The edge lies on a whole number, because the bounds are widened to full points.
    EXPECT_EQ(b.left(), std::floor(b.left()));
    // The model's bounds follow the same computation.
    EXPECT_EQ(distance.computedBounds(), b);
}

TEST_F(MeasureMathTest, DrawingProbes)
{
    // 200 × 100 points page, drawn upright: page y up becomes image y down.
    MeasureAnnotation m = measure(MeasureKind::area, {{20, 20}, {120, 20}, {120, 80}, {20, 80}});
    m.isClosed = true;
    m.fillColor = QStringLiteral("#0000FF");
    m.lineWidth = 4;
    const QImage image = UIGraphicsImageRenderer({200, 100}, 1).image([&](QPainter& p) {
        // Maps page y to 100 − y, so the lower side at page y 20 appears in image row 80, where
        // the 4-point line covers rows 78 to 81.
        p.setTransform(QTransform(1, 0, 0, -1, 0, 100), true);
        drawMeasurement(m, p, 0, false);
    });
    const QColor edge = image.pixelColor(70, 80); // page y 20
    EXPECT_GT(edge.red(), 200);
    EXPECT_EQ(edge.alpha(), 255);
    const QColor inside = image.pixelColor(40, 40);
    EXPECT_GT(inside.blue(), 0);
    // A quarter of 255 is about 64. The tolerance allows for rounding of the stored colour.
    EXPECT_NEAR(inside.alpha(), 64, 2); // fill at alpha 0.25
    EXPECT_EQ(image.pixelColor(160, 50).alpha(), 0);

    // A dashed line leaves gaps measured in points, not in pen widths.
    MeasureAnnotation dashed = measure(MeasureKind::perimeter, {{0, 50}, {200, 50}});
    dashed.lineWidth = 2;
    dashed.borderStyle = BorderStyle::dashed;
    const QImage line = UIGraphicsImageRenderer({200, 100}, 1).image([&](QPainter& p) {
        p.setTransform(QTransform(1, 0, 0, -1, 0, 100), true);
        drawMeasurement(dashed, p, 0, false);
    });
    // Counts the changes between ink and gap along the line, two for a dash and its gap. A period
    // of 12 points gives about 33 changes and one of 24 about 17, so the limit of 24 separates
    // them.
    int transitions = 0;
    bool wasInk = false;
    for (int x = 0; x < 200; ++x) {
        const bool ink = line.pixelColor(x, 50).alpha() > 128;
        transitions += ink != wasInk;
        wasInk = ink;
    }
    // Dash 8 and gap 4 points, round caps of 1 narrowing the gaps to 2: about
    // 16 dashes over 200 points (lengths taken as pen widths would give 8).
    EXPECT_GE(transitions, 24);

    // An unreadable colour draws nothing.
    MeasureAnnotation bad = m;
    // Qt itself would accept this name as a colour, but here it counts as unreadable. The copy
    // still has its valid fill colour, so nothing at all may be drawn, not just no line.
    bad.color = QStringLiteral("red");
    const QImage blank = UIGraphicsImageRenderer({200, 100}, 1).image([&](QPainter& p) {
        drawMeasurement(bad, p, 0, true);
    });
    EXPECT_EQ(blank.pixelColor(70, 80).alpha(), 0);
}

TEST_F(MeasureMathTest, PageToViewTransformReadsThreePoints)
{
    // Swaps the axes, doubles and shifts: (3, 4) goes to (2 × 4 + 10, 2 × 3 + 20) = (18, 26). The
    // swap would expose a transform that mixes up x and y. Three points not on one line determine
    // such a mapping completely, so it can be rebuilt from the function alone.
    const QTransform expected(0, 2, 2, 0, 10, 20);
    const QTransform t = pageToViewTransform([&](const QPointF& p) { return expected.map(p); });
    EXPECT_EQ(t.map(QPointF(3, 4)), expected.map(QPointF(3, 4)));
}
