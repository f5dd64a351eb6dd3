// Sidecar save and load of 10,000 annotations of mixed kinds, and moving 1,000 selected
// annotations with undo and redo. Load time is compared with a bare parse of the same
// file by the same JSON library (the ratio is printed as a counter).
#include "model/AnnotationStorageService.h"
#include "model/AnnotationStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace davu;

namespace {

// Kinds repeat in a cycle of six by index, so 10,000 items give 1,667 each of ink, shape, free
// text and markup, and 1,666 each of poly shape and sticky note. Nothing is random: the same count
// gives the same kinds, pages and rectangles.
std::vector<AnyAnnotation> mixedAnnotations(size_t count)
{
    std::vector<AnyAnnotation> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Spreads the items over pages 0 to 39 and shifts their rectangles. Item 1234 lands on
        // page 34 at x = 10 + 234 = 244, y = 20 + 534 = 554.
        AnnotationBase b = AnnotationBase::fresh(qint64(i % 40), QRectF(10 + i % 500, 20 + i % 700, 80, 30));
        b.color = "#FF3B30";
        b.author = "Bench";
        switch (i % 6) {
        case 0: {
            InkAnnotation a;
            // Assigns just the base part, so the ink-specific fields keep their defaults until
            // they are set below. The other cases do the same.
            static_cast<AnnotationBase&>(a) = b;
            std::vector<QPointF> stroke;
            for (int p = 0; p < 24; ++p)
                stroke.emplace_back(100 + p * 1.25, 200 + (p % 5) * 0.75);
            a.strokes = {stroke};
            a.lineWidth = 2;
            out.emplace_back(a);
            break;
        }
        case 1: {
            ShapeAnnotation a;
            static_cast<AnnotationBase&>(a) = b;
            a.shapeType = ShapeType::arrow;
            a.startPoint = {100.5, 200};
            a.endPoint = {180, 260.25};
            a.lineWidth = 2;
            out.emplace_back(a);
            break;
        }
        case 2: {
            FreeTextAnnotation a;
            static_cast<AnnotationBase&>(a) = b;
            a.text = "A note about this paragraph, with some words in it.";
            a.backgroundColor = "#FFFFFF";
            out.emplace_back(a);
            break;
        }
        case 3: {
            TextMarkupAnnotation a;
            static_cast<AnnotationBase&>(a) = b;
            a.quads = {QRectF(72, 500, 300, 12), QRectF(72, 486, 250, 12)};
            out.emplace_back(a);
            break;
        }
        case 4: {
            PolyShapeAnnotation a;
            static_cast<AnnotationBase&>(a) = b;
            a.vertices = {{100, 100}, {200, 100}, {150, 180}, {120, 160}};
            out.emplace_back(a);
            break;
        }
        default: {
            StickyNoteAnnotation a;
            static_cast<AnnotationBase&>(a) = b;
            a.text = "Check this";
            a.iconType = NoteIconType::comment;
            out.emplace_back(a);
            break;
        }
        }
    }
    return out;
}

// Members are initialised in declaration order, so service must stay above key, whose initialiser
// calls it.
struct Fixture {
    QTemporaryDir home;
    AnnotationStorageService service;
    std::vector<AnyAnnotation> annotations = mixedAnnotations(10000);
    QString key = service.documentKeyForData("bench pdf");
    Fixture()
    {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DOCUMENTS_DIR", (home.path() + "/Documents").toUtf8());
        QStandardPaths::setTestModeEnabled(true);
    }
    // Reads the sidecar stored under key, so a save for that key has to come first.
    QByteArray fileBytes() const
    {
        QFile f(service.sidecarPath(key));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

// Built on the first call, which comes from a running benchmark and so after main has created the
// application object. The benchmarks share this one instance and its annotation list.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SidecarSave(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.service.saveSidecar(f.annotations, MeasureScale::defaultScale(), f.key, "Bench.pdf"));
}
BENCHMARK(BM_SidecarSave)->Unit(benchmark::kMillisecond);

void BM_SidecarLoadVersusBareParse(benchmark::State& state)
{
    Fixture& f = fixture();
    // Saved here, outside the timed loop, so this benchmark also works when a filter leaves out
    // BM_SidecarSave.
    f.service.saveSidecar(f.annotations, MeasureScale::defaultScale(), f.key, "Bench.pdf");
    double loadSeconds = 0, parseSeconds = 0;
    size_t loaded = 0;
    for (auto _ : state) {
        // t0 to t1 covers loading plus decoding every annotation; t1 to t2 covers reading the file
        // plus the plain parse. Both sides therefore start from the stored document.
        const auto t0 = std::chrono::steady_clock::now();
        const auto document = f.service.loadDocumentForKey(f.key);
        const auto list = AnnotationStorageService::decodeAll(document->annotations);
        const auto t1 = std::chrono::steady_clock::now();
        const QByteArray bytes = f.fileBytes();
        const Json bare = Json::parse(bytes.begin(), bytes.end());
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bare.size());
        loaded = list.size();
        loadSeconds += std::chrono::duration<double>(t1 - t0).count();
        parseSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["annotations"] = double(loaded);
    state.counters["load_ms"] = 1000 * loadSeconds / double(state.iterations());
    state.counters["bare_parse_ms"] = 1000 * parseSeconds / double(state.iterations());
    // A ratio of totals, so the iteration count cancels out: 0.6 s of loading against 0.4 s of
    // parsing gives 1.5.
    state.counters["load_over_parse"] = loadSeconds / parseSeconds;
}
BENCHMARK(BM_SidecarLoadVersusBareParse)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MoveThousandWithUndoRedo(benchmark::State& state)
{
    AnnotationStore store;
    store.replaceAllAnnotations(fixture().annotations);
    std::vector<QUuid> ids;
    std::vector<QPointF> offsets;
    for (size_t i = 0; i < 1000; ++i) {
        // Takes every tenth annotation, up to index 9990, so the store must hold at least 9,991.
        // In fixture order, multiples of ten leave remainders 0, 4 and 2 modulo 6, so the
        // selection is ink, poly shapes and free text.
        ids.push_back(store.annotations()[i * 10].id());
        // Offsets pair with ids by position, so both lists must grow together.
        offsets.emplace_back(3, -2);
    }
    store.setMultiSelection(QSet<QUuid>(ids.begin(), ids.end()));
    for (auto _ : state) {
        store.moveAnnotations(ids, offsets);
        store.undoManager().closeGroup();
        store.undoManager().undo();
        // Redo leaves the move applied, so positions drift by (3, -2) per iteration: after 100
        // iterations, by (300, -200).
        store.undoManager().redo();
    }
}
BENCHMARK(BM_MoveThousandWithUndoRedo)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
