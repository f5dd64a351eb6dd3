#include "charts/ChartColorDot.h"
#include "charts/ChartKindCard.h"
#include "charts/ChartKindGlyph.h"
#include "design/ClosureSlider.h"

#include <QColorDialog>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace davu;

namespace {

// The bounding box of everything drawn (alpha above zero).
QRect drawnBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage glyph(ChartKind kind, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ChartKindGlyph::draw(p, kind, QRectF(QPointF(0, 0), QSizeF(size)), Qt::white);
    return image;
}

} // namespace

TEST(ChartControlsTest, GlyphFitsItsBoxCentred)
{
    // 208 × 66 draws at scale 1 with 52 points free on each side; 104 × 132
    // draws at scale 1 with 33 points free above and below.
    const QRect wide = drawnBox(glyph(ChartKind::bar, QSize(208, 66)));
    EXPECT_GE(wide.left(), 52 + 5);
    EXPECT_LE(wide.right(), 52 + 106); // the last bar reaches x 106 of the box
    const QRect tall = drawnBox(glyph(ChartKind::bar, QSize(104, 132)));
    EXPECT_GE(tall.top(), 33 + 9);
    EXPECT_LE(tall.bottom(), 33 + 61);
    // The baseline at y 60 spans 6 … 100 of the box.
    const QImage image = glyph(ChartKind::line, QSize(104, 66));
    EXPECT_GT(qAlpha(image.pixel(50, 60)), 0);
    EXPECT_EQ(qAlpha(image.pixel(50, 63)), 0);
}

TEST(ChartControlsTest, OnlyAxisKindsHaveABaseline)
{
    for (ChartKind kind : allCases<ChartKind>()) {
        const bool expected = kind != ChartKind::pie && kind != ChartKind::doughnut && kind != ChartKind::radar;
        EXPECT_EQ(ChartKindGlyph::hasBaseline(kind), expected) << rawValue(kind).toStdString();
        // The baseline row is drawn exactly for those kinds (pies and radars leave x 8, y 60 empty).
        EXPECT_EQ(qAlpha(glyph(kind, QSize(104, 66)).pixel(7, 60)) > 0, expected) << rawValue(kind).toStdString();
    }
}

TEST(ChartControlsTest, KindCardShowsTheKindNameAndSelection)
{
    ChartKindCard card(ChartKind::horizontalBar, [] {});
    EXPECT_EQ(card.label()->text(), QStringLiteral("Horizontal bar"));
    EXPECT_EQ(card.toolTip(), QStringLiteral("Horizontal bar"));
    EXPECT_EQ(card.layer().borderWidth(), 1.0);
    card.setSelectedCard(true);
    card.refreshLook();
    EXPECT_EQ(card.layer().borderWidth(), 1.5);
    EXPECT_EQ(card.label()->font().weight(), QFont::DemiBold);
}

TEST(ChartControlsTest, ColorDotReportsChosenColoursAndFallsBackToBlue)
{
    std::vector<QString> reported;
    ChartColorDot dot(QStringLiteral("not a colour"), [&](const QString& hex) { reported.push_back(hex); });
    EXPECT_EQ(dot.displayColor(), systemBlue());
    dot.openPanel();
    EXPECT_EQ(ChartColorDot::panelTarget(), &dot);
    EXPECT_EQ(ChartColorDot::sharedPanel()->currentColor(), systemBlue());
    EXPECT_TRUE(reported.empty()); // opening reports nothing
    ChartColorDot::sharedPanel()->setCurrentColor(QColor(0x12, 0xAB, 0x34));
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("#12AB34")});
    EXPECT_EQ(dot.hex(), QStringLiteral("#12AB34"));
    EXPECT_EQ(dot.displayColor(), QColor(0x12, 0xAB, 0x34));

    // Clicking another dot moves the panel's target.
    std::vector<QString> other;
    ChartColorDot second(QStringLiteral("#FFFFFF"), [&](const QString& hex) { other.push_back(hex); });
    QTest::mouseClick(&second, Qt::LeftButton);
    ChartColorDot::sharedPanel()->setCurrentColor(QColor(0, 0, 0));
    EXPECT_EQ(other, std::vector<QString>{QStringLiteral("#000000")});
    EXPECT_EQ(reported.size(), 1u);
    ChartColorDot::sharedPanel()->hide();
}

TEST(ChartControlsTest, ClosureSliderReportsEveryValue)
{
    std::vector<double> values;
    ClosureSlider slider([&](double v) { values.push_back(v); });
    slider.setRange(0, 40);
    slider.setDoubleValue(3);
    slider.setContinuous(true);
    EXPECT_TRUE(values.empty()); // setting the start value is not a user change
    for (int step = 751; step <= 1750; step += 250) // a drag from 3 towards 7
        slider.setValue(step);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_NEAR(values.front(), 3.004, 1e-9);
    EXPECT_NEAR(values.back(), 6.004, 1e-9);
    slider.setDoubleValue(12);
    slider.fire();
    EXPECT_EQ(values.back(), 12);
}
