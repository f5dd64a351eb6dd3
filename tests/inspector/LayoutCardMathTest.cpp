/*
 * Checks the static arithmetic behind the layout card: reading and writing numbers, bringing
 * angles into range and applying one edited field to an annotation. editedAnnotation() returns a
 * changed copy, or nothing when the edit is refused, so no store or widget is needed. Frames are
 * in page space with y growing upwards, while the fields show the page as displayed, measured from
 * its top left corner.
 */
#include "inspector/SelectionLayoutCard.h"
#include "InspectorFixtures.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using Card = SelectionLayoutCard;
using Field = SelectionLayoutCard::Field;

TEST(LayoutCardMath, ParseNumber)
{
    EnglishLocale english;
    // Blanks and the units are dropped before reading, so "1 234" is 1234. The rest must be a
    // number as a whole, which refuses "12a". A comma counts as a decimal sign even in English.
    // "1e999" overflows to infinity and is refused with the others.
    const std::vector<std::pair<QString, std::optional<double>>> cases{
        {"45°", 45},        {" 12 pt ", 12},   {"1 234", 1234},    {"12,5", 12.5},  {"-3", -3},
        {"12.5", 12.5},     {"\t7\n", 7},      {"0", 0},           {"", std::nullopt},
        {"°", std::nullopt}, {"abc", std::nullopt}, {"12a", std::nullopt},
        // Not finite: refused, so they can never reach a frame or a rotation.
        {"inf", std::nullopt}, {"-inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(Card::parseNumber(text), value) << text.toStdString();
}

TEST(LayoutCardMath, ParseNumberInACommaLocale)
{
    // Wanted here only for its destructor, which restores the default locale after the change to
    // German.
    EnglishLocale restore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Card::parseNumber("12,5"), 12.5);
    EXPECT_EQ(Card::parseNumber("12.5"), 12.5); // the second rule reads a full stop too
    EXPECT_EQ(Card::numberText(12.34), "12,3");
}

TEST(LayoutCardMath, NumberText)
{
    EnglishLocale english;
    // Halves round away from zero: -12.25 gives -12.3. The value 12.35 is stored slightly below
    // the half and must still give 12.4. A small negative value shows as 0 without a sign, and
    // thousands are not grouped, so the text can be read back.
    const std::vector<std::pair<double, const char*>> cases{
        {12.34, "12.3"}, {12.35, "12.4"}, {-0.04, "0"}, {1500, "1500"}, {0, "0"}, {-12.25, "-12.3"}, {7.96, "8"}};
    for (const auto& [v, text] : cases)
        EXPECT_EQ(Card::numberText(v), text) << v;
}

TEST(LayoutCardMath, RotationNormalisation)
{
    // Results lie above -180 and up to 180, so -180 turns into 180 and 181 into -179. Tiny
    // remainders snap to 0.
    const std::vector<std::pair<double, double>> cases{{370, 10},   {-190, 170}, {180, 180}, {-180, 180},
                                                       {0.0004, 0}, {-0.0004, 0}, {720, 0},  {-90, -90},
                                                       {540, 180},  {181, -179}};
    for (const auto& [in, out] : cases)
        EXPECT_DOUBLE_EQ(Card::normalizedRotation(in), out) << in;
}

TEST(LayoutCardMath, PositionOnARotatedPageMovesInPageSpace)
{
    // On a page turned by 90 degrees the displayed x runs along page y. The frame starts at 200,
    // so typing 250 moves it up by 50, and the start point goes along from 230 to 280.
    const Card::PageGeometry turned{QRectF(0, 0, 612, 792), 90};
    const AnyAnnotation rect(shape(ShapeType::rectangle, QRectF(100, 200, 50, 30)));
    const auto moved = Card::editedAnnotation(rect, Field::x, 250, turned);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->bounds(), QRectF(100, 250, 50, 30)); // +50 in page y
    EXPECT_EQ(moved->as<ShapeAnnotation>()->startPoint, QPointF(100, 280));

    const Card::PageGeometry upright{QRectF(0, 0, 612, 792), 0};
    const AnyAnnotation high(shape(ShapeType::rectangle, QRectF(100, 700, 50, 30)));
    // Displayed y counts down from the top: 792 less the height of 30 puts the frame at 762.
    const auto top = Card::editedAnnotation(high, Field::y, 0, upright);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->bounds(), QRectF(100, 762, 50, 30)); // up to the page's top edge

    EXPECT_FALSE(Card::editedAnnotation(rect, Field::x, 10, std::nullopt));
}

TEST(LayoutCardMath, SizeKeepsTheDisplayedTopLeftCorner)
{
    const Card::PageGeometry upright{QRectF(0, 0, 612, 792), 0};
    auto image = annotation<ImageAnnotation>(QRectF(100, 200, 50, 30));
    // Doubling the width doubles the height to 60. The top edge at 230 stays, so the frame now
    // starts at 230 - 60 = 170.
    const auto wider = Card::editedAnnotation(AnyAnnotation(image), Field::width, 100, upright);
    ASSERT_TRUE(wider);
    // Corners locked: 100 × 60, the top edge (page y 230) kept.
    EXPECT_EQ(wider->bounds(), QRectF(100, 170, 100, 60));

    const AnyAnnotation rect(shape(ShapeType::rectangle, QRectF(100, 200, 50, 30)));
    const auto rectWider = Card::editedAnnotation(rect, Field::width, 100, upright);
    ASSERT_TRUE(rectWider);
    EXPECT_EQ(rectWider->bounds(), QRectF(100, 200, 100, 30));

    const auto taller = Card::editedAnnotation(rect, Field::height, 60, upright);
    ASSERT_TRUE(taller);
    EXPECT_EQ(taller->bounds(), QRectF(100, 170, 50, 60));

    // Refused are a width that is too small, a missing page geometry and a frame of zero width,
    // which has no factor to scale by.
    EXPECT_FALSE(Card::editedAnnotation(rect, Field::width, 0.5, upright));
    EXPECT_FALSE(Card::editedAnnotation(rect, Field::width, 100, std::nullopt));
    const AnyAnnotation flat(shape(ShapeType::rectangle, QRectF(100, 200, 0, 30)));
    EXPECT_FALSE(Card::editedAnnotation(flat, Field::width, 100, upright));
}

TEST(LayoutCardMath, RotationOnlyForFreelyRotatableAnnotations)
{
    const AnyAnnotation rect(shape(ShapeType::rectangle));
    // Rotation needs no page geometry. The typed 370 is brought into range and stored as 10.
    const auto turned = Card::editedAnnotation(rect, Field::rotation, 370, std::nullopt);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->rotation(), 10);

    for (const AnyAnnotation& fixed :
         {AnyAnnotation(shape(ShapeType::arrow)), AnyAnnotation(annotation<StickyNoteAnnotation>()),
          AnyAnnotation(measurement(MeasureKind::area)), AnyAnnotation(measurement(MeasureKind::distance))})
        EXPECT_FALSE(Card::editedAnnotation(fixed, Field::rotation, 45, std::nullopt));
}
