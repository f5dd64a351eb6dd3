/*
 * Checks that annotations drawn through the canvas's sprite cache look like those drawn straight
 * with drawAnnotation, and that drawings are reused or renewed at the right moments. The tests
 * fill the fixture's store, render, then change something: the scroll origin, the zoom, an
 * annotation, a picture file or the gesture state. The cache's made() count tells reuse from
 * redrawing, and comparing pixels shows whether the result is right.
 */
#include "tools/support/CanvasFixture.h"

#include "model/AnnotationTransforms.h"
#include "model/ImageStorageService.h"
#include "render/MeasureMath.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

// Largest gap between the two images in any one channel of any one pixel, 0 when they match. It
// walks the size of a, so b has to be at least as large.
int largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// Four annotations, which is where the counts of 4 in the tests come from. The order matters:
// tests take index 1 as the arrow and index 2 as the note.
std::vector<AnyAnnotation> sample()
{
    std::vector<AnyAnnotation> list;
    ShapeAnnotation cloud;
    cloud.id = QUuid::createUuid();
    cloud.shapeType = ShapeType::cloud;
    cloud.color = QStringLiteral("#2D5BFF");
    cloud.fillColor = QStringLiteral("#CFE0FF");
    cloud.lineWidth = 3;
    // Coordinates off whole points, together with the rotation, put edges between pixels, where a
    // drawing placed a fraction off would show.
    cloud.startPoint = QPointF(40.3, 600.7);
    cloud.endPoint = QPointF(170.1, 700.2);
    cloud.bounds = QRectF(cloud.startPoint, cloud.endPoint).normalized();
    cloud.rotation = 17;
    list.push_back(cloud);
    ShapeAnnotation arrow = cloud;
    arrow.id = QUuid::createUuid();
    arrow.shapeType = ShapeType::arrow;
    arrow.arrowEndStyle = ArrowEndStyle::doubleEnd;
    arrow.rotation = 0;
    arrow.lineWidth = 6;
    arrow.startPoint = QPointF(220, 500);
    arrow.endPoint = QPointF(400, 560);
    arrow.bounds = QRectF(arrow.startPoint, arrow.endPoint).normalized();
    list.push_back(arrow);
    StickyNoteAnnotation note;
    note.id = QUuid::createUuid();
    note.bounds = QRectF(300.25, 300.5, 40, 40);
    note.opacity = 0.6;
    list.push_back(note);
    MeasureAnnotation m;
    m.id = QUuid::createUuid();
    m.kind = MeasureKind::distance;
    m.color = QStringLiteral("#FF3B30");
    m.vertices = {QPointF(60, 200), QPointF(250, 260)};
    m.bounds = MeasureMath::computedBounds(m);
    list.push_back(m);
    return list;
}

} // namespace

TEST(AnnotationSpriteCache, CachedDrawingsMatchDirectDrawing)
{
    for (double zoom : {1.0, 1.37}) {
        CanvasFixture f({letterPage()}, zoom, QSize(640, 820));
        // Moves the page off the canvas corner, so a sprite placed without regard to the origin
        // would miss the direct drawing.
        f.pages->origin = QPointF(3, 7);
        for (const AnyAnnotation& a : sample())
            f.store->addAnnotation(a);
        const QImage cached = f.render();

        // The reference has the canvas's size and goes round the cache; save and restore keep one
        // annotation's painter state from reaching the next.
        QImage direct(f.canvas.size(), QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::transparent);
        QPainter painter(&direct);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        for (const AnyAnnotation& a : f.store->annotations()) {
            painter.save();
            f.canvas.drawAnnotation(a, painter, 0);
            painter.restore();
        }
        painter.end();
        EXPECT_LE(largestDifference(cached, direct), 2) << zoom;
        EXPECT_EQ(f.canvas.spriteCache().made(), 4) << zoom;
    }
}

