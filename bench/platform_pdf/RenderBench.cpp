// Rendering every page of a 50-page text-and-image PDF at 150 dpi, against
// `mutool draw -r 150 FILE` (which renders without writing output) timed
// in the same run. Prints the ratio ours / mutool.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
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

double renderAllOurs()
{
    QElapsedTimer timer;
    timer.start();
    davu::PdfResult<davu::PdfDocument> doc = davu::PdfDocument::openFile(g_path);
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
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-r"), QStringLiteral("150"), g_path});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

void BM_RenderAllPages150Dpi(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(renderAllOurs());
}
BENCHMARK(BM_RenderAllPages150Dpi)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MutoolDraw150Dpi(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(renderAllMutool());
}
BENCHMARK(BM_MutoolDraw150Dpi)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
        // Interleaved best-of-five: both see the same machine load.
        double ours = 1e9, theirs = 1e9;
        for (int i = 0; i < 5; ++i) {
            ours = std::min(ours, renderAllOurs());
            theirs = std::min(theirs, renderAllMutool());
        }
        std::printf("render 50 pages at 150 dpi: ours %.3f s, mutool draw %.3f s, ratio %.3f (target <= 1.15)\n", ours,
                    theirs, ours / theirs);
    }
    benchmark::Shutdown();
    return 0;
}
