/*
 * Checks the small inspector widgets and glyph drawings without opening a window. Most tests call
 * a paint method on an off-screen image through render() and then probe single pixels picked to
 * lie on or beside a stroke. Others send mouse presses or accessibility presses and count the
 * callbacks. The widgets report clicks but leave their selection to the owner, so the tests set
 * that state themselves. Pixel positions depend on the rectangle passed to the paint call and must
 * change along with it.
 */
#include "inspector/GlyphCanvas.h"
#include "inspector/InspectorGlyphTile.h"
#include "inspector/InspectorGlyphs.h"
#include "inspector/InspectorToolChip.h"
#include "inspector/StrokePreviewView.h"
#include "inspector/SwatchButton.h"
#include "inspector/SwatchCustomButton.h"

#include "design/DSPalette.h"
#include "design/Theme.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace davu;

namespace {

// The image starts fully transparent, so an alpha of 0 proves that nothing was drawn at a pixel.
QImage render(const std::function<void(QPainter&)>& paint, QSize size = QSize(24, 24))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paint(p);
    return image;
}

// Ranges rather than one exact red leave room for smoothed edges and for blending with what lies
// below.
bool isRedish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 120 && qBlue(c) < 120 && qAlpha(c) > 200; }

} // namespace

TEST(StrokePreview, WidthDashAndAlphaRules)
{
    // The second argument caps the first: 30 in 20 comes out as 12, while 4 in 22 is left alone. A
    // width of 0 is raised to 0.5 and an opacity of 0 to 0.1, so the preview line never vanishes.
    EXPECT_EQ(StrokePreviewView::drawnWidth(30, 20), 12);
    EXPECT_EQ(StrokePreviewView::drawnWidth(0, 22), 0.5);
    EXPECT_EQ(StrokePreviewView::drawnWidth(4, 22), 4);
    EXPECT_EQ(StrokePreviewView::strokeAlpha(0), 0.1);
    EXPECT_EQ(StrokePreviewView::strokeAlpha(0.6), 0.6);

    struct Case {
        BorderStyle dash;
        double width;
        std::vector<double> lengths;
    };
    // Dashes scale with half the width, at least 1. Width 6 gives 3, so the base pattern of 8 and
    // 4 becomes 24 and 12; width 4 gives 2, so 8, 4, 2, 4 becomes 16, 8, 4, 8. Dots instead use a
    // gap of 2.2 widths, 8.8 at width 4, and a dash of almost no length that round caps turn into
    // a dot.
    const std::vector<Case> cases{
        {BorderStyle::solid, 4, {}},
        {BorderStyle::dotted, 4, {0.01, 8.8}},
        {BorderStyle::dashed, 1, {8, 4}}, // the multiplier never falls below 1
        {BorderStyle::dashed, 6, {24, 12}},
        {BorderStyle::dashDot, 4, {16, 8, 4, 8}},
        {BorderStyle::dashDotDot, 2, {8, 4, 2, 4, 2, 4}},
    };
    for (const auto& c : cases) {
        const auto got = StrokePreviewView::dashLengths(c.dash, c.width);
        // The sizes must agree before the loop indexes both lists, so a mismatch ends the test
        // here.
        ASSERT_EQ(got.size(), c.lengths.size()) << int(c.dash);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.lengths[i]) << int(c.dash) << " " << i;
    }
    // Qt counts dash lengths in pen widths; the pen carries points divided by the width.
    const QPen pen = glyphPen(Qt::black, 4, {0.01, 8.8}, Qt::RoundCap);
    ASSERT_EQ(pen.dashPattern().size(), 2);
    // 8.8 points divided by the pen width of 4.
    EXPECT_DOUBLE_EQ(pen.dashPattern()[1], 2.2);
}

TEST(SwatchButton, PressReportsTheColourEvenWhenSelected)
{
    std::vector<std::optional<QString>> got;
    SwatchButton swatch(QString("#22C55E"), [&](const std::optional<QString>& h) { got.push_back(h); });
    swatch.resize(24, 24);
    // Selected beforehand, because a second press on the current colour must still reach the
    // owner.
    swatch.setSelected(true);
    QTest::mousePress(&swatch, Qt::LeftButton, {}, QPoint(12, 12));
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(12, 12));
    // The accessibility press takes the same route to the callback and accounts for the second
    // entry in got.
    EXPECT_TRUE(swatch.accessibilityPerformPress());
    ASSERT_EQ(got.size(), 2u); // on the press, not again on the release
    EXPECT_EQ(got[0], "#22C55E");
    EXPECT_TRUE(swatch.isSelected()); // the owner decides the selection
}

