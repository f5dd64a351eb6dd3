// The editor's Reduce File Size on a scan of about 100 MB (A4 pages at 300
// pixels per inch, grey paper with grain and lines of text, JPEG, put into a
// PDF by img2pdf), against Ghostscript `-dPDFSETTINGS=/ebook` on the same
// file. Both sides are whole processes: ours is this program run as
// `--reduce IN FOLDER`, doing the editor's job (the compressor's attempts,
// the 0.99 size rule, the copy published into the folder) with the Sharpest
// preset, whose 150 pixels per inch is the resolution /ebook samples images
// to. Medians of interleaved runs.

#include "support/WholeProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "doctools/CompressionEngines.h"
#include "doctools/ToolRun.h"
#include "platform/pdf/PdfDocument.h"

using namespace davu;

namespace {

constexpr int sharpestPreset = 2;
constexpr qint64 targetBytes = 100'000'000;

int reduceOnce(const QString& in, const QString& folder)
{
    PdfResult<PdfDocument> opened = PdfDocument::openFile(in);
    if (!opened.ok())
        return 1;
    ToolRun run(ToolRun::Options{folder, {}, nullptr});
    if (!compressPDFFile(run, opened.value(), in, QStringLiteral("Scan"), sharpestPreset).ok())
        return 2;
    const auto published = run.publish();
    return published.ok() && published.value().paths.size() == 1 ? 0 : 3;
}

// A scanned page: grey paper with grain, dark lines of text.
QImage scanPage(int seed)
{
    QImage image(2480, 3508, QImage::Format_Grayscale8);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = uchar(222 + random.bounded(34));
    }
    QPainter p(&image);
    QFont font(QStringLiteral("Serif"));
    font.setPixelSize(42);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    for (int line = 0; line < 60; ++line)
        p.drawText(200, 260 + line * 52,
                   QStringLiteral("%1.%2 The scanned contract states terms, sums and dates; 0123456789.").arg(seed).arg(line));
    return image;
}

bool makeScan(const QTemporaryDir& dir, const QString& pdf)
{
    QStringList args;
    qint64 total = 0;
    for (int i = 0; total < targetBytes && i < 200; ++i) {
        const QString jpeg = dir.filePath(QStringLiteral("page-%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        QImage page = scanPage(i);
        page.setDotsPerMeterX(int(std::lround(300 / 0.0254)));
        page.setDotsPerMeterY(int(std::lround(300 / 0.0254)));
        QImageWriter writer(jpeg, "jpeg");
        writer.setQuality(92);
        if (!writer.write(page))
            return false;
        total += QFileInfo(jpeg).size();
        args << jpeg;
    }
    args << QStringLiteral("-o") << pdf;
    return bench::runWholeProcess(QStringLiteral("img2pdf"), args).ok();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the generated scan
    if (argc == 4 && std::strcmp(argv[1], "--reduce") == 0)
        return reduceOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    for (const char* tool : {"img2pdf", "gs"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("%s not installed: comparison skipped\n", tool);
            return 0;
        }
    }
    QTemporaryDir dir;
    const QString scan = dir.filePath(QStringLiteral("scan.pdf"));
    if (!makeScan(dir, scan)) {
        std::printf("could not make the scan\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString theirs = dir.filePath(QStringLiteral("gs.pdf"));
    constexpr int runs = 3;
    std::vector<double> oursTimes, theirsTimes;
    qint64 oursSize = 0;
    for (int i = 0; i < runs; ++i) {
        const QString folder = dir.filePath(QStringLiteral("out-%1").arg(i));
        QDir().mkpath(folder);
        const auto a = bench::runWholeProcess(self, {QStringLiteral("--reduce"), scan, folder});
        const auto b = bench::runWholeProcess(
            QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                   QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pdfwrite"),
                                   QStringLiteral("-dPDFSETTINGS=/ebook"), QStringLiteral("-sOutputFile=") + theirs, scan});
        if (!a.ok() || !b.ok()) {
            std::printf("a run failed (ours %d, gs %d)\n", a.ok(), b.ok());
            return 1;
        }
        oursTimes.push_back(a.seconds());
        theirsTimes.push_back(b.seconds());
        oursSize = QFileInfo(folder + QStringLiteral("/Scan \u2013 compressed.pdf")).size();
    }
    const double o = bench::median(oursTimes), t = bench::median(theirsTimes);
    std::printf("reduce file size of a %.1f MB scan\n", QFileInfo(scan).size() / 1e6);
    std::printf("  ours %.2f s  -> %.1f MB\n", o, oursSize / 1e6);
    std::printf("  gs   %.2f s  -> %.1f MB\n", t, QFileInfo(theirs).size() / 1e6);
    std::printf("  ratio ours/gs %.2f (target at most 1)\n", o / t);
    return 0;
}
