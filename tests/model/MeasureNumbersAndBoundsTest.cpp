#include "model/MeasureAnnotation.h"
#include "model/MeasureGeometry.h"
#include "model/MeasureScale.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <gtest/gtest.h>

using namespace davu;

namespace {

class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

TEST(FormatNumber, ExactHalvesRoundToTheEvenDigit)
{
    const LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        int maxDigits;
        int minDigits;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {2, 2, 0.125, "0.12"},   {2, 2, 0.375, "0.38"},   {2, 0, 0.125, "0.12"},   {2, 2, -0.125, "-0.12"},
        {0, 0, 0.5, "0"},        {0, 0, 1.5, "2"},        {0, 0, 2.5, "2"},        {0, 0, -2.5, "-2"},
        {1, 1, 0.25, "0.2"},     {3, 0, 0.0005, "0"},     {3, 0, 0.0015, "0.002"}, {4, 0, 1.00005, "1"},
        // The written decimal counts, not its binary neighbour: 0.35 and 2.675 are stored
        // a little below the half, yet read as halves.
        {1, 1, 0.35, "0.4"},     {2, 2, 2.675, "2.68"},   {2, 2, 1.005, "1.00"},
        // Just past the half rounds up; a carry runs through nines and into a new group.
        {2, 2, 0.1251, "0.13"},  {1, 0, 9.95, "10"},      {0, 0, 999.5, "1,000"},  {0, 0, 1000.5, "1,000"},
        {2, 2, 99.995, "100.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.maxDigits << "/" << c.minDigits);
        EXPECT_EQ(formatNumber(c.maxDigits, c.minDigits, c.value), QString::fromUtf8(c.text));
    }
}

TEST(FormatNumber, DigitLimitsGroupingAndLocales)
{
    struct Case {
        QLocale locale;
        int maxDigits;
        int minDigits;
        double value;
        const char* text;
    };
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const Case cases[] = {
        {english, 4, 0, 1250.5, "1,250.5"},
        {english, 2, 2, 1, "1.00"},
        {english, 1, 3, 0.25, "0.2"},   // the minimum never exceeds the maximum
        {english, -1, -1, 2.25, "2"},   // negative digit counts mean none
        {english, 4, 0, 1e-10, "0"},
        {english, 0, 0, 1e20, "100,000,000,000,000,000,000"},
        {german, 2, 2, 1234.125, "1.234,12"},
        {german, 4, 0, 0.5, "0,5"},
        {QLocale::c(), 3, 0, 1234.5, "1234.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LocaleScope scope(c.locale);
        EXPECT_EQ(formatNumber(c.maxDigits, c.minDigits, c.value), QString::fromUtf8(c.text));
    }
    // A stored precision can be anything; the digits stop where the platform's do.
    {
        const LocaleScope scope(english);
        EXPECT_EQ(formatNumber(1 << 30, 1 << 30, 0.5), "0.5" + QString(998, u'0'));
    }
    // Away from halves the text is the locale's own, digits and separators included.
    for (const QLocale& locale : {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::French, QLocale::France),
                                  QLocale(QLocale::Hindi, QLocale::India)}) {
        SCOPED_TRACE(locale.name().toStdString());
        const LocaleScope scope(locale);
        for (const double v : {0.0, 3.14159, -42.071, 1234567.891, 98765432.1}) {
            EXPECT_EQ(formatNumber(2, 2, v), locale.toString(v, 'f', 2));
            EXPECT_EQ(formatNumber(0, 0, v), locale.toString(v, 'f', 0));
        }
    }
}

MeasureAnnotation measurement(MeasureKind kind, std::vector<QPointF> vertices, qint64 precision = 2)
{
    MeasureAnnotation m;
    m.kind = kind;
    m.vertices = std::move(vertices);
    m.isClosed = kind == MeasureKind::area;
    m.scale.precision = precision;
    m.lineWidth = 1;
    m.labelFontSize = 12;
    return m;
}

// The vertices' box grown by the stroke and end ticks, before any label.
QRectF strokeBox(const MeasureAnnotation& m)
{
    const double pad = (m.kind == MeasureKind::distance ? 4.0 : m.lineWidth / 2) + 1;
    QRectF box;
    for (const QPointF& p : m.vertices)
        box = box.united(QRectF(p.x() - pad, p.y() - pad, 2 * pad, 2 * pad));
    return box;
}

// This program links the model and nothing above it: the frame must still cover the label.
TEST(MeasureBounds, FrameCoversTheValueLabelWithoutTheToolsLibrary)
{
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    QImage pointDevice(1, 1, QImage::Format_ARGB32_Premultiplied);
    pointDevice.setDotsPerMeterX(2835);
    pointDevice.setDotsPerMeterY(2835);
    QFont font = QGuiApplication::font();
    font.setPointSizeF(12);
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font, &pointDevice);

    struct Case {
        const char* name;
        MeasureAnnotation m;
    };
    const Case cases[] = {
        {"short distance", measurement(MeasureKind::distance, {{100, 100}, {110, 100}})},
        {"short open perimeter", measurement(MeasureKind::perimeter, {{100, 100}, {104, 103}, {108, 100}})},
        {"small area", measurement(MeasureKind::area, {{100, 100}, {106, 100}, {100, 106}})},
        {"right angle", measurement(MeasureKind::angle, {{130, 100}, {100, 100}, {100, 130}}, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF bounds = c.m.computedBounds();
        const QString text = MeasureMath::valueText(c.m);
        ASSERT_FALSE(text.isEmpty());
        // The badge is wider than the text measured here, in points.
        EXPECT_GE(bounds.width(), metrics.horizontalAdvance(text));
        EXPECT_TRUE(bounds.contains(strokeBox(c.m)));
        EXPECT_GT(bounds.width(), strokeBox(c.m).width() + 10);
        const auto label = MeasureMath::labelRect(c.m);
        ASSERT_TRUE(label);
        EXPECT_TRUE(bounds.contains(*label));
        EXPECT_EQ(bounds, QRectF(bounds.toAlignedRect()));
    }
}

TEST(MeasureBounds, LongerLabelTextWidensTheFrameAndEditsRefitIt)
{
    auto m = measurement(MeasureKind::distance, {{100, 100}, {110, 100}}, 0);
    const QRectF coarse = m.computedBounds();
    m.scale.precision = 8;
    const QRectF fine = m.computedBounds();
    EXPECT_GT(fine.width(), coarse.width());
    EXPECT_TRUE(fine.contains(coarse));

    // Vertex edits set the stored frame to the same label-covering rectangle.
    auto area = measurement(MeasureKind::area, {{100, 100}, {106, 100}, {100, 106}}, 6);
    ASSERT_TRUE(area.insertVertex(1, {106, 106}));
    EXPECT_EQ(area.bounds, area.computedBounds());
    EXPECT_TRUE(area.bounds.contains(*MeasureMath::labelRect(area)));
    ASSERT_TRUE(area.rotateQuarterTurn(true));
    EXPECT_EQ(area.bounds, area.computedBounds());
    EXPECT_TRUE(area.bounds.contains(*MeasureMath::labelRect(area)));

    EXPECT_EQ(measurement(MeasureKind::area, {}).computedBounds(), QRectF(0, 0, 0, 0));
}

} // namespace
