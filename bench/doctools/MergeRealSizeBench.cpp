// Merging real-sized documents: 50 files of 40 pages (2,000 pages) of text in
// an embedded font with a scan-like JPEG on every tenth page, made by mutool
// in the benchmark, against `qpdf --empty --pages … --` on the same files.
// Both sides are whole processes: ours is this program run as
// `--merge FOLDER INPUTS…`, doing the Merge tool's job (the inputs opened,
// the pages assembled with their fields, outlines and labels, the output
// written, checked to hold its pages, and published into the folder).
// Interleaved pairs; the median of the per-pair time ratios, the output
// size against qpdf's and the peak memory of each. DAVU_BENCH_HUGE=1 adds
// 50 files of 200 pages (10,000 pages).
//
// Targets: time <= 1x qpdf, output <= 1.1x, peak memory <= 2x.
//
// `--write packed|compact|classic OUT INPUTS…` is one write alone, for
// timing the packing's cost from outside: the inputs opened (several: all
// their pages put together as a merge does), then written to OUT in object
// streams when a source kept them (packed) or whatever the sources did
// (compact), or each object on its own (classic).

#include "support/MeasuredProcess.h"
#include "support/RealSizeFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "doctools/PageOrganisation.h"
#include "doctools/ToolRun.h"
#include "platform/pdf/PdfDocument.h"

using namespace davu;

namespace {

constexpr int fileCount = 50;

// The inputs of one size, for profiling our side on its own.
QStringList makeInputs(const QString& dir, int pagesPerFile)
{
    QStringList pdfs;
    for (int f = 0; f < fileCount; ++f) {
        const QString pdf = dir + QStringLiteral("/part-%1.pdf").arg(f, 2, 10, QLatin1Char('0'));
        if (!bench::makeRealDocument(dir, pdf, pagesPerFile, 10))
            return {};
        pdfs << pdf;
    }
    return pdfs;
}

int mergeOnce(const QString& folder, const QStringList& inputs)
{
    QList<PdfDocument> docs;
    for (const QString& in : inputs) {
        auto opened = PdfDocument::openFile(in);
        if (!opened.ok())
            return 1;
        docs.append(opened.value());
    }
    ToolRun run(ToolRun::Options{folder, {}, {}});
    const ToolStatus merged = mergePDFs(run, docs, QStringLiteral("Merged"));
    if (!merged.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(merged.error().text));
        return 2;
    }
    const auto published = run.publish();
    return published.ok() && published.value().paths.size() == 1 ? 0 : 3;
}

int writeOnce(const QString& layout, const QString& out, const QStringList& inputs)
{
    QList<PdfDocument> docs;
    QList<PdfPagePick> order;
    for (const QString& in : inputs) {
        auto opened = PdfDocument::openFile(in);
        if (!opened.ok())
            return 1;
        for (int i = 0; i < opened.value().pageCount(); ++i)
            order.append(PdfPagePick{int(docs.size()), i});
        docs.append(opened.value());
    }
    PdfDocument written = docs.value(0);
    if (docs.size() > 1) {
        auto assembled = PdfDocument::assemble(docs, order);
        if (!assembled.ok())
            return 2;
        written = assembled.value();
    }
    PdfWriteOptions options;
    options.layout = layout == QLatin1String("classic")   ? PdfLayout::Classic
                     : layout == QLatin1String("compact") ? PdfLayout::Compact
                                                          : PdfLayout::LikeSource;
    // As a tool writes its output: its own document, not used after.
    options.lastUse = true;
    options.expectedPages = int(order.size());
    const auto done = written.writeToPrivateFile(out, options);
    if (!done.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(done.error().message));
        return 3;
    }
    return done.value().packed == (options.layout != PdfLayout::Classic) ? 0 : 4;
}

qint64 onlyFileSize(const QString& folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    return files.size() == 1 ? files.first().size() : -1;
}

