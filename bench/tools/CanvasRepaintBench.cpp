// Annotation canvas: a full repaint of a page holding 1,000 annotations of
// mixed kinds at 100 % and 400 %, and one pointer move of a drag (move the
// annotation in the store, repaint only the region it left and entered).
#include <benchmark/benchmark.h>

#include "model/AnnotationStore.h"
#include "model/AnnotationTransforms.h"
#include "model/ImageStorageService.h"
#include "render/MeasureMath.h"
#include "tools/state/EditorToolState.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/support/FakePageGeometry.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace davu;

namespace {

// Times how long the annotation canvas takes to draw generated annotations into an in-memory
// image. makeKind turns an index into one annotation, Scene fills a store with a thousand of them
// and connects store, tool state, image service and page geometry to a canvas, and Scene::paint
// clears and redraws one rectangle. Each benchmark builds its own Scene, swaps or moves
// annotations in the store if it needs to, and calls paint inside the timed loop. main prepares
// the environment, the application object and the shared picture first, because the scenes rely on
// all three.
constexpr int kAnnotations = 1000;
const QSize kViewport(1200, 900);

// One service serves all the scenes. As a function-local static it is built at the first call,
// which main makes after redirecting HOME, and not during static initialisation.
std::shared_ptr<ImageStorageService>& images()
{
    static auto service = std::make_shared<ImageStorageService>();
    return service;
}

// The remainder i % 16 picks the kind, and i / 16 steps through the variants of kinds that have
// them. For i = 33 the kind is 1, a shape, with shape type 33 / 16 = 2. The order of the rng draws
// fixes the layout for a given seed, so adding or moving a draw changes the whole page.
AnyAnnotation makeKind(int i, QRandomGenerator& rng)
{
    // The largest start plus the largest size keeps the boxes below x = 610 and y = 774.
    const double x = rng.bounded(520.0), y = rng.bounded(700.0);
    const double w = 20 + rng.bounded(70.0), h = 14 + rng.bounded(60.0);
    const QRectF box(x, y, w, h);
    const QString colours[] = {"#2D5BFF", "#FF3B30", "#34C759", "#FF9500", "#7D3CFF", "#1F2733"};
    // Overwrites the fields shared by the kinds, so a kind that needs another rotation or other
    // bounds has to set them after this call. For i = 14 the colour index is 2 and the rotation
    // 20.
    auto common = [&](auto& k) {
        k.id = QUuid::createUuid();
        k.bounds = box;
        k.color = colours[i % 6];
        k.rotation = i % 7 == 0 ? 20 : 0;
    };
    switch (i % 16) {
    case 0: {
        InkAnnotation k;
        common(k);
        std::vector<QPointF> stroke;
        // Dividing by 39 puts the last of the 40 points exactly on the right edge of the box. The
        // sine swings by h / 2 around the middle, so the stroke stays inside the box.
        for (int p = 0; p < 40; ++p)
            stroke.emplace_back(x + w * p / 39.0, y + h / 2 + h / 2 * std::sin(p / 4.0));
        k.strokes = {stroke};
        k.lineWidth = 2;
        // Half of the ink annotations carry a width for each point, nested like strokes: one list
        // per stroke, one number per point.
        if (i % 32 == 0)
            k.pointWidths = std::vector<std::vector<double>>{std::vector<double>(stroke.size(), 3.0)};
        return k;
    }
    case 1: {
        ShapeAnnotation k;
        common(k);
        k.shapeType = ShapeType((i / 16) % 6);
        k.startPoint = box.topLeft();
        k.endPoint = box.bottomRight();
        k.lineWidth = 2;
        k.borderStyle = BorderStyle((i / 16) % 5);
        if (i % 3 == 0)
            k.fillColor = QStringLiteral("#CFE0FF");
        // The + 1 leaves out pattern 0, giving values 1 to 5. For i = 65, 65 / 5 = 13 and 13 % 5 =
        // 3, so the pattern is 4.
        if (i % 5 == 0)
            k.hatchPattern = HatchPattern((i / 5) % 5 + 1);
        return k;
    }
    case 2: {
        FreeTextAnnotation k;
        common(k);
        k.text = QStringLiteral("Note %1: check this figure").arg(i);
        k.fontSize = 10;
        k.backgroundColor = QStringLiteral("#FFF6C2");
        k.borderColor = QStringLiteral("#C99A00");
        return k;
    }
    case 3: {
        StickyNoteAnnotation k;
        common(k);
        k.iconType = NoteIconType((i / 16) % 16);
        return k;
    }
    case 4: {
        ImageAnnotation k;
        common(k);
        k.imageFileName = QStringLiteral("bench.png");
        return k;
    }
    case 5: {
        StampAnnotation k;
        common(k);
        k.imageAssetName = QStringLiteral("approved_classic");
        return k;
    }
    case 6: {
        SignatureAnnotation k;
        common(k);
        k.kind = SignatureKind::text;
        k.text = QStringLiteral("Ann Lee");
        return k;
    }
    case 7: {
        StickerAnnotation k;
        common(k);
        k.imageAssetName = QStringLiteral("hand_thumb_up");
        return k;
    }
    case 8: {
        TextMarkupAnnotation k;
        common(k);
        k.markupType = TextMarkupType((i / 16) % 4);
        // Two lines of marked text, the second 2 units below the first and 70 % as wide.
        k.quads = {QRectF(x, y, w, 10), QRectF(x, y + 12, w * 0.7, 10)};
        k.opacity = 0.5;
        return k;
    }
    case 9: {
        PolyShapeAnnotation k;
        common(k);
        k.vertices = {box.topLeft(), box.topRight(), box.center(), box.bottomRight(), box.bottomLeft()};
        k.fillColor = QStringLiteral("#FFE3BF");
        return k;
    }
    case 10: {
        LinkAnnotation k;
        common(k);
        return k;
    }
    case 11: {
        RedactAnnotation k;
        common(k);
        return k;
    }
    case 12: {
        AudioAnnotation k;
        common(k);
        return k;
    }
    case 13: {
        FileAttachAnnotation k;
        common(k);
        return k;
    }
    case 14: {
        ChartAnnotation k;
        common(k);
        k.imageFileName = QStringLiteral("bench.png");
        return k;
    }
    default: {
        MeasureAnnotation k;
        common(k);
        // Undoes the 20 that common sets when i is a multiple of 7.
        k.rotation = 0;
        k.kind = MeasureKind((i / 16) % 4);
        k.vertices = {box.topLeft(), box.bottomRight(), QPointF(x + w, y)};
        // A distance keeps two points; the other measure kinds keep all three.
        if (k.kind == MeasureKind::distance)
            k.vertices.pop_back();
        // Has to follow the final choice of kind and vertices, because the bounds are computed
        // from the annotation as it stands here and replace the box set by common.
        k.bounds = MeasureMath::computedBounds(k);
        return k;
    }
    }
}

// The canvas is declared after the shared objects it is connected to, so it is destroyed before
// the Scene lets go of them. The target has the size of the canvas, so canvas coordinates are also
// image pixels.
struct Scene {
    std::shared_ptr<AnnotationStore> store = std::make_shared<AnnotationStore>();
    std::shared_ptr<EditorToolState> toolState = std::make_shared<EditorToolState>();
    std::shared_ptr<test::FakePageGeometry> pages;
    AnnotationCanvasView canvas;
    QImage target{kViewport, QImage::Format_ARGB32_Premultiplied};

