// The voice-note numbers and controls: the clock text, stored durations made
// safe, meter levels, the review bars of a take, the waveform's bars and the
// circle buttons.
#include "design/Theme.h"
#include "editor/sheets/DSCircleButton.h"
#include "editor/sheets/VoiceNoteMath.h"
#include "editor/VoiceNotePlacement.h"
#include "editor/sheets/WaveformView.h"
#include "model/AudioAnnotation.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace davu;

// Checks the plain voice-note functions against tables of input and expected output, then the
// waveform layout, the circle button and the annotation made for a new note. The values build on
// one another: decibels become levels from 0 to 1, a take's levels are reduced to a fixed number
// of buckets, and the waveform turns levels into bar heights. Input that is not a number is tried
// at several of these stages and has to end as 0. The layout is tested as returned rectangles,
// with no painting.
TEST(VoiceNoteMath, durationsReadAsMinutesAndSecondsAndBadValuesAsZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The clock text drops part seconds, so 5.9 reads "0:05" while the duration kept is still 5.9.
    // Minutes run on past an hour: 4500 / 60 is 75. A huge finite value is held to the maximum,
    // 1440 minutes, but infinity is treated as a bad value and becomes 0.
    const struct {
        double seconds;
        const char* text;
        double sane;
    } cases[] = {
        {0, "0:00", 0},           {5.9, "0:05", 5.9},    {90, "1:30", 90},
        {4500, "75:00", 4500},    {-3, "0:00", 0},       {std::nan(""), "0:00", 0},
        {inf, "0:00", 0},         {-inf, "0:00", 0},     {1e300, "1440:00", VoiceNoteMath::maximumDuration},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VoiceNoteMath::formatDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
        EXPECT_EQ(VoiceNoteMath::saneDuration(c.seconds), c.sane) << c.seconds;
    }
}

