// Rendering every page of a 50-page text-and-image PDF at 150 dpi, against
// `mutool draw -r 150 FILE` (which renders without writing output). The
// ratio compares whole processes on both sides: ours is this program run as
// `--render-all FILE`, started afresh each time like mutool. Then real-sized
// pages: 25, 50 and 100 pages of text in an embedded font with a 150 dpi
// scan on every fifth page (made by mutool), the median of per-pair ratios
// and the growth with the page count.

#include "support/MeasuredProcess.h"
#include "support/RealSizeFixtures.h"
#include "support/WholeProcess.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/core/Allocator.h"
#include "support/PdfFixtureBuilder.h"

namespace {

QString g_path;

QByteArray makeDocument()
{
    davu::test::PdfFixtureBuilder builder;
    builder.setCompressContent(true);
    QRandomGenerator random(42);
    for (int i = 0; i < 50; ++i) {
        davu::test::FixturePage page;
        for (int line = 0; line < 45; ++line)
            page.lines.append(QStringLiteral("Page %1 line %2: the quick brown fox jumps over the lazy dog, 0123456789.")
                                  .arg(i + 1)
                                  .arg(line + 1));
        QImage image(320, 200, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x + i * 7) % 256, (y * 3) % 256, int(random.bounded(64)) + (x * y) % 192));
        page.image = image;
        page.imageRect = QRectF(150, 60, 320, 200);
        builder.addPage(page);
    }
    return builder.build();
}

QString g_self;

double renderAllOurs(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    davu::PdfResult<davu::PdfDocument> doc = davu::PdfDocument::openFile(path);
    if (!doc.ok())
        return -1;
    for (int i = 0; i < doc.value().pageCount(); ++i) {
        davu::PdfResult<QImage> image = doc.value().page(i).render(QRectF(), 150.0 / 72.0);
        if (!image.ok())
            return -1;
        benchmark::DoNotOptimize(image.value().constBits());
    }
    return timer.nsecsElapsed() / 1e9;
}

double renderAllMutool()
{
    return davu::bench::runWholeProcess(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-r"), QStringLiteral("150"), g_path}).seconds();
}

double renderAllOursProcess()
{
    return davu::bench::runWholeProcess(g_self, {QStringLiteral("--render-all"), g_path}).seconds();
}

// Warm, in this process: for following our own speed over time only.
void BM_RenderAllPages150Dpi(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(renderAllOurs(g_path));
}
BENCHMARK(BM_RenderAllPages150Dpi)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderAllPages150DpiProcess(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(renderAllOursProcess());
}
BENCHMARK(BM_RenderAllPages150DpiProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MutoolDraw150Dpi(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(renderAllMutool());
}
BENCHMARK(BM_MutoolDraw150Dpi)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--render-all") == 0) {
        // As the program's own start-up does; DAVU_BENCH_PLAIN_MALLOC=1 leaves
        // the allocator as it comes, to see what the setting buys.
        if (qEnvironmentVariableIntValue("DAVU_BENCH_PLAIN_MALLOC") != 1)
            davu::tuneAllocator();
        return renderAllOurs(QString::fromLocal8Bit(argv[2])) < 0 ? 1 : 0;
    }
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("fifty.pdf"));
    QFile file(g_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(makeDocument()) <= 0)
        return 1;
    file.close();
    const bool haveMutool = !QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    if (haveMutool) {
        // Interleaved runs, medians, whole processes on both sides: both
        // see the same machine load and start from nothing.
        std::vector<double> ours, theirs;
        for (int i = 0; i < 7; ++i) {
            ours.push_back(renderAllOursProcess());
            theirs.push_back(renderAllMutool());
        }
        using davu::bench::median;
        std::printf("render 50 pages at 150 dpi, whole processes (median of 7): ours %.3f s, mutool draw %.3f s, "
                    "ratio %.3f (target <= 1.15)\n",
                    median(ours), median(theirs), median(ours) / median(theirs));

        std::vector<double> grown;
        for (int pages : {25, 50, 100}) {
            const QString scanned = dir.filePath(QStringLiteral("scanned-%1.pdf").arg(pages));
            if (!davu::bench::makeRealDocument(dir.path(), scanned, pages, 5)) {
                std::printf("could not make the scanned document\n");
                break;
            }
            const davu::bench::Comparison c = davu::bench::compare(
                g_self, {QStringLiteral("--render-all"), scanned}, QStandardPaths::findExecutable(QStringLiteral("mutool")),
                {QStringLiteral("draw"), QStringLiteral("-r"), QStringLiteral("150"), scanned}, 5);
            const QByteArray what =
                QStringLiteral("render %1 pages with scans at 150 dpi vs mutool draw (target <= 1.1)").arg(pages).toUtf8();
            davu::bench::printComparison(what.constData(), c);
            grown.push_back(c.ours);
        }
        if (grown.size() == 3)
            std::printf("growth 25 -> 50 -> 100 pages: x%.2f, x%.2f (linear: x2, x2)\n", grown[1] / grown[0],
                        grown[2] / grown[1]);
    }
    benchmark::Shutdown();
    return 0;
}