    explicit Scene(double scale)
        : pages(std::make_shared<test::FakePageGeometry>(std::vector<PageGeometry>{test::letterPage()}, scale))
    {
        // A fixed seed gives the same positions and sizes in each run, which keeps timings
        // comparable; only the ids differ.
        QRandomGenerator rng(15);
        std::vector<AnyAnnotation> list;
        for (int i = 0; i < kAnnotations; ++i)
            list.push_back(makeKind(i, rng));
        store->replaceAllAnnotations(std::move(list));
        canvas.resize(kViewport);
        canvas.setStore(store);
        canvas.setToolState(toolState);
        canvas.setImageService(images());
        canvas.attach(pages);
    }

    void paint(const QRectF& dirty)
    {
        QPainter painter(&target);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.setClipRect(dirty);
        // Source mode replaces the old pixels with transparent ones. Under SourceOver a
        // transparent fill would change nothing, and each repaint would pile up on the one before.
        // The mode is set back before the canvas draws, so that annotations blend again.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(dirty, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        canvas.drawContent(painter, dirty);
    }
};

// The argument is the zoom in percent, so 400 becomes a page scale of 4.0.
void BM_FullRepaint(benchmark::State& state)
{
    Scene scene(state.range(0) / 100.0);
    scene.paint(QRectF(scene.canvas.rect())); // warm caches (glyphs, images)
    for (auto _ : state)
        scene.paint(QRectF(scene.canvas.rect()));
    state.SetLabel(QStringLiteral("zoom %1%").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_FullRepaint)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// The same repaint of an empty page: what clearing the target costs alone.
void BM_EmptyRepaint(benchmark::State& state)
{
    Scene scene(1);
    scene.store->replaceAllAnnotations({});
    for (auto _ : state)
        scene.paint(QRectF(scene.canvas.rect()));
}
BENCHMARK(BM_EmptyRepaint)->Unit(benchmark::kMillisecond);

// One pointer move of a drag: the annotation moves in the store inside a
// continuous change, the canvas is asked to redraw what it covered before and
// after (with its selection frame), and only that region is painted.
void BM_DragStep(benchmark::State& state)
{
    Scene scene(state.range(0) / 100.0);
    // An annotation in view at this zoom, away from the edges.
    const QRectF inner = QRectF(scene.canvas.rect()).adjusted(150, 150, -150, -150);
    // Fallback for when no annotation lies wholly inside the inner rectangle; the loop below takes
    // the first one that does.
    AnyAnnotation moving = scene.store->annotations()[kAnnotations / 2];
    for (const AnyAnnotation& a : scene.store->annotations())
        if (inner.contains(scene.canvas.canvasRect(a, 0))) {
            moving = a;
            break;
        }
    scene.store->select(moving.id());
    // Paired with endContinuousChange after the loop, as setInteracting(true) is with
    // setInteracting(false). Both stay outside the timing.
    scene.store->beginContinuousChange({moving.id()}, true);
    scene.toolState->setInteracting(true);
    // The image starts with undefined pixels, and the loop repaints only parts of it, so one full
    // paint comes first.
    scene.paint(QRectF(scene.canvas.rect()));
    double area = 0;
    int step = 0;
    for (auto _ : state) {
        // A copy, since the old position is still needed for the region after the store has been
        // updated.
        const AnyAnnotation before = *scene.store->annotationWithID(moving.id());
        // Twenty steps of +1.5 are followed by twenty of -1.5, so the annotation travels 30 units
        // and is back after 40 steps. The vertical part alternates between +0.5 and -0.5, using
        // step after its increment.
        const double dx = (step++ % 40 < 20) ? 1.5 : -1.5;
        const AnyAnnotation after = translatedAnnotation(before, dx, 0.5 * (step % 2 ? 1 : -1));
        scene.store->updateAnnotation(moving.id(), after);
        // The margin is 98 at scale 1 and 122 at scale 4; below scale 1 it stays at 98.
        const double pad = 4 + 34 + 12 + 40 + 8 * std::max(1.0, scene.pages->scale);
        const QRectF region = scene.canvas.canvasRect(before, 0)
                                  .united(scene.canvas.canvasRect(after, 0))
                                  .adjusted(-pad, -pad, pad, pad)
                                  .intersected(QRectF(scene.canvas.rect()));
        area += region.width() * region.height();
        scene.paint(region);
    }
    scene.toolState->setInteracting(false);
    scene.store->endContinuousChange();
    // Mean share of the viewport repainted per step, where 1.0 would be the whole of it. An
    // average region of 108,000 pixels out of 1,080,000 gives 0.1.
    state.counters["region_share"] =
        area / double(state.iterations()) / (double(kViewport.width()) * kViewport.height());
    state.SetLabel(QStringLiteral("zoom %1%").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_DragStep)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// Fills the page with a single kind, so the cost of each can be compared. The argument is the
// remainder that makeKind switches on, hence the range 0 to 15.
void BM_Kind(benchmark::State& state)
{
    Scene scene(1);
    QRandomGenerator rng(3);
    std::vector<AnyAnnotation> list;
    // Adding 16 to odd entries keeps the kind but moves to its next variant. Argument 0 alternates
    // between i = 0, ink with point widths and rotation, and i = 16, ink with neither.
    for (int i = 0; i < kAnnotations; ++i)
        list.push_back(makeKind(int(state.range(0)) + 16 * (i % 2), rng));
    scene.store->replaceAllAnnotations(std::move(list));
    scene.paint(QRectF(scene.canvas.rect()));
    for (auto _ : state)
        scene.paint(QRectF(scene.canvas.rect()));
}
BENCHMARK(BM_Kind)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Applies only when the variable is unset or empty, so a caller can still choose a real
    // display. It must be set before QApplication is constructed, which is when the platform
    // plugin is loaded.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Stored pictures go to a private documents folder.
    QTemporaryDir home;
    // Set before the first call of images(), so the service is created with the temporary folder
    // as home. QTemporaryDir deletes the folder when main ends.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    QApplication app(argc, argv);
    QImage picture(320, 200, QImage::Format_ARGB32);
    picture.fill(QColor(52, 120, 246));
    // The name must match the one makeKind gives to image and chart annotations, and the file must
    // be there before the first Scene paints.
    picture.save(QDir(images()->storageDirectory()).filePath(QStringLiteral("bench.png")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
