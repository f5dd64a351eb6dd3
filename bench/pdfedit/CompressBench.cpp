// Whole-file compression of three image-heavy PDFs (grey scans, photo pages,
// mixed photos) made with img2pdf from generated JPEGs, against Ghostscript
// `-sDEVICE=pdfwrite -dPDFSETTINGS=/ebook` on the same files. Both sides are
// whole processes: ours is this program run as `--compress IN OUT`, with the
// preset of 150 pixels per inch, the resolution /ebook samples images to.

#include "support/WholeProcess.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "pdfedit/PDFCompressor.h"

namespace {

// Shared by the `--compress` child and the warm benchmark, so both measure the same settings.
constexpr int presetIndex = 2; // 150 ppi, quality 0.8

// Runs in the child process: reads the whole input, compresses it in memory, then writes it out.
// The exit code names the step that failed: 1 for opening the input, 2 for compressing, 3 for
// opening the output or a short write.
int compressOne(const QString& in, const QString& out)
{
    QFile src(in);
    if (!src.open(QIODevice::ReadOnly))
        return 1;
    const davu::CompressionPreset preset = davu::CompressionPreset::forIndex(presetIndex);
    const davu::CompressionResult result = davu::compressPDFData(src.readAll(), preset.targetDPI, preset.jpegQuality);
    if (!result.ok())
        return 2;
    const QByteArray& data = result.value().data;
    QFile dst(out);
    return dst.open(QIODevice::WriteOnly) && dst.write(data) == data.size() ? 0 : 3;
}

// A page of scanned text: grey paper with noise, lines of dark text.
QImage scanPage(int seed)
{
    // A4 at 300 dpi: 2480 / 300 = 8.27 inches by 3508 / 300 = 11.69 inches, which agrees with the
    // dpi makeSamples gives the scans.
    QImage image(2480, 3508, QImage::Format_Grayscale8);
    // A fixed seed gives the same noise on every run, so sizes can be compared between runs.
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        // bounded(16) gives 0 to 15, so the paper lies between 232 and 247 and never wraps in a
        // byte.
        for (int x = 0; x < image.width(); ++x)
            row[x] = uchar(232 + random.bounded(16));
    }
    QPainter p(&image);
    QFont font(QStringLiteral("Serif"));
    // Set in pixels so that the text height doesn't depend on the image's dpi: 42 pixels at 300
    // dpi are about 10 points.
    font.setPixelSize(42);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    // The last baseline is 260 + 59 * 52 = 3328, still above the bottom edge at 3508.
    for (int line = 0; line < 60; ++line)
        p.drawText(200, 260 + line * 52, QStringLiteral("%1 The scanned contract states terms, sums and dates; 0123456789.").arg(line));
    return image;
}

// A photo-like page: smooth colour fields with grain.
QImage photoPage(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Fractions of the width and height, so the colour fields stretch with the picture and
            // look alike at any size.
            const double fx = double(x) / w, fy = double(y) / h;
            // From -12 to 11, and the same value for all three channels: the grain changes
            // brightness, not hue.
            const int grain = int(random.bounded(24)) - 12;
            const int r = int(128 + 100 * std::sin(6.0 * fx + seed)) + grain;
            const int g = int(128 + 90 * std::cos(4.0 * fy + 2.0 * fx)) + grain;
            const int b = int(110 + 80 * std::sin(3.0 * (fx + fy) + seed)) + grain;
            // qRgb keeps only the low eight bits, so a value out of range would wrap to a wrong
            // colour. With these amplitudes red stays within 16 to 239; the clamp matters once
            // they are raised.
            row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

bool writeJpeg(QImage image, const QString& path, int dpi)
{
    // JPEG density in dots per metre: 300 / 0.0254 rounds to 11811. img2pdf sizes the page from
    // it, so it decides the resolution a picture has on the page, and with it how far a 150 ppi
    // target shrinks it.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    return writer.write(image);
}

// The name is also the stem of the input and output files, so it must be unique among the samples.
struct Sample {
    QString name;
    QString path;
};

// Both globals are filled in by main before any benchmark runs; the benchmark argument is an index
// into g_samples.
QString g_self;
std::vector<Sample> g_samples;

double runOurs(const Sample& s, const QString& out)
{
    return davu::bench::runWholeProcess(g_self, {QStringLiteral("--compress"), s.path, out}).seconds();
}

// -dNOPAUSE and -dBATCH keep Ghostscript from waiting after a page or at its prompt; without them
// the process might not end by itself.
double runGhostscript(const Sample& s, const QString& out)
{
    return davu::bench::runWholeProcess(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                               QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pdfwrite"),
                                               QStringLiteral("-dPDFSETTINGS=/ebook"), QStringLiteral("-sOutputFile=") + out,
                                               s.path}).seconds();
}

