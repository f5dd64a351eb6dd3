// Select tools: one pointer move of a drag on a page holding 1,000
// annotations, including the repaint of what the move changed. The move goes
// through the interaction view to the tool (hit state, snapping against every
// other annotation of the page, the store update); the repaint draws the
// region the moved annotations left and entered.
#include <benchmark/benchmark.h>

#include "model/AnnotationStore.h"
#include "tools/controllers/InteractionView.h"
#include "tools/controllers/MultiSelectToolController.h"
#include "tools/controllers/SelectToolController.h"
#include "tools/controllers/ToolContext.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/support/FakePageGeometry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

using namespace davu;

namespace {

// Drives real mouse events through a tool and measures the cost of each pointer move, with or
// without the repaint that follows. Scene is a template over the tool class: it fills a store,
// connects canvas, tool and interaction view to it, and offers send, covered and paint. Its run
// method joins these into one drag: press, one move per timed iteration, release. A benchmark has
// to set the selection in the store before calling run, then pass a press point on a selected
// annotation and the ids whose movement should be tracked.
constexpr int kAnnotations = 1000;
const QSize kViewport(1200, 900);

// Cycles through six kinds by i % 6, with a tilt of 20 when i is a multiple of 7. Boxes start at
// least 20 units from the top left and end before x = 600 and y = 764. The rng draws come first
// and are the same for each kind, so changing one kind leaves the other positions alone.
AnyAnnotation makeKind(int i, QRandomGenerator& rng)
{
    const double x = 20 + rng.bounded(500.0), y = 20 + rng.bounded(680.0);
    const double w = 20 + rng.bounded(60.0), h = 14 + rng.bounded(50.0);
    const QRectF box(x, y, w, h);
    auto common = [&](auto& k) {
        k.id = QUuid::createUuid();
        k.bounds = box;
        k.color = QStringLiteral("#2D5BFF");
        k.rotation = i % 7 == 0 ? 20 : 0;
    };
    switch (i % 6) {
    case 0: {
        InkAnnotation k;
        common(k);
        std::vector<QPointF> stroke;
        for (int p = 0; p < 30; ++p)
            stroke.emplace_back(x + w * p / 29.0, y + h / 2 + h / 2 * std::sin(p / 4.0));
        k.strokes = {stroke};
        return k;
    }
    case 1: {
        ShapeAnnotation k;
        common(k);
        k.startPoint = box.topLeft();
        k.endPoint = box.bottomRight();
        return k;
    }
    case 2: {
        FreeTextAnnotation k;
        common(k);
        k.text = QStringLiteral("Note %1").arg(i);
        return k;
    }
    case 3: {
        StickyNoteAnnotation k;
        common(k);
        // Keeps the top left corner from common but gives notes one fixed size in place of the
        // random one.
        k.bounds.setSize(QSizeF(24, 24));
        return k;
    }
    case 4: {
        PolyShapeAnnotation k;
        common(k);
        k.vertices = {box.topLeft(), box.topRight(), box.bottomRight()};
        return k;
    }
    default: {
        MeasureAnnotation k;
        common(k);
        k.rotation = 0;
        k.vertices = {box.topLeft(), box.bottomRight()};
        // Computed from the two vertices, so it has to come after they are set; it replaces the
        // box from common.
        k.bounds = k.computedBounds();
        return k;
    }
    }
}

// The order of the members matters. The context is built from store, pages and the address of the
// canvas, and the tool from the context, so each must be declared after what it uses. Destruction
// runs in reverse, so the view goes before the tool and canvas whose addresses it was given.
template <typename Tool> struct Scene {
    std::shared_ptr<AnnotationStore> store = std::make_shared<AnnotationStore>();
    std::shared_ptr<test::FakePageGeometry> pages =
        std::make_shared<test::FakePageGeometry>(std::vector<PageGeometry>{test::letterPage()}, 1.0);
    AnnotationCanvasView canvas;
    ToolContext context{store, pages, &canvas};
    Tool tool{context};
    InteractionView view;
    QImage target{kViewport, QImage::Format_ARGB32_Premultiplied};
    qint64 clock = 1000;

    Scene()
    {
        QRandomGenerator rng(17);
        std::vector<AnyAnnotation> list;
        for (int i = 0; i < kAnnotations; ++i)
            list.push_back(makeKind(i, rng));
        store->replaceAllAnnotations(std::move(list));
        canvas.resize(kViewport);
        canvas.setStore(store);
        // The canvas is given the tool state of the context, so the tool and the drawing work on
        // the same one.
        canvas.setToolState(context.sharedToolState());
        canvas.attach(pages);
        view.resize(kViewport);
        view.setPdfView(pages);
        view.setCanvas(&canvas);
        view.setStore(store);
        view.setController(&tool);
    }

    // Takes p in view coordinates. sendEvent delivers at once, so the handlers have returned
    // before the next statement reads the store, and the event can live on the stack.
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // Each event is 16 ms later than the last, so the tool sees steadily rising times at about
        // 60 moves per second however fast the loop runs.
        clock += 16;
        QMouseEvent e(type, p, view.mapToGlobal(p), button, buttons, Qt::NoModifier);
        e.setTimestamp(quint64(clock));
        QApplication::sendEvent(&view, &e);
    }