// One size: `fileCount` files of `pagesPerFile` pages, `runs` pairs.
bool measure(const QTemporaryDir& dir, int pagesPerFile, int runs)
{
    const QString inputs = dir.filePath(QStringLiteral("in-%1").arg(pagesPerFile));
    QDir().mkpath(inputs);
    const QStringList pdfs = makeInputs(inputs, pagesPerFile);
    if (pdfs.isEmpty()) {
        std::printf("could not make the inputs (mutool and a TrueType font are needed)\n");
        return false;
    }
    qint64 inputBytes = 0;
    for (const QString& pdf : pdfs)
        inputBytes += QFileInfo(pdf).size();
    const QString self = QCoreApplication::applicationFilePath();
    const QString oursFolder = dir.filePath(QStringLiteral("ours"));
    const QString theirs = dir.filePath(QStringLiteral("qpdf.pdf"));
    QDir(oursFolder).removeRecursively();
    QDir().mkpath(oursFolder);
    // Each of our runs publishes into an emptied folder, so the name never
    // has to step past an earlier output.
    const auto oursArgs = QStringList{QStringLiteral("--merge"), oursFolder} + pdfs;
    const auto theirsArgs = QStringList{QStringLiteral("--empty"), QStringLiteral("--pages")} + pdfs
        + QStringList{QStringLiteral("--"), theirs};
    std::vector<double> a, b, r, pa, pb;
    qint64 oursSize = -1;
    for (int i = -1; i < runs; ++i) { // run -1 warms the caches
        QDir(oursFolder).removeRecursively();
        QDir().mkpath(oursFolder);
        const bench::Measured x = bench::runMeasured(self, oursArgs);
        oursSize = onlyFileSize(oursFolder);
        const bench::Measured y = bench::runMeasured(QStringLiteral("qpdf"), theirsArgs);
        if (!x.ok() || !y.ok() || oursSize < 0) {
            std::printf("%d pages: a run failed (ours %d, qpdf %d)\n", fileCount * pagesPerFile, x.ok(), y.ok());
            return false;
        }
        if (i < 0)
            continue;
        a.push_back(x.seconds);
        b.push_back(y.seconds);
        r.push_back(x.seconds / y.seconds);
        pa.push_back(x.peakMiB);
        pb.push_back(y.peakMiB);
    }
    const qint64 theirsSize = QFileInfo(theirs).size();
    const double oursPeak = bench::medianOf(pa), theirsPeak = bench::medianOf(pb);
    std::printf("merge %d files, %d pages, %.0f MB in (%d pairs)\n", fileCount, fileCount * pagesPerFile,
                double(inputBytes) / 1e6, runs);
    std::printf("  time   ours %.2f s, qpdf %.2f s, ratio %.2f (median of pair ratios; target <= 1)\n",
                bench::medianOf(a), bench::medianOf(b), bench::medianOf(r));
    std::printf("  size   ours %.1f MB, qpdf %.1f MB, ratio %.2f (target <= 1.1)\n", double(oursSize) / 1e6,
                double(theirsSize) / 1e6, double(oursSize) / double(std::max<qint64>(theirsSize, 1)));
    std::printf("  memory ours %.0f MiB, qpdf %.0f MiB, ratio %.2f (target <= 2)\n", oursPeak, theirsPeak,
                oursPeak / std::max(1.0, theirsPeak));
    std::fflush(stdout);
    for (const QString& pdf : pdfs)
        QFile::remove(pdf);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == QLatin1String("--merge"))
        return mergeOnce(args[2], args.mid(3));
    if (args.size() >= 5 && args[1] == QLatin1String("--write"))
        return writeOnce(args[2], args[3], args.mid(4));
    if (args.size() == 4 && args[1] == QLatin1String("--make"))
        return makeInputs(args[2], args[3].toInt()).isEmpty() ? 1 : 0;
    for (const char* tool : {"qpdf", "mutool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("%s is missing: nothing to compare with\n", tool);
            return 0;
        }
    }
    QTemporaryDir dir;
    if (!measure(dir, 40, 5))
        return 1;
    if (qEnvironmentVariableIntValue("DAVU_BENCH_HUGE") == 1 && !measure(dir, 200, 3))
        return 1;
    return 0;
}