TEST(VoiceNoteMath, levelIsTheRootOfTheAmplitudeRaisedAndCappedAtOne)
{
    // The level is 1.4 times the root of the amplitude, which is 10^(dB/20), with 1 as the
    // ceiling. For -40 dB the amplitude is 0.01, its root 0.1 and the level 0.14.
    const struct {
        double decibels;
        double level;
    } cases[] = {
        {0, 1.0},                                // full scale is capped
        {-6.0206, 1.4 * std::sqrt(0.5)},         // half the amplitude: 0.99
        {-20, 1.4 * std::sqrt(0.1)},             // 0.443
        {-40, 0.14},                             // a hundredth of the amplitude
        {-160, 1.4e-4},                          // silence
        {12, 1.0},                               // above full scale
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(VoiceNoteMath::levelForPower(c.decibels), c.level, 1e-4) << c.decibels;
}

TEST(VoiceNoteMath, resampleLevelsKeepsTheLoudestOfEachStretch)
{
    using L = std::vector<double>;
    // Bucket i starts at i * size / count, rounded down. Seven levels in 3 buckets start at 0, 2
    // and 4, which gives the uneven stretches in the last row. No levels give an empty list, not
    // 46 zeros.
    const struct {
        L levels;
        int count;
        L expected;
    } cases[] = {
        {{}, 46, {}},
        {{0.5}, 0, {}},
        {{0.5}, 3, {0.5, 0.5, 0.5}},                                    // one level fills every bucket
        {{0.1, 0.9}, 4, {0.1, 0.1, 0.9, 0.9}},                          // fewer levels than buckets repeat
        {{0.1, 0.2, 0.3, 0.4}, 4, {0.1, 0.2, 0.3, 0.4}},                // as many: unchanged
        {{0.1, 0.8, 0.3, 0.2, 0.6, 0.4}, 2, {0.8, 0.6}},                // the loudest of each half
        {{0.1, 0.2, 0.9, 0.3, 0.4, 0.5, 0.6}, 3, {0.2, 0.9, 0.6}},      // uneven stretches: 0-1, 2-3, 4-6
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoiceNoteMath::resampleLevels(c.levels, c.count), c.expected) << c.levels.size() << "→" << c.count;
    // 1000 does not divide evenly by 46, so this shows that uneven stretches neither lose a bucket
    // nor leave one empty.
    const L many(1000, 0.25);
    EXPECT_EQ(VoiceNoteMath::resampleLevels(many, 46), L(46, 0.25));
}

TEST(WaveformView, barsFillFromTheRightAndFollowTheProgress)
{
    const QRectF bounds(0, 0, 300, 56);
    const auto litCount = [](const std::vector<WaveformView::Bar>& bars) {
        return std::count_if(bars.begin(), bars.end(), [](const auto& b) { return b.lit; });
    };
    // Without a progress the lit bars are those that hold a level, pushed to the right: ten levels
    // start at 46 - 10 = 36. With a progress they are counted from the left as 46 times the
    // progress, rounded, so a third gives 15.33 and lights 15.
    const struct {
        const char* name;
        std::vector<double> levels;
        std::optional<double> progress;
        int lit;
        int firstLit; // index of the first lit bar, -1 for none
    } cases[] = {
        {"no levels", {}, std::nullopt, 0, -1},
        {"ten levels while recording", std::vector<double>(10, 0.5), std::nullopt, 10, 36},
        {"a take at the start", std::vector<double>(46, 0.5), 0.0, 0, -1},
        {"half played", std::vector<double>(46, 0.5), 0.5, 23, 0},
        {"played through", std::vector<double>(46, 0.5), 1.0, 46, 0},
        {"more than 46 levels", std::vector<double>(60, 0.5), std::nullopt, 46, 0},
        {"a third played rounds", std::vector<double>(46, 0.5), 1.0 / 3, 15, 0},
    };
    for (const auto& c : cases) {
        const auto bars = WaveformView::layoutBars(c.levels, c.progress, bounds);
        // There are 46 bars even with no levels, so the row keeps its shape while a recording
        // fills it.
        ASSERT_EQ(bars.size(), 46u) << c.name;
        EXPECT_EQ(litCount(bars), c.lit) << c.name;
        const auto first = std::find_if(bars.begin(), bars.end(), [](const auto& b) { return b.lit; });
        EXPECT_EQ(first == bars.end() ? -1 : int(first - bars.begin()), c.firstLit) << c.name;
    }

    // The row of 273 points is centred; bars are 3 wide on a 6 point pitch.
    const auto empty = WaveformView::layoutBars({}, std::nullopt, bounds);
    // 45 steps of 6 plus one bar of 3 make 273, and half of that is the 136.5 taken from the
    // centre at 150. The smallest bar is 4 high and centred in 56, hence its top at (56 - 4) / 2 =
    // 26.
    EXPECT_EQ(empty.front().rect, QRectF(150 - 136.5, 26, 3, 4));
    EXPECT_EQ(empty.back().rect.right(), 150 + 136.5);
    // A level of 0 still shows 4 points, 1 the full height, more is capped,
    // a level that is no number shows as 0.
    const auto heights = WaveformView::layoutBars({0, 1, 3, std::nan(""), 0.5}, std::nullopt, bounds);
    // Five levels fill the last five bars, so the first is at 46 - 5 = 41. The level 0.5 gives 0.5
    // * 56 = 28.
    EXPECT_EQ(heights[41].rect.height(), 4);
    EXPECT_EQ(heights[42].rect, QRectF(150 - 136.5 + 6 * 42, 0, 3, 56));
    EXPECT_EQ(heights[43].rect.height(), 56);
    EXPECT_EQ(heights[44].rect.height(), 4);
    EXPECT_EQ(heights[45].rect.height(), 28);
}

TEST(DSCircleButton, actsOnThePressUnlessDisabledWhileAnAssistivePressAlwaysActs)
{
    // A halo adds 5 points on each side, so 64 becomes 74; without one the widget is as large as
    // its circle.
    const struct {
        qreal diameter;
        bool halo;
        QSize size;
    } sizes[] = {{64, true, {74, 74}}, {44, false, {44, 44}}, {52, false, {52, 52}}};
    for (const auto& s : sizes) {
        DSCircleButton button(DSCircleButton::Glyph::record, s.diameter, DSPalette::accent(), s.halo);
        EXPECT_EQ(button.size(), s.size) << s.diameter;
    }

    DSCircleButton button(DSCircleButton::Glyph::play, 36, DSPalette::accent(), false);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.show();
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "acts on the press";
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "not again on the release";
    // Turning presses off stops the mouse but not the assistive press below, which still runs
    // onClick.
    button.setPressEnabled(false);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button.accessibilityPerformPress());
    EXPECT_EQ(clicks, 2);
    button.setToolTipText(QStringLiteral("Listen"));
    // The tool tip text also becomes the name that assistive tools read out.
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Listen"));

    // The recorder's pause button while paused: a red dot on the surface.
    DSCircleButton outlined(DSCircleButton::Glyph::record, 44, std::nullopt, false);
    // The sample points are fractions of the image size, as the grabbed image can have more pixels
    // than the widget has points.
    const QImage image = outlined.grab().toImage();
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_NEAR(centre.redF(), 0.898, 0.02);
    EXPECT_NEAR(centre.greenF(), 0.282, 0.02);
    // A fifth of the way down lies above the dot but still inside the circle. Green tells the two
    // apart: about 0.28 in the dot, above 0.8 on the surface.
    const QColor ring = image.pixelColor(image.width() / 2, int(image.height() * 0.2));
    EXPECT_GT(ring.greenF(), 0.8) << "the surface around the dot";
}

TEST(VoiceNotePlacement, aNewNoteIsA40PointMarkerCentredOnThePageBox)
{
    // The frame starts 20 points left of and above the centre of the box, whose origin counts: 10
    // + 400 / 2 - 20 = 190. On the 30 point page that gives 15 - 20 = -5; the marker is neither
    // shrunk nor moved to fit.
    const struct {
        QRectF pageBox;
        double duration;
        QRectF frame;
        double stored;
    } cases[] = {
        {QRectF(0, 0, 612, 792), 2.5, QRectF(286, 376, 40, 40), 2.5},
        {QRectF(10, 20, 400, 300), 0.3, QRectF(190, 150, 40, 40), 0.3}, // a media box away from the origin
        {QRectF(0, 0, 30, 30), std::nan(""), QRectF(-5, -5, 40, 40), 0}, // larger than a tiny page
    };
    for (const auto& c : cases) {
        const AnyAnnotation made = VoiceNotePlacement::make(QStringLiteral("A.m4a"), c.duration, 2, c.pageBox);
        const auto* note = made.as<AudioAnnotation>();
        // Stops here if the annotation is of another kind, since the checks below read through the
        // pointer.
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->bounds, c.frame) << c.pageBox.width();
        EXPECT_EQ(note->duration, c.stored) << c.pageBox.width();
        EXPECT_EQ(note->pageIndex, 2);
        EXPECT_EQ(note->color, QStringLiteral("#5E5CE6"));
        EXPECT_EQ(note->opacity, 1);
        EXPECT_EQ(note->audioFileName, QStringLiteral("A.m4a"));
        EXPECT_FALSE(note->isLocked);
    }
}
