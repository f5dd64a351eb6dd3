// Page view with a large document: time to first page against `mutool draw`
// of that page alone, and resident memory after scrolling end to end.
#include <benchmark/benchmark.h>

#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageView.h"
#include "support/PdfFixtureBuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace davu;

namespace {

constexpr int kPages = 2000;
const QSize kViewSize(1000, 800);

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& fixturePath()
{
    static const QString path = [] {
        test::PdfFixtureBuilder builder;
        for (int i = 0; i < kPages; ++i) {
            test::FixturePage page;
            for (int line = 0; line < 40; ++line)
                page.lines << QStringLiteral("Page %1, line %2: the quick brown fox jumps over the lazy dog.")
                                  .arg(i + 1)
                                  .arg(line + 1);
            builder.addPage(page);
        }
        builder.setCompressContent(true);
        const QString p = workDir().filePath(QStringLiteral("large.pdf"));
        builder.writeTo(p);
        return p;
    }();
    return path;
}

long residentKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool firstPageShown(PageView& view)
{
    for (const PageTile* t : view.renderCache().tiles(0))
        if (t->scale == view.scaleFactor() * view.viewport()->devicePixelRatioF())
            return true;
    return false;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Open the file, lay out every page, render page 1 at the fit-width scale and
// paint it; against mutool rendering page 1 at the same resolution.
void BM_OpenAndShowFirstPage(benchmark::State& state)
{
    const QString path = fixturePath();
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    std::vector<double> ours, theirs;
    double scale = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<PageView>();
        view->resize(kViewSize);
        view->setAutoScales(true);
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        auto doc = PdfDocument::openFile(path);
        if (!doc.ok()) {
            state.SkipWithError("open failed");
            return;
        }
        view->setDocument(doc.value());
        while (!firstPageShown(*view))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        view->viewport()->repaint();
        ours.push_back(timer.nsecsElapsed() / 1e6);
        scale = view->scaleFactor();

        state.PauseTiming();
        if (!mutool.isEmpty()) {
            QProcess p;
            timer.restart();
            p.start(mutool, {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                             QString::number(72 * scale), QStringLiteral("-o"),
                             workDir().filePath(QStringLiteral("page1.png")), path, QStringLiteral("1")});
            p.waitForFinished(60000);
            theirs.push_back(timer.nsecsElapsed() / 1e6);
        }
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const double a = median(ours), b = median(theirs);
    state.counters["view_ms"] = a;
    state.counters["mutool_ms"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
    std::printf("open+show page 1 of %d pages: view %.1f ms, mutool draw %.1f ms, ratio %.2f (target <= 1.5)\n",
                kPages, a, b, b > 0 ? a / b : 0.0);
}
BENCHMARK(BM_OpenAndShowFirstPage)->Iterations(9)->Unit(benchmark::kMillisecond);

// Scroll one screen at a time from the first page to the last, letting every
// screen render, then report the peak resident set.
void BM_ScrollEndToEnd(benchmark::State& state)
{
    const QString path = fixturePath();
    for (auto _ : state) {
        auto doc = PdfDocument::openFile(path);
        if (!doc.ok()) {
            state.SkipWithError("open failed");
            return;
        }
        PageView view;
        view.resize(kViewSize);
        view.setAutoScales(true);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
        view.setDocument(doc.value());
        QScrollBar* bar = view.verticalScrollBar();
        int steps = 0;
        while (true) {
            (void)QTest::qWaitFor([&] { return view.renderingIdle(); }, 10000);
            view.viewport()->repaint();
            if (bar->value() >= bar->maximum())
                break;
            bar->setValue(bar->value() + bar->pageStep());
            ++steps;
        }
        state.counters["screens"] = steps;
        state.counters["cache_MB"] = view.renderCache().bytes() / 1048576.0;
    }
    const long peak = residentKb("VmHWM:");
    state.counters["peak_rss_MB"] = peak / 1024.0;
    std::printf("scrolled %d pages end to end: peak RSS %.1f MB (target < 400 MB)\n", kPages, peak / 1024.0);
}
BENCHMARK(BM_ScrollEndToEnd)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
