/*
 * Checks the reading of SVG path data into a QPainterPath. The number reader and the separator
 * skipper come first, both moving a cursor through the text, and then whole path strings are
 * compared with the elements they should produce.
 */
#include "model/SvgPathParser.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Pairs the coordinates as a QPointF, whose == allows for small rounding differences, so that
// whole vectors of elements can be compared.
struct Element {
    QPainterPath::ElementType type;
    QPointF p;
    bool operator==(const Element&) const = default;
};

std::vector<Element> elements(const QPainterPath& path)
{
    std::vector<Element> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        out.push_back({e.type, QPointF(e.x, e.y)});
    }
    return out;
}

constexpr auto Move = QPainterPath::MoveToElement;
constexpr auto Line = QPainterPath::LineToElement;
// Qt stores a cubic as three elements: this one with the first control point, then two data
// elements with the second control point and the end point.
constexpr auto Curve = QPainterPath::CurveToElement;
constexpr auto Data = QPainterPath::CurveToDataElement;

} // namespace

TEST(SvgPathParser, ReadsNumbersLikeCompactPathData)
{
    struct Case {
        const char* text;
        std::vector<double> numbers;
    };
    const Case cases[] = {
        {"-.5-1", {-0.5, -1}}, {"1e-2", {0.01}},     {"1.5.5", {1.5, 0.5}},
        {"3,4 5", {3, 4, 5}},  {"+2-3", {2, -3}},    {"10E+1", {100}},
    };
    // Reads as many numbers as the row expects, then checks that only separators were left. In
    // "1.5.5" the second dot starts a new number, giving 1.5 and 0.5.
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        qsizetype cursor = 0;
        std::vector<double> read;
        for (size_t i = 0; i < c.numbers.size(); ++i)
            read.push_back(readPathNumber(cursor, text));
        EXPECT_EQ(read, c.numbers) << c.text;
        skipPathSeparators(cursor, text);
        EXPECT_EQ(cursor, text.size()) << c.text;
    }
    qsizetype cursor = 0;
    EXPECT_EQ(readPathNumber(cursor, u"-"), 0);
    // The result 0 alone cannot tell a real zero from no number; on "x" the cursor staying at 0
    // does.
    cursor = 0;
    EXPECT_EQ(readPathNumber(cursor, u"x"), 0);
    EXPECT_EQ(cursor, 0);
}

TEST(SvgPathParser, Commands)
{
    struct Case {
        const char* data;
        std::vector<Element> expected;
    };
    // In "m1 1 2 2" the second pair is a relative line, so it ends at 1 + 2 = 3. S mirrors the
    // last control point: 2 × 3 − 2 = 4 after the curve, but the current point (1, 1) after a
    // line. An arc, an unknown sign or numbers after Z add nothing, and the elements before them
    // stay.
    const Case cases[] = {
        {"M1 2L3 4", {{Move, {1, 2}}, {Line, {3, 4}}}},
        {"M1,2 3,4", {{Move, {1, 2}}, {Line, {3, 4}}}},
        {"m1 1 2 2", {{Move, {1, 1}}, {Line, {3, 3}}}},
        {"M1 1h4v2H0V0", {{Move, {1, 1}}, {Line, {5, 1}}, {Line, {5, 3}}, {Line, {0, 3}}, {Line, {0, 0}}}},
        {"M0 0C1 1 2 2 3 3S5 5 6 6",
         {{Move, {0, 0}}, {Curve, {1, 1}}, {Data, {2, 2}}, {Data, {3, 3}}, {Curve, {4, 4}}, {Data, {5, 5}},
          {Data, {6, 6}}}},
        {"M0 0L1 1S2 2 3 3", {{Move, {0, 0}}, {Line, {1, 1}}, {Curve, {1, 1}}, {Data, {2, 2}}, {Data, {3, 3}}}},
        {"M0 0Z 5 5", {{Move, {0, 0}}}},
        {"M0 0A1 1 0 0 1 2 2", {{Move, {0, 0}}}},
        {"M2 2l1 0z", {{Move, {2, 2}}, {Line, {3, 2}}, {Line, {2, 2}}}},
        {"", {}},
        {"M1 1 # 4 4", {{Move, {1, 1}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(elements(svgPath(QString::fromLatin1(c.data))), c.expected) << c.data;
}

TEST(SvgPathParser, QuadraticCurvesMirrorTheirControl)
{
    // Q to (2, 0) with control (1, 1), then T mirrors the control to (3, −1).
    const QPainterPath path = svgPath(u"M0 0Q1 1 2 0T4 0");
    // Qt turns quadTo into a cubic, so the expected path goes through the same conversion instead
    // of listing computed control points.
    const QPainterPath expected = [] {
        QPainterPath p;
        p.moveTo(0, 0);
        p.quadTo(1, 1, 2, 0);
        p.quadTo(3, -1, 4, 0);
        return p;
    }();
    EXPECT_EQ(elements(path), elements(expected));
    // A relative command starts from the point reached by the previous one.
    EXPECT_EQ(elements(svgPath(u"M1 1c1 1 2 2 3 3c0 0 0 0 1 1")).back().p, QPointF(5, 5));
}