TEST(SwatchButton, MissingOrInvalidColourDrawsTheSlashedWhiteDisc)
{
    SwatchButton none(std::nullopt, {});
    // "#12" has too few digits for a colour, so it is drawn like a missing one, yet the tooltip
    // still shows the raw text.
    SwatchButton invalid(QString("#12"), {});
    SwatchButton green(QString("#22C55E"), {});
    EXPECT_EQ(none.toolTip(), "No color");
    EXPECT_EQ(invalid.toolTip(), "#12");
    for (SwatchButton* s : {&none, &invalid}) {
        EXPECT_FALSE(s->showsColor());
        const QImage img = render([s](QPainter& p) { s->paintSwatch(p, QRectF(0, 0, 24, 24)); });
        // The centre of pixel (11, 12) is (11.5, 12.5), which lies on the rising diagonal of the
        // 24 by 24 square. Pixel (7, 8) is inside the disc but well off that line.
        EXPECT_TRUE(isRedish(img.pixel(11, 12))) << "slash through the centre";
        EXPECT_EQ(qRed(img.pixel(7, 8)), 255) << "white disc";
    }
    const QImage img = render([&](QPainter& p) { green.paintSwatch(p, QRectF(0, 0, 24, 24)); });
    EXPECT_EQ(img.pixel(12, 12), QColor("#22C55E").rgba());
}

// The black swatch stands out from its card in both appearances: its edge
// differs clearly from the card around it.
TEST(SwatchButton, BlackSwatchHasAVisibleEdgeOnTheCard)
{
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        QWidget card;
        setViewAppearance(&card, appearance);
        auto* black = new SwatchButton(QString("#000000"), {}, &card);
        const QColor surface = DSPalette::surface().resolve(appearance);
        QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
        // The card colour is painted first, since the rim has to be judged against it and not
        // against a transparent image.
        img.fill(surface);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&img);
            black->paintSwatch(p, QRectF(0, 0, 24, 24));
        }
        // The disc (3 to 21 across) is black inside; its rim is where it
        // meets the card.
        EXPECT_EQ(img.pixel(12, 12), QColor(Qt::black).rgba());
        // The samples sit on both sides of the rim at the left, right and top. The largest
        // difference counts, so the edge may fall on either pixel of a pair. Lightness runs from 0
        // to 255.
        int contrast = 0;
        for (QPoint rim : {QPoint(2, 12), QPoint(3, 12), QPoint(20, 12), QPoint(21, 12), QPoint(12, 2), QPoint(12, 3)})
            contrast = std::max(contrast, std::abs(QColor(img.pixel(rim)).lightness() - surface.lightness()));
        EXPECT_GE(contrast, 30) << "on a card of lightness " << surface.lightness();
    }
}

TEST(SwatchCustomButton, ShowsAValidCustomColourElseThePlus)
{
    int clicks = 0;
    SwatchCustomButton button;
    EXPECT_TRUE(button.accessibilityPerformPress()); // also without a closure
    button.onClick = [&] { ++clicks; };
    button.resize(24, 24);
    // The count is checked with no release sent, so the click is reported on the press.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(12, 12));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.kind, 1);

    // Text that is no colour, such as "zz", behaves like having no custom colour.
    for (const std::optional<QString>& hex : {std::optional<QString>(), std::optional<QString>("zz")}) {
        button.setCustomHex(hex);
        EXPECT_FALSE(button.showsCustomColor());
        const QImage img = render([&](QPainter& p) { button.paintButton(p, QRectF(0, 0, 24, 24)); });
        EXPECT_GT(qAlpha(img.pixel(12, 12)), 100) << "the plus";
        // Pixel (9, 9) misses the arms of the plus but lies within the disc. It is empty here and
        // carries the custom colour below, so the same spot tells the two looks apart.
        EXPECT_EQ(qAlpha(img.pixel(9, 9)), 0) << "no disc fill";
    }
    button.setCustomHex(QString("#123456"));
    EXPECT_TRUE(button.showsCustomColor());
    const QImage img = render([&](QPainter& p) { button.paintButton(p, QRectF(0, 0, 24, 24)); });
    EXPECT_EQ(img.pixel(9, 9), QColor("#123456").rgba());
}

TEST(InspectorGlyphTile, ClicksReachTheTileAndItsLookFollowsTheSelection)
{
    // The closures capture both counters by reference. They are declared before host, which owns
    // the tile, so they outlive it.
    int clicks = 0;
    int drawn = 0;
    QWidget host;
    auto* tile = new InspectorGlyphTile([&](QPainter&, const QRectF&, const QColor&) { ++drawn; }, "Dashed", 30,
                                        [&] { ++clicks; }, &host);
    tile->setGeometry(0, 0, 60, 30);
    host.resize(60, 30);
    EXPECT_EQ(tile->height(), 30);
    EXPECT_EQ(tile->toolTip(), "Dashed");
    // childAt() skips children that let mouse events through, so it finds the tile and not the
    // canvas lying on it.
    EXPECT_EQ(host.childAt(30, 15), tile) << "the canvas never takes the click";
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(30, 15));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(tile->isSelectedTile()) << "a click never selects by itself";

    tile->setSelectedTile(true);
    // Calling refreshLook() directly brings the border and glyph colour up to date before they are
    // read.
    tile->refreshLook();
    EXPECT_EQ(tile->layer().borderWidth(), 1.5);
    EXPECT_EQ(tile->glyph()->color(), DSPalette::accent());
    EXPECT_EQ(tile->accessibilityValue(), 1);
    tile->setSelectedTile(false);
    tile->refreshLook();
    EXPECT_EQ(tile->layer().borderWidth(), 0);
    EXPECT_EQ(tile->glyph()->color(), DSPalette::textPrimary());

    QImage img(60, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    // The closure does the drawing and the image is never inspected; what counts is that one
    // drawGlyph() call runs it once.
    tile->glyph()->drawGlyph(p, QRectF(0, 0, 52, 24));
    EXPECT_EQ(drawn, 1);
}

