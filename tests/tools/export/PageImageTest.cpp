// Page images: size and orientation of the picture, and every kind of
// annotation drawn where it lies on the page.
#include <gtest/gtest.h>

#include "platform/PdfTestTools.h"
#include "support/PdfFixtureBuilder.h"
#include "tools/export/PDFExportService.h"

#include <QPainter>

#include <cmath>

using namespace davu;
using namespace davu::test;

namespace {

// Makes an annotation of kind K on page 0. Assigning through the base reference replaces only the
// common part; geometry such as strokes, vertices or quads is still to be filled in.
template <typename K>
K kindAt(const QRectF& bounds, const QString& color)
{
    K k;
    static_cast<AnnotationBase&>(k) = AnnotationBase::fresh(0, bounds);
    k.color = color;
    return k;
}

PdfDocument pageWithRotation(int rotate, QSizeF size = {612, 792})
{
    FixturePage page;
    page.size = size;
    page.rotate = rotate;
    return openPdf(PdfFixtureBuilder().addPage(page).build());
}

// Compares channel by channel, each differing by less than the tolerance, so that smoothed edges
// or slight blending do not fail a probe.
bool closeColour(const QColor& c, const QColor& want, int tolerance = 40)
{
    return std::abs(c.red() - want.red()) < tolerance && std::abs(c.green() - want.green()) < tolerance
           && std::abs(c.blue() - want.blue()) < tolerance;
}

} // namespace

TEST(PageImage, SizeFollowsTheDisplayedBox)
{
    const struct {
        int rotate;
        QSize pixels;
    } cases[] = {{0, {232, 300}}, {90, {300, 232}}, {-90, {300, 232}}, {180, {232, 300}}};
    // The longer side becomes 150 points: 612 * 150 / 792 is about 116, and two pixels per point
    // give 232 by 300. A quarter turn in either direction swaps the sides.
    for (const auto& c : cases) {
        const PdfDocument doc = pageWithRotation(c.rotate);
        const QImage image = PDFExportService::pageImage(doc.page(0), {}, nullptr, 150, PdfBox::Crop);
        EXPECT_EQ(image.size(), c.pixels) << c.rotate;
        EXPECT_EQ(image.devicePixelRatio(), 2) << c.rotate;
        // Only the white ground and the blank page.
        EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(Qt::white)) << c.rotate;
    }
    // A null page gives a null image and not a blank one.
    EXPECT_TRUE(PDFExportService::pageImage(PdfPage(), {}, nullptr, 150, PdfBox::Crop).isNull());
}

TEST(PageImage, TransformPlacesPagePointsForEachRotation)
{
    const QRectF box(10, 20, 100, 200);
    const struct {
        int rotation;
        QPointF want; // page point (10, 20), the box's lower-left corner
    } cases[] = {{0, {0, 400}}, {90, {0, 0}}, {180, {200, 0}}, {270, {400, 200}}, {45, {0, 400}}};
    for (const auto& c : cases)
        EXPECT_EQ(PDFExportService::pageImageTransform(box, 2, c.rotation).map(QPointF(10, 20)), c.want) << c.rotation;
}

