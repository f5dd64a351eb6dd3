/*
 * Supplies the scene and the pixel checks for canvas tests. A test puts annotations in with add,
 * calls render, and passes the image to the free functions, which take canvas coordinates with y
 * pointing down. They count alpha above 0 as paint, which works because render starts from a
 * transparent image. An image is a snapshot, so render again after a change.
 */
#pragma once
// A canvas over a fake page view with a real store, rendered into an image
// for pixel probes. One letter page at scale 1 unless told otherwise: the page
// point (x, y) shows at canvas (x, 792 − y).
#include "model/AnnotationStore.h"
#include "tools/state/EditorToolState.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/support/FakePageGeometry.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace davu::test {

struct CanvasFixture {
    std::shared_ptr<AnnotationStore> store = std::make_shared<AnnotationStore>();
    std::shared_ptr<EditorToolState> toolState = std::make_shared<EditorToolState>();
    std::shared_ptr<FakePageGeometry> pages;
    AnnotationCanvasView canvas;

    // The default size fits one letter page at scale 1. At scale 2 the page covers 1224 by 1584,
    // so pass a larger size to see all of it.
    explicit CanvasFixture(std::vector<PageGeometry> geometry = {letterPage()}, double scale = 1,
                           QSize size = QSize(612, 792))
        : pages(std::make_shared<FakePageGeometry>(std::move(geometry), scale))
    {
        canvas.resize(size);
        canvas.setStore(store);
        canvas.setToolState(toolState);
        canvas.attach(pages);
    }

    QImage render(std::optional<QRectF> dirty = std::nullopt)
    {
        QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; without this fill, isClear and paintedIn would read
        // garbage.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // A dirty rectangle limits only what is drawn. The image keeps the full canvas size, so
        // probe coordinates do not shift.
        canvas.drawContent(painter, dirty.value_or(QRectF(canvas.rect())));
        return image;
    }

    // Takes a copy, so a generated id appears only in the returned annotation; use that one for
    // later lookups.
    template <typename K> K add(K annotation)
    {
        if (annotation.id.isNull())
            annotation.id = QUuid::createUuid();
        store->addAnnotation(annotation);
        return annotation;
    }
};

inline QColor pixel(const QImage& image, QPointF p)
{
    // Rounding down picks the pixel that contains the point: (10.7, 20.2) reads pixel (10, 20).
    return image.pixelColor(int(std::floor(p.x())), int(std::floor(p.y())));
}

// The tolerance is inclusive and applies to each channel, alpha too: 255 matches 243 but not 242.
inline bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

inline ::testing::AssertionResult hasColour(const QImage& image, QPointF p, const QColor& expected,
                                            int tolerance = 12)
{
    const QColor got = pixel(image, p);
    if (near(got, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << p.x() << ", " << p.y() << ") got " << got.name(QColor::HexArgb).toStdString()
                                         << " expected " << expected.name(QColor::HexArgb).toStdString();
}

inline bool isClear(const QImage& image, QPointF p) { return pixel(image, p).alpha() == 0; }

// Pixels with any paint inside r.
inline int paintedIn(const QImage& image, const QRect& r)
{
    int n = 0;
    // Clipping keeps the loops inside the image; a rectangle wholly outside becomes empty and
    // counts 0.
    const QRect clipped = r.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            n += image.pixelColor(x, y).alpha() > 0;
    return n;
}

// The box around every painted pixel; empty when nothing is painted.
inline QRect paintedBox(const QImage& image)
{
    // Uniting with a null rectangle yields the other one, so the first painted pixel starts the
    // box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace davu::test
