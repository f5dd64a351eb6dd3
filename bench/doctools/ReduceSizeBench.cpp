// The editor's Reduce File Size on a large scan (pages of the R reference
// manual rendered by Ghostscript as grey JPEGs at 300 pixels per inch,
// quality 92, put into a PDF by img2pdf, until about 100 MB), against
// Ghostscript `-dPDFSETTINGS=/ebook` on the same file. Both sides are whole
// processes: ours is this program run as `--reduce IN FOLDER`, doing the
// editor's job (the compressor's attempts, the 0.99 size rule, the copy
// published into the folder) with the Sharpest preset, whose 150 pixels per
// inch is the resolution /ebook samples images to. Interleaved pairs on the
// same two cores, the median of the per-pair ratios; the sizes are a record.

#include "support/MeasuredProcess.h"
#include "support/RealFiles.h"
#include "support/WholeProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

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

bool makeScan(const QTemporaryDir& dir, const QString& pdf)
{
    const QString manual = bench::rReferenceManual();
    QStringList pages;
    qint64 total = 0;
    // Forty pages at a time until the scan is large enough.
    for (int first = 1; total < targetBytes && first < 1200; first += 40) {
        const QString batch = dir.filePath(QStringLiteral("batch-%1").arg(first));
        QDir().mkpath(batch);
        const QStringList made = bench::scannedPages(batch, manual, first, 40, 300, 92);
        if (made.isEmpty())
            return false;
        for (const QString& jpeg : made)
            total += QFileInfo(jpeg).size();
        pages << made;
    }
    return bench::packScans(pages, pdf);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--reduce") == 0)
        return reduceOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (!bench::hasProgram("img2pdf") || !bench::hasProgram("gs") || bench::rReferenceManual().isEmpty()) {
        std::printf("img2pdf, Ghostscript or the R manuals (r-doc-pdf) are missing: comparison skipped\n");
        return 0;
    }
    bench::pinToTwoCores();
    QTemporaryDir dir;
    const QString scan = dir.filePath(QStringLiteral("scan.pdf"));
    if (!makeScan(dir, scan)) {
        std::printf("could not make the scan\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString theirs = dir.filePath(QStringLiteral("gs.pdf"));
    // Each run publishes its copy beside the last under a new name; the first is read.
    const QString folder = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    const bench::Comparison c = bench::compare(
        self, {QStringLiteral("--reduce"), scan, folder}, QStringLiteral("gs"),
        {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"), QStringLiteral("-dSAFER"),
         QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-dPDFSETTINGS=/ebook"), QStringLiteral("-sOutputFile=") + theirs, scan},
        3);
    const qint64 oursSize = QFileInfo(folder + QStringLiteral("/Scan \u2013 compressed.pdf")).size();
    std::printf("reduce file size of a %.1f MB scan\n", QFileInfo(scan).size() / 1e6);
    bench::printComparison("  ours vs gs /ebook (target: ratio at most 1)", c);
    std::printf("  sizes: ours %.1f MB, gs %.1f MB (%.2fx; a record)\n", oursSize / 1e6, QFileInfo(theirs).size() / 1e6,
                double(oursSize) / std::max<qint64>(1, QFileInfo(theirs).size()));
    return c.ok ? 0 : 1;
}