// The count runs 4, 4, 5, 9: four drawings at first, none for the scroll, one for the recoloured
// note, and four more at the new zoom.
TEST(AnnotationSpriteCache, ScrollingReusesDrawingsAndChangesRedrawThem)
{
    CanvasFixture f({letterPage()}, 1.25);
    for (const AnyAnnotation& a : sample())
        f.store->addAnnotation(a);
    f.render();
    EXPECT_EQ(f.canvas.spriteCache().made(), 4);
    f.pages->origin = QPointF(0, -37); // scrolled by whole pixels
    const QImage scrolled = f.render();
    EXPECT_EQ(f.canvas.spriteCache().made(), 4);

    // Changing one annotation redraws that one only, and shows the change.
    auto note = *f.store->annotations()[2].as<StickyNoteAnnotation>();
    // The note is a copy; the store gets the new colour only through updateAnnotation, under the
    // same id.
    note.color = QStringLiteral("#00FF00");
    f.store->updateAnnotation(note.id, note);
    const QImage changed = f.render();
    EXPECT_EQ(f.canvas.spriteCache().made(), 5);
    EXPECT_NE(changed, scrolled);

    f.pages->scale = 1.1; // zoom: everything is drawn again
    f.render();
    EXPECT_EQ(f.canvas.spriteCache().made(), 9);
}

// The first render finds no file and leaves the place clear. The test does not tell the canvas
// that the file has appeared, so that miss must not be kept as a finished drawing. Page y 592 to
// 692 is canvas y 100 to 200, which makes (150, 150) the picture's middle.
TEST(AnnotationSpriteCache, APictureWrittenLaterShowsOnTheNextRepaint)
{
    auto images = std::make_shared<ImageStorageService>();
    CanvasFixture f;
    f.canvas.setImageService(images);
    ImageAnnotation image;
    image.id = QUuid::createUuid();
    image.imageFileName = QStringLiteral("later.png");
    image.bounds = QRectF(100, 592, 100, 100);
    f.store->addAnnotation(image);
    EXPECT_TRUE(isClear(f.render(), {150, 150}));
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QDir(images->storageDirectory()).filePath(QStringLiteral("later.png"))));
    EXPECT_TRUE(hasColour(f.render(), {150, 150}, QColor(255, 0, 0)));
}

// While a gesture runs, a moved annotation reuses the drawing made before it
// (placed to the nearest pixel), any other change is drawn directly, and the
// drawings are made afresh once the gesture is over.
TEST(AnnotationSpriteCache, DuringAGestureMovesReuseDrawingsAndChangesDrawDirectly)
{
    for (double zoom : {1.0, 1.37}) {
        CanvasFixture f({letterPage()}, zoom, QSize(640, 820));
        for (const AnyAnnotation& a : sample())
            f.store->addAnnotation(a);
        f.render();
        ASSERT_EQ(f.canvas.spriteCache().made(), 4) << zoom;

        // Set after the first render, so drawings from before the gesture are there to be reused.
        f.toolState->setInteracting(true);
        const AnyAnnotation arrow = f.store->annotations()[1];
        f.store->updateAnnotation(arrow.id(), translatedAnnotation(arrow, 23, -11));
        auto note = *f.store->annotations()[2].as<StickyNoteAnnotation>();
        note.color = QStringLiteral("#00FF00");
        f.store->updateAnnotation(note.id, note);
        const QImage during = f.render();
        EXPECT_EQ(f.canvas.spriteCache().made(), 4) << zoom << ": nothing drawn into the cache";

        QImage direct(f.canvas.size(), QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::transparent);
        QPainter painter(&direct);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        for (const AnyAnnotation& a : f.store->annotations()) {
            painter.save();
            f.canvas.drawAnnotation(a, painter, 0);
            painter.restore();
        }
        painter.end();
        // The moved drawing may sit up to half a pixel from the exact place.
        QRect moved = f.canvas.canvasRect(f.store->annotations()[1], 0).toAlignedRect().adjusted(-8, -8, 8, 8);
        EXPECT_GT(paintedIn(during, moved), 100) << zoom;
        // Half a pixel of shift changes the edge pixels, so the amounts painted are compared, to
        // within a tenth, and not the pixels one by one.
        EXPECT_LE(std::abs(paintedIn(during, moved) - paintedIn(direct, moved)), paintedIn(direct, moved) / 10)
            << zoom;
        const QRect noteBox = f.canvas.canvasRect(note, 0).toAlignedRect();
        QImage a = during.copy(noteBox), b = direct.copy(noteBox);
        EXPECT_LE(largestDifference(a, b), 2) << zoom << ": the changed note shows its change";

        f.toolState->setInteracting(false);
        const QImage after = f.render();
        // 4 + 2 = 6: the arrow and the note are new, the cloud and the measurement keep their
        // drawings.
        EXPECT_EQ(f.canvas.spriteCache().made(), 6) << zoom << ": both drawn afresh after the gesture";
        // The store has not changed since the direct drawing was made, so that still serves as the
        // reference.
        EXPECT_LE(largestDifference(after, direct), 2) << zoom;
    }
}
