// Opening a real 2,000-page document (built from the documentation PDFs and
// pictures on this machine) into an editor until page 1 is shown: the whole
// editor (chrome, panels, page view) against `mutool draw` of page 1 at the
// same resolution. Both sides run as whole processes started afresh,
// interleaved, medians; the ratio compares the processes. A GUI process
// starting Qt is no match for a command-line renderer: the targets as a
// person sees them are bench_launch (against evince) and bench_first_page
// (the bare engine against mutool). The editor's time from its open call to
// page 1's pixels is shown beside, against the mutool process.
#include "support/FirstPageShown.h"
#include "support/WholeProcess.h"
#include <benchmark/benchmark.h>

#include "editor/EditorViewController.h"
#include "editor/EditorDocumentLoader.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageView.h"
#include "platform_ui/RealDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace davu;

namespace {

using namespace davu::bench;

constexpr int kPages = 2000;
const QSize kEditorSize(1200, 820);

QString g_self;

const QString& generatedPath()
{
    static QTemporaryDir dir;
    static const QString path = buildRealDocument(dir.path(), kPages);
    return path;
}

// Child: an editor as the window controller makes it; prints the milliseconds
// from the open call to page 1 painted, and the page scale.
int firstPageChild(const QString& path)
{
    EditorViewController editor;
    editor.resize(kEditorSize);
    editor.show();
    (void)QTest::qWaitForWindowExposed(&editor);
    QElapsedTimer timer;
    timer.start();
    auto doc = PdfDocument::openFile(path);
    if (!doc.ok())
        return 1;
    editor.loader().setPendingDocument(doc.value());
    editor.setPdfFileURL(path);
    editor.loader().loadPendingDocument();
    const double loaded = timer.nsecsElapsed() / 1e6;
    PageView& view = *editor.pageView();
    while (!firstPageShown(view))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    view.viewport()->repaint();
    std::printf("%.3f %.4f\n", timer.nsecsElapsed() / 1e6, view.scaleFactor());
    std::fprintf(stderr, "open and load %.1f ms, render and paint %.1f ms\n", loaded,
                 timer.nsecsElapsed() / 1e6 - loaded);
    std::fflush(stdout);
    std::_Exit(0);
}

void BM_OpenEditorToFirstPage(benchmark::State& state)
{
    const QString path = generatedPath();
    if (path.isEmpty()) {
        state.SkipWithError("no qpdf, PDFs or pictures on this machine to build the document from");
        return;
    }
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    std::vector<double> ours, inside, theirs;
    for (auto _ : state) {
        const ProcessRun editor = runWholeProcess(g_self, {QStringLiteral("--first-page"), path});
        const QList<QByteArray> fields = editor.out.trimmed().split(' ');
        if (editor.wallMs < 0 || fields.size() != 2) {
            state.SkipWithError("the editor process failed");
            return;
        }
        ours.push_back(editor.wallMs);
        inside.push_back(fields[0].toDouble());
        // mutool renders page 1 at the editor's scale and writes nothing.
        const double dpi = 72.0 * fields[1].toDouble();
        if (!mutool.isEmpty()) {
            const ProcessRun m = runWholeProcess(mutool, {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                              QString::number(dpi, 'f', 2), path, QStringLiteral("1")});
            if (m.wallMs >= 0)
                theirs.push_back(m.wallMs);
        }
    }
    const double a = median(ours), b = median(theirs), in = median(inside);
    state.counters["editor_process_ms"] = a;
    state.counters["open_to_pixels_ms"] = in;
    state.counters["mutool_process_ms"] = b;
    std::printf("editor, page 1 of a real %d-page document, medians: whole editor process %.1f ms / mutool draw "
                "process %.1f ms = %.2f; the editor's open call to pixels %.1f ms = %.2f\n",
                kPages, a, b, b > 0 ? a / b : 0.0, in, b > 0 ? in / b : 0.0);
}
BENCHMARK(BM_OpenEditorToFirstPage)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first-page") == 0)
        return firstPageChild(QString::fromLocal8Bit(argv[2]));
    g_self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