TEST(InspectorGlyphTile, UnknownIconDrawsNothingAndNoteIconsExist)
{
    GlyphCanvas missing(QString("no-such-icon"), {});
    QImage empty = render([&](QPainter& p) { missing.drawGlyph(p, QRectF(0, 0, 24, 24)); });
    // An unknown icon name must leave the whole image untouched. ASSERT stops at the first painted
    // pixel instead of reporting hundreds.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(qAlpha(empty.pixel(x, y)), 0);

    GlyphCanvas bell(QString("note-bell"), {});
    QImage drawn = render([&](QPainter& p) { bell.drawGlyph(p, QRectF(0, 0, 24, 24)); });
    // Counts the clearly opaque pixels out of 576. More than 40 shows that the icon was found and
    // drawn without fixing its exact shape.
    int opaque = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            opaque += qAlpha(drawn.pixel(x, y)) > 128;
    EXPECT_GT(opaque, 40);
}

TEST(StrokePreview, ClicksPassThroughToTheViewBelow)
{
    QWidget host;
    host.resize(200, 40);
    auto* preview = new StrokePreviewView(&host);
    preview->setGeometry(0, 0, 200, 22);
    // The point is inside the preview, which ends at y 22, and host has no other child. A null
    // result therefore means the preview lets the mouse through.
    EXPECT_EQ(host.childAt(100, 10), nullptr);
}

TEST(InspectorToolChip, ConfigureShowsOrHides)
{
    QWidget host;
    auto* chip = new InspectorToolChip(&host);
    chip->configure(QString("pen"), QString("Ink"));
    EXPECT_FALSE(chip->isHidden());
    EXPECT_EQ(chip->label()->text(), "Ink");
    EXPECT_EQ(chip->toolTip(), "Ink");
    EXPECT_FALSE(chip->icon()->image().isNull());
    // Title and icon are independent: a missing icon clears the old image but the chip stays. With
    // both missing it hides, and its label and tooltip are emptied so no old text remains.
    chip->configure(std::nullopt, QString("Text"));
    EXPECT_TRUE(chip->icon()->image().isNull());
    EXPECT_FALSE(chip->isHidden());
    chip->configure(std::nullopt, std::nullopt);
    EXPECT_TRUE(chip->isHidden());
    EXPECT_TRUE(chip->label()->text().isEmpty());
    EXPECT_TRUE(chip->toolTip().isEmpty());
}

TEST(InspectorGlyphs, DrawingsLandWhereTheyShould)
{
    // Hatch "none": a red slash over the frame.
    const QImage none = render([](QPainter& p) {
        // withUpwardY() flips the painter so that the glyph is drawn with y growing upwards. The
        // probe is next to the centre, where the slash passes in either direction.
        withUpwardY(p, QRectF(0, 0, 28, 22), [&] { drawHatchGlyph(p, HatchPattern::none, QRectF(0, 0, 28, 22), Qt::black); });
    }, QSize(28, 22));
    EXPECT_TRUE(isRedish(none.pixel(13, 11)));
    // Arrow "none": a line from minX + 6 to maxX − 6 and no heads.
    const QImage plain = render([](QPainter& p) {
        drawArrowGlyph(p, ArrowEndStyle::none, QRectF(0, 0, 40, 20), Qt::black);
    }, QSize(40, 20));
    // In a width of 40 the line runs from x 6 to x 34 at half height. Pixel 3 is left of its
    // start, and (31, 13) is below the line where a head would spread.
    EXPECT_GT(qAlpha(plain.pixel(20, 10)), 100);
    EXPECT_EQ(qAlpha(plain.pixel(3, 10)), 0);
    EXPECT_EQ(qAlpha(plain.pixel(31, 13)), 0) << "no head";
    const QImage heads = render([](QPainter& p) {
        drawArrowGlyph(p, ArrowEndStyle::doubleEnd, QRectF(0, 0, 40, 20), Qt::black);
    }, QSize(40, 20));
    // The probes are near either end and just below the axis, so a head missing on one side fails
    // its own check.
    EXPECT_GT(qAlpha(heads.pixel(30, 11)), 100);
    EXPECT_GT(qAlpha(heads.pixel(10, 11)), 100);
}