// Warm, in this process: for following our own speed over time only.
void BM_CompressWarm(benchmark::State& state)
{
    const Sample& s = g_samples[size_t(state.range(0))];
    // Read before the timed loop, so only the compression itself is measured.
    QFile f(s.path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    const davu::CompressionPreset preset = davu::CompressionPreset::forIndex(presetIndex);
    for (auto _ : state)
        benchmark::DoNotOptimize(davu::compressPDFData(bytes, preset.targetDPI, preset.jpegQuality));
    state.SetLabel(s.name.toStdString());
}

// Appends one sample per spec, in order, and stops at the first failure, so g_samples is complete
// only when this returns true.
bool makeSamples(const QTemporaryDir& dir)
{
    struct Spec {
        QString name;
        int pages;
        // Called for one page at a time, so only one uncompressed picture needs to be held at
        // once.
        std::function<QImage(int)> page;
        int dpi;
    };
    // At 300 dpi the 4000 x 3000 photos cover 13.3 x 10 inches and halve in each direction at 150
    // ppi; the mixed ones, at 200 dpi, cover 15 x 10 inches and shrink to three quarters. Seeds
    // from 10 up keep the mixed pictures different from the photos.
    const std::vector<Spec> specs{
        {QStringLiteral("scans"), 4, [](int i) { return scanPage(i); }, 300},
        {QStringLiteral("photos"), 3, [](int i) { return photoPage(4000, 3000, i); }, 300},
        {QStringLiteral("mixed"), 4, [](int i) { return photoPage(3000, 2000, 10 + i); }, 200},
    };
    for (const Spec& spec : specs) {
        QStringList args;
        for (int i = 0; i < spec.pages; ++i) {
            const QString jpeg = dir.filePath(QStringLiteral("%1-%2.jpg").arg(spec.name).arg(i));
            if (!writeJpeg(spec.page(i), jpeg, spec.dpi))
                return false;
            args << jpeg;
        }
        const QString pdf = dir.filePath(spec.name + QStringLiteral(".pdf"));
        args << QStringLiteral("-o") << pdf;
        // A negative time stands for a run that failed.
        if (davu::bench::runWholeProcess(QStringLiteral("img2pdf"), args).seconds() < 0)
            return false;
        g_samples.push_back({spec.name, pdf});
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Handled before all else and with a QCoreApplication only, so the timed child doesn't pay for
    // the GUI platform or for making samples.
    if (argc == 4 && std::strcmp(argv[1], "--compress") == 0) {
        QCoreApplication app(argc, argv);
        return compressOne(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    // Must be set before QGuiApplication is constructed, which picks its platform then; this lets
    // the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the generated scans
    g_self = QCoreApplication::applicationFilePath();
    for (const char* tool : {"img2pdf", "gs"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("%s not installed: comparison skipped\n", tool);
            return 0;
        }
    }
    QTemporaryDir dir;
    if (!makeSamples(dir)) {
        std::printf("could not make the sample files\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    // Registered here rather than by macro because the range depends on the samples just made:
    // three samples give the arguments 0 to 2.
    benchmark::RegisterBenchmark("BM_CompressWarm", BM_CompressWarm)
        ->DenseRange(0, int(g_samples.size()) - 1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();

    // Interleaved best-of-three, whole processes on both sides.
    double oursTotal = 0, gsTotal = 0;
    qint64 oursBytes = 0, gsBytes = 0;
    for (const Sample& s : g_samples) {
        const QString ours = dir.filePath(s.name + QStringLiteral("-ours.pdf"));
        const QString theirs = dir.filePath(s.name + QStringLiteral("-gs.pdf"));
        // Larger than any real run, so the first measurement always replaces it.
        double t1 = 1e9, t2 = 1e9;
        for (int i = 0; i < 3; ++i) {
            t1 = std::min(t1, runOurs(s, ours));
            t2 = std::min(t2, runGhostscript(s, theirs));
        }
        // Each run overwrites the same output file, so these are the sizes left by the last of the
        // three.
        const qint64 in = QFileInfo(s.path).size(), b1 = QFileInfo(ours).size(), b2 = QFileInfo(theirs).size();
        std::printf("%-7s in %9lld B | ours %8lld B %.3f s | gs /ebook %8lld B %.3f s | size ratio %.3f, time ratio %.3f\n",
                    qPrintable(s.name), in, b1, t1, b2, t2, double(b1) / double(b2), t1 / t2);
        // Summing first weights the overall ratio by run time: 1 s against 2 s and 3 s against 3 s
        // give 4 / 5 = 0.8, not the mean of the ratios, 0.75.
        oursTotal += t1;
        gsTotal += t2;
        oursBytes += b1;
        gsBytes += b2;
    }
    std::printf("all three: size ratio %.3f (target <= 1), time ratio %.3f (target < 1)\n",
                double(oursBytes) / double(gsBytes), oursTotal / gsTotal);
    benchmark::Shutdown();
    return 0;
}
