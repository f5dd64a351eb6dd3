// The frames inserted content lands in: every kind against the page's media
// box, pictures kept on the page, signatures fitted into the signature box.
#include "editor/InsertPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace davu;
using InsertKind = InsertPlacement::Kind;

namespace {

// Its centre is (306, 396). Frames that are not given a centre of their own are expected around
// that point, so a change of page size here changes most expected numbers below.
const QRectF letterPage(0, 0, 612, 792);

// Compares with an absolute tolerance, because scaled sizes may carry rounding error and a
// relative comparison means little where the expected coordinate is 0. The four checks do not stop
// at the first mismatch, so one run shows each coordinate that is off. Failures are reported from
// in here, so callers set a SCOPED_TRACE to tell which case it was.
void expectFrameNear(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

} // namespace

TEST(InsertPlacementTest, eachKindHasItsFrameAndColour)
{
    struct Case {
        const char* name;
        InsertKind kind;
        QRectF page;
        QRectF frame;
        QString color;
    };
    // Its centre is (110, 70), so a 90 × 90 stamp starts at (65, 25). Centring on width and height
    // alone, without the origin, would give (55, 5).
    const QRectF offsetBox(10, 20, 200, 100); // a media box that does not start at the origin
    // Each frame is the kind's size centred on the page: the 46 × 54 attachment starts at 306 - 23
    // = 283 and 396 - 27 = 369.
    const Case cases[] = {
        {"attachment", InsertKind::attachment, letterPage, {283, 369, 46, 54}, QStringLiteral("#0A84FF")},
        {"voice note", InsertKind::voiceNote, letterPage, {286, 376, 40, 40}, QStringLiteral("#5E5CE6")},
        {"stamp", InsertKind::stamp, letterPage, {261, 351, 90, 90}, QStringLiteral("#000000")},
        {"sticker", InsertKind::sticker, letterPage, {256, 346, 100, 100}, QStringLiteral("#000000")},
        {"date, smallest box", InsertKind::date, letterPage, {226, 381, 160, 30}, QString()},
        {"stamp on an offset box", InsertKind::stamp, offsetBox, {65, 25, 90, 90}, QStringLiteral("#000000")},
        {"attachment on an offset box", InsertKind::attachment, offsetBox, {87, 43, 46, 54},
         QStringLiteral("#0A84FF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InsertPlacement::fixedFrame(c.kind, c.page), c.frame);
        // A null QString equals an empty one, so the date case passes for either.
        EXPECT_EQ(InsertPlacement::traits(c.kind).color, c.color);
    }
    // The date box grows with its text, never below its smallest size.
    EXPECT_EQ(InsertPlacement::dateFrame({200, 20}, letterPage), QRectF(206, 381, 200, 30));
    // Width and height are raised to the minimum separately: 100 becomes 160 while 44 stays, and
    // the centred box starts at 396 - 22 = 374.
    EXPECT_EQ(InsertPlacement::dateFrame({100, 44}, letterPage), QRectF(226, 374, 160, 44));
}

// A picked stamp or sticker gets the kind's square frame whatever the
// shape of its picture (which is drawn inside it with its proportions).
TEST(InsertPlacementTest, aStampOrStickerFrameIsTheKindsSquare)
{
    struct Case {
        const char* asset;
        bool sticker;
        QRectF frame;
    };
    // The unknown name shows that the frame does not depend on finding the picture.
    const Case cases[] = {
        {"approved_label", false, {261, 351, 90, 90}}, // a wide label, 240 x 72
        {"approved_seal", false, {261, 351, 90, 90}},
        {"no such asset", false, {261, 351, 90, 90}},
        {"react_wow", true, {256, 346, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        const AnyAnnotation made =
            InsertPlacement::makeStampOrSticker(QString::fromLatin1(c.asset), c.sticker, 0, letterPage, 0.5);
        EXPECT_EQ(made.bounds(), c.frame);
        EXPECT_EQ(made.annotationType(), c.sticker ? AnnotationType::sticker : AnnotationType::stamp);
        EXPECT_EQ(made.opacity(), 0.5);
    }
}

TEST(InsertPlacementTest, picturesKeepTheirShapeAndStayOnThePage)
{
    struct Case {
        const char* name;
        QSizeF picture;
        std::optional<QPointF> centre;
        QRectF page;
        QRectF frame;
    };
    // The longer side becomes 240: 400 × 100 scales by 0.6 to 240 × 60. The frame is then centred
    // and shifted onto the page. Centred on x = 602 it would start at 482, so it moves to 612 -
    // 240 = 372. Where the picture is larger than the page, the left or bottom edge wins: centred
    // on y = 100, a height of 240 would start at -20 and is put at 0.
    const Case cases[] = {
        {"wide, page centre", {400, 100}, std::nullopt, letterPage, {186, 366, 240, 60}},
        {"tall, page centre", {100, 400}, std::nullopt, letterPage, {276, 276, 60, 240}},
        {"no height counts as square", {400, 0}, std::nullopt, letterPage, {186, 276, 240, 240}},
        {"10 pt from the right edge is pulled left", {240, 240}, QPointF(602, 400), letterPage, {372, 280, 240, 240}},
        {"past the left and bottom edges starts at them", {240, 120}, QPointF(5, 5), letterPage, {0, 0, 240, 120}},
        {"taller than the page sits on its bottom", {100, 400}, QPointF(300, 100), QRectF(0, 0, 612, 200),
         {270, 0, 60, 240}},
        {"wider than the page starts at its left", {400, 100}, QPointF(100, 100), QRectF(50, 0, 200, 300),
         {50, 70, 240, 60}},
        {"inside an offset media box", {240, 240}, QPointF(0, 0), QRectF(100, 100, 400, 400), {100, 100, 240, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFrameNear(InsertPlacement::pictureFrame(c.picture, c.centre, c.page), c.frame);
    }
}

TEST(InsertPlacementTest, signaturesFitTheSignatureBox)
{
    EXPECT_DOUBLE_EQ(InsertPlacement::signatureBox(letterPage), 200);
    // On this page the side is 60 % of 300, while the letter page above stops at 200.
    EXPECT_DOUBLE_EQ(InsertPlacement::signatureBox(QRectF(0, 0, 300, 300)), 180);

    struct Case {
        const char* name;
        qreal aspect;
        QSizeF size;
    };
    // The aspect is width over height, and the longer side fills the 200 pt box: 0.1 gives 20 ×
    // 200. NaN ends up with the same size as the smallest ratio, 0.01, so the frame never gets a
    // NaN side.
    const Case cases[] = {
        {"twice as wide as high", 2, {200, 100}},
        {"ten times as high as wide", 0.1, {20, 200}},
        {"a ratio of 0.001 counts as 0.01", 0.001, {2, 200}},
        {"no ratio at all", std::nan(""), {2, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF frame = InsertPlacement::signatureFrame(c.aspect, letterPage);
        expectFrameNear(frame, QRectF(306 - c.size.width() / 2, 396 - c.size.height() / 2, c.size.width(),
                                      c.size.height()));
    }
}

TEST(InsertPlacementTest, drawnStrokesAreScaledAndFlippedOntoThePage)
{
    // Pad space grows downwards: the stroke's first point is its top left.
    const std::vector<std::vector<QPointF>> strokes = {{{10, 20}, {110, 70}}, {{60, 45}}};
    // Page y grows upwards, so a point's distance from the top of the bounds is taken off the
    // frame's top edge, 446. The dot at (60, 45) lands at x = 206 + 50 × 2 = 306 and y = 446 - 25
    // × 2 = 396. Pen widths take the same factor of 2.
    const InsertPlacement::DrawnSignature placed =
        InsertPlacement::drawnSignature(strokes, {{1, 2}, {3}}, QRectF(10, 20, 100, 50), letterPage);
    // Scale 2: a 200 × 100 frame centred on the page.
    EXPECT_EQ(placed.frame, QRectF(206, 346, 200, 100));
    // Stops the test here on a wrong count, since the lines below index both strokes.
    ASSERT_EQ(placed.strokes.size(), 2u);
    EXPECT_EQ(placed.strokes[0], (std::vector<QPointF>{{206, 446}, {406, 346}}));
    EXPECT_EQ(placed.strokes[1], (std::vector<QPointF>{{306, 396}}));
    ASSERT_TRUE(placed.pointWidths);
    EXPECT_EQ(*placed.pointWidths, (std::vector<std::vector<double>>{{2, 4}, {6}}));

    struct Case {
        const char* name;
        std::vector<std::vector<double>> widths;
    };
    // Widths must match the strokes in number and, within each stroke, its points. One mismatch
    // drops the widths of the whole signature, while both strokes are still placed.
    const Case mismatched[] = {
        {"no widths", {}},
        {"one list short", {{1, 2}}},
        {"one width short", {{1}, {3}}},
    };
    for (const Case& c : mismatched) {
        SCOPED_TRACE(c.name);
        const auto result = InsertPlacement::drawnSignature(strokes, c.widths, QRectF(10, 20, 100, 50), letterPage);
        EXPECT_FALSE(result.pointWidths);
        EXPECT_EQ(result.strokes.size(), 2u);
    }

    // A single dot fills a square of the box's side, landing on its top-left corner.
    const auto dot = InsertPlacement::drawnSignature({{{40, 40}}}, {}, QRectF(40, 40, 0, 0), letterPage);
    // Bounds of zero size give no ratio to scale by, so the frame is the full 200 pt square around
    // the page centre: 306 - 100 = 206 and 396 - 100 = 296.
    EXPECT_EQ(dot.frame, QRectF(206, 296, 200, 200));
    EXPECT_EQ(dot.strokes, (std::vector<std::vector<QPointF>>{{{206, 496}}}));
}