    // Joins the canvas rectangles of the given annotations into one bounding rectangle, gaps
    // included. Ids not found in the store are skipped, and with none found the result is a null
    // rectangle.
    QRectF covered(const std::vector<QUuid>& ids)
    {
        QRectF r;
        for (const QUuid& id : ids)
            if (const auto a = store->annotationWithID(id))
                r = r.united(canvas.canvasRect(*a, 0));
        return r;
    }

    void paint(const QRectF& dirty)
    {
        QPainter painter(&target);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setClipRect(dirty);
        // The old pixels are overwritten with transparent ones in Source mode; the normal mode
        // must be back before the canvas draws.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(dirty, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        canvas.drawContent(painter, dirty);
    }

    // Drags from a press point, one pointer move per iteration, back and
    // forth so that the annotations stay on the page.
    void run(benchmark::State& state, QPointF press, const std::vector<QUuid>& moving)
    {
        // With argument 0 the region is still computed and counted, but not painted.
        const bool repaint = state.range(0) != 0;
        paint(QRectF(canvas.rect()));
        send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        // Sent before timing begins, so the first move after the press is not measured. Moves name
        // no button of their own and report the left one as held, as Qt does for a drag.
        send(QEvent::MouseMove, press + QPointF(5, 0), Qt::NoButton, Qt::LeftButton);
        int step = 0;
        double area = 0;
        for (auto _ : state) {
            const QRectF before = covered(moving);
            // Offsets are taken from the press point and not from the last position, so nothing
            // drifts however many iterations run. dx stays between -35 and 45 and dy between -20
            // and 20; step 0 gives (5, 20).
            const double dx = 5 + 40 * std::sin(step * 0.2);
            const double dy = 20 * std::cos(step * 0.13);
            ++step;
            send(QEvent::MouseMove, press + QPointF(dx, dy), Qt::NoButton, Qt::LeftButton);
            // The region the selection frame, knob and label may cover too.
            const double pad = 4 + 34 + 12 + 40;
            // Covers old and new place plus 90 pixels on each side. A 60 x 40 annotation moved 8
            // to the right joins to 68 x 40 and grows to 248 x 220 before it is cut to the canvas.
            const QRectF dirty = before.united(covered(moving))
                                     .adjusted(-pad, -pad, pad, pad)
                                     .intersected(QRectF(canvas.rect()));
            area += dirty.width() * dirty.height();
            if (repaint)
                paint(dirty);
        }
        send(QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
        // Mean size of the region per move; the lower limit of 1 avoids a division by zero.
        state.counters["dirty_px"] = benchmark::Counter(area / std::max<int64_t>(1, state.iterations()));
    }
};

void BM_DragOne(benchmark::State& state)
{
    Scene<SelectToolController> scene;
    // A shape near the middle of the page, selected; the press on its body.
    AnyAnnotation moving = scene.store->annotations()[1];
    // Takes the first shape that is not rotated and lies wholly in the middle area. If there is
    // none, the annotation at index 1 stays the choice.
    for (const AnyAnnotation& a : scene.store->annotations())
        if (a.is<ShapeAnnotation>() && a.rotation() == 0 && QRectF(200, 250, 200, 250).contains(a.bounds())) {
            moving = a;
            break;
        }
    scene.store->select(moving.id());
    const QPointF press = scene.canvas.canvasRect(moving, 0).center();
    scene.run(state, press, {moving.id()});
}
// Arg 1: the pointer move with its repaint; 0: the tool's step alone.
BENCHMARK(BM_DragOne)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Selects the first hundred annotations and presses on the first of them. The set goes to the
// store and the list, holding the same ids, to run; the repaint region is one rectangle around
// them all.
void BM_DragGroupOf100(benchmark::State& state)
{
    Scene<MultiSelectToolController> scene;
    QSet<QUuid> ids;
    std::vector<QUuid> list;
    for (const AnyAnnotation& a : scene.store->annotations()) {
        if (ids.size() >= 100)
            break;
        ids.insert(a.id());
        list.push_back(a.id());
    }
    scene.store->setMultiSelection(ids);
    const QPointF press = scene.canvas.canvasRect(*scene.store->annotationWithID(list.front()), 0).center();
    scene.run(state, press, list);
}
BENCHMARK(BM_DragGroupOf100)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to run before QApplication is constructed; a platform already chosen by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
