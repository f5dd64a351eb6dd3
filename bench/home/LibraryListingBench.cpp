// A library folder of 5,000 PDFs: how long the UI thread is held at a time
// while the page lists and sorts the folder, scrolls through it and the
// thumbnails stream in, and how much memory that takes (target: no block
// over 16 ms, memory bounded).
#include <benchmark/benchmark.h>

#include "home/FileBrowserViewController.h"
#include "home/library/ThumbnailProvider.h"
#include "platform/core/Settings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace davu;

namespace {

constexpr int kFiles = 5000;

QByteArray smallPdf()
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("A page of the library"));
    }
    return bytes;
}

const QString& libraryFolder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QByteArray bytes = smallPdf();
        for (int i = 0; i < kFiles; ++i) {
            QFile file(dir.filePath(QStringLiteral("Document %1.pdf").arg(i)));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        return dir.path();
    }();
    return path;
}

// The longest single stretch the UI thread spent in one call.
class BlockMeter {
public:
    template <typename Fn>
    void run(Fn fn)
    {
        QElapsedTimer timer;
        timer.start();
        fn();
        m_longest = std::max(m_longest, timer.nsecsElapsed() / 1e6);
    }
    double longestMs() const { return m_longest; }

private:
    double m_longest = 0;
};

// Lets queued work run, one event-loop pass at a time, for a while.
void pump(BlockMeter& meter, int milliseconds)
{
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < milliseconds) {
        meter.run([] { QApplication::processEvents(QEventLoop::AllEvents); });
        QThread::usleep(500); // idle time is not blocking time
    }
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Listing and sorting by name (0) and by date (1), until shown; the UI
// thread's longest single stretch is the figure that matters.
void BM_ListAndSortFolder(benchmark::State& state)
{
    const QString folder = libraryFolder();
    Settings::shared().setInteger(QStringLiteral("LibrarySortKey"), state.range(0));
    FileBrowserViewController page;
    page.resize(1000, 700);
    page.show();
    QApplication::processEvents();
    BlockMeter meter, pushMeter; // any UI-thread stretch; the call that starts the listing
    for (auto _ : state) {
        QSignalSpy applied(&page, &FileBrowserViewController::listingApplied);
        pushMeter.run([&] { page.pushFolder(folder); });
        while (applied.isEmpty()) {
            meter.run([] { QApplication::processEvents(QEventLoop::AllEvents); });
            QThread::usleep(500);
        }
        page.goBack();
        pump(meter, 20);
    }
    state.counters["longest_block_ms"] = meter.longestMs();
    state.counters["push_ms"] = pushMeter.longestMs();
}
BENCHMARK(BM_ListAndSortFolder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScrollWhileThumbnailsStream(benchmark::State& state)
{
    const QString folder = libraryFolder();
    for (auto _ : state) {
        ThumbnailProvider::shared().clearForTesting();
        FileBrowserViewController page;
        page.resize(1000, 700);
        page.show();
        QSignalSpy applied(&page, &FileBrowserViewController::listingApplied);
        page.pushFolder(folder);
        (void)applied.wait(10000);
        BlockMeter meter;
        QScrollBar* bar = page.collectionView()->verticalScrollBar();
        for (int value = 0; value <= bar->maximum(); value += 700) {
            meter.run([&] { bar->setValue(value); });
            pump(meter, 10);
        }
        state.counters["longest_block_ms"] = meter.longestMs();
        state.counters["live_items"] = page.collectionView()->liveItemCount();
        state.counters["thumbnails_requested"] = ThumbnailProvider::shared().requestCount();
    }
    state.counters["peak_rss_mb"] = peakKilobytes() / 1024.0;
}
BENCHMARK(BM_ScrollWhileThumbnailsStream)->Iterations(1)->Unit(benchmark::kMillisecond);

// One full repaint of a screen of document cards: the largest single piece
// of UI-thread work once the listing arrives.
void BM_PaintFolderPage(benchmark::State& state)
{
    const QString folder = libraryFolder();
    FileBrowserViewController page;
    page.listingMode = FileBrowserViewController::ListingMode::synchronous;
    page.resize(1000, 700);
    page.show();
    page.pushFolder(folder);
    QApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(page.grab());
}
BENCHMARK(BM_PaintFolderPage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", settingsHome.path().toUtf8());
    Settings::resetForTesting();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