TEST(PageImage, EveryKindIsDrawnWhereItLies)
{
    const QRectF box(100, 500, 120, 60);
    auto ink = kindAt<InkAnnotation>(box, QStringLiteral("#2040C0"));
    ink.strokes = {{{100, 530}, {160, 530}, {220, 530}}};
    ink.lineWidth = 10;
    auto shape = kindAt<ShapeAnnotation>(box, QStringLiteral("#C02020"));
    shape.shapeType = ShapeType::rectangle;
    // Page y runs up, so topLeft() of the QRectF is the corner with the smallest y, here (100,
    // 500).
    shape.startPoint = box.topLeft();
    shape.endPoint = box.bottomRight();
    shape.fillColor = QStringLiteral("#C02020");
    // No text is set, so the probe meets the background colour and no glyphs.
    auto text = kindAt<FreeTextAnnotation>(box, QStringLiteral("#000000"));
    text.backgroundColor = QStringLiteral("#20A040");
    auto markup = kindAt<TextMarkupAnnotation>(box, QStringLiteral("#FFD000"));
    markup.markupType = TextMarkupType::highlight;
    markup.quads = {box};
    auto poly = kindAt<PolyShapeAnnotation>(box, QStringLiteral("#8020C0"));
    poly.vertices = {{100, 500}, {220, 500}, {220, 560}, {100, 560}};
    poly.isClosed = true;
    poly.fillColor = QStringLiteral("#8020C0");
    auto measure = kindAt<MeasureAnnotation>(box, QStringLiteral("#E8402A"));
    measure.vertices = {{100, 530}, {220, 530}};
    measure.lineWidth = 8;
    // This is (120, 530), which lies on the ink stroke and the measuring line, both at y = 530,
    // and inside the filled kinds.
    const QPointF middle = box.center() + QPointF(-40, 0); // clear of the measurement's label

    const struct {
        const char* name;
        AnyAnnotation model;
        QPointF probe; // page point
        QColor want;
    } cases[] = {
        {"ink", AnyAnnotation(ink), middle, QColor(0x20, 0x40, 0xC0)},
        {"shape", AnyAnnotation(shape), middle, QColor(0xC0, 0x20, 0x20)},
        {"free text background", AnyAnnotation(text), middle, QColor(0x20, 0xA0, 0x40)},
        {"highlight", AnyAnnotation(markup), middle, QColor(0xFF, 0xD0, 0x00)},
        {"polygon", AnyAnnotation(poly), middle, QColor(0x80, 0x20, 0xC0)},
        {"redaction", AnyAnnotation(kindAt<RedactAnnotation>(box, QStringLiteral("#101010"))), middle, QColor(0x10, 0x10, 0x10)},
        {"voice note", AnyAnnotation(kindAt<AudioAnnotation>(box, QStringLiteral("blue"))), box.topLeft() + QPointF(20, 10),
         QColor(94, 92, 230)},
        {"file attachment", AnyAnnotation(kindAt<FileAttachAnnotation>(box, QStringLiteral("#00A0A0"))),
         box.topLeft() + QPointF(15, 50), QColor(0x00, 0xA0, 0xA0)},
        {"measurement", AnyAnnotation(measure), middle, QColor(0xE8, 0x40, 0x2A)},
    };
    const PdfDocument doc = pageWithRotation(0);
    for (const auto& c : cases) {
        // One page point is two pixels at a maximum dimension of 792.
        const QImage image = PDFExportService::pageImage(doc.page(0), {c.model}, nullptr, 792, PdfBox::Crop);
        ASSERT_EQ(image.size(), QSize(1224, 1584)) << c.name;
        // Turns the page point into a pixel by flipping y and doubling: (120, 530) becomes (240,
        // 524).
        const QPoint px(int(2 * c.probe.x()), int(2 * (792 - c.probe.y())));
        EXPECT_TRUE(closeColour(image.pixelColor(px), c.want)) << c.name << ": " << image.pixelColor(px).name().toStdString();
        // This pixel is page point (10, 782), far from the box, so drawing must not spill over the
        // page.
        EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(Qt::white)) << c.name;
    }
}

TEST(PageImage, AnnotationsFollowThePageRotation)
{
    // A redaction in the lower-left corner of the page appears in the
    // upper-left corner of a page turned by 90 degrees.
    const PdfDocument doc = pageWithRotation(90);
    const auto redact = kindAt<RedactAnnotation>(QRectF(0, 0, 100, 100), QStringLiteral("#000000"));
    const QImage image = PDFExportService::pageImage(doc.page(0), {AnyAnnotation(redact)}, nullptr, 792, PdfBox::Crop);
    ASSERT_EQ(image.size(), QSize(1584, 1224));
    // The 100 point square covers 200 by 200 pixels in the upper left, so (50, 50) is inside it.
    EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(Qt::black));
    // The lower left is where the square would appear if the page's rotation were ignored.
    EXPECT_EQ(QColor(image.pixel(50, 1174)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(1534, 1174)), QColor(Qt::white));
}
