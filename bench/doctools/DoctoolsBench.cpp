// The document-tool engines against the programs a user would reach for, on
// real files made by other programs (bench/support/RealFiles.h): both sides
// whole processes (ours is this program run with an engine flag, as the
// one-shot tools run; merge and split run in bench_page_tools, which links
// only them), interleaved pairs on the same two cores, the median of the
// per-pair time ratios, and the median peak memory of either side.
//
//   start-up alone (empty run) of        qpdf --version (and the shared
//   both programs                        objects either loads at start)
//   merge 50 PDFs (R manuals, man pages)  qpdf --empty --pages … --
//   merge 4 R manuals, 40 PDFs            mutool merge
//   split R-exts (236 pages)              qpdf --split-pages
//   split the reference manual            qpdf --split-pages
//   split 200, 2,000 and 10,000 pages     qpdf --split-pages
//   page images at 150 dpi, 100 pages     mutool draw -r 150
//   page images of a 50-page scan         mutool draw -r 150
//   text of the R reference manual        pdftotext
//   text of a 300-page groff document     pdftotext
//   50 scanned pages (JPEG) to PDF        img2pdf
//   watermark on the reference manual     qpdf --overlay
//
// The R manuals are pdfTeX's (r-doc-pdf), the manual pages are typeset by
// groff and Ghostscript, the scans are Ghostscript's renders packed by
// img2pdf, the watermark page qpdf lays over is Ghostscript's. The 300-page
// text document is the largest manual pages one after another, their first
// 300 pages joined by qpdf. The 200-, 2,000- and 10,000-page files are the
// reference manual's pages joined by qpdf (its pages one after another,
// again and again, without its catalog): a split's cost per part must not
// grow with the pages of the whole.

#include "support/EngineHost.h"
#include "support/MeasuredProcess.h"
#include "support/RealFiles.h"
#include "support/WholeProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "ToolProcess.h"

#include "doctools/ImageConversions.h"
#include "doctools/OverlayEngine.h"
#include "doctools/TextConversions.h"

namespace {

using davu::bench::runWholeProcess;

constexpr int fileCount = 50;
constexpr int imagePages = 100;
constexpr int scanPages = 50;
constexpr int textPages = 300;
constexpr int rounds = 5;

// ---- our side: one engine per process -------------------------------------

using davu::bench::finishTool;
using davu::bench::openForTool;

int runEngine(const QStringList& args)
{
    // args: engine, output folder, inputs…
    const QString engine = args.value(0);
    davu::ToolRun run(davu::ToolRun::Options{args.value(1), {}, {}});
    const QStringList inputs = args.mid(2);
    if (engine == QLatin1String("--empty-run"))
        return 0;
    if (engine == QLatin1String("--images")) { // OUT IN [first pages]
        davu::PdfDocument doc = openForTool(inputs.value(0));
        const int count = inputs.size() > 1 ? std::min(inputs.value(1).toInt(), doc.pageCount()) : doc.pageCount();
        QList<int> all;
        for (int i = 0; i < count; ++i)
            all.append(i);
        return finishTool(run, davu::exportPageImages(run, doc, QStringLiteral("Pages"), all, davu::PageImageFormat::png, 0.8, 150.0 / 72));
    }
    if (engine == QLatin1String("--text"))
        return finishTool(run, davu::writeTextExtract(run, openForTool(inputs.value(0)), QStringLiteral("Book")));
    if (engine == QLatin1String("--img2pdf"))
        return finishTool(run, davu::buildPDFFromImages(run, inputs, QStringLiteral("Images"), davu::ImagePageSize::fitImage));
    if (engine == QLatin1String("--watermark")) {
        davu::WatermarkStyle style;
        style.text = QStringLiteral("CONFIDENTIAL");
        davu::OverlayTarget target{inputs.value(0), QStringLiteral("Watermarked"), false, davu::watermarkArtifactProperties()};
        auto done = davu::addWatermark(run, openForTool(inputs.value(0)), target, style);
        return done.ok() ? (run.publish().ok() ? 0 : 3) : 2;
    }
    return 9;
}

// The shared objects a program loads at start, as ldd lists them (the
// loader and the kernel's virtual object included); -1 when ldd fails.
int sharedObjects(const QString& program)
{
    const QString path =
        QStandardPaths::findExecutable(program).isEmpty() ? program : QStandardPaths::findExecutable(program);
    const davu::bench::ProcessRun listed = davu::bench::runWholeProcess(QStringLiteral("ldd"), {path});
    return listed.ok() ? int(listed.out.trimmed().count('\n') + 1) : -1;
}

// ---- inputs -----------------------------------------------------------------

struct Inputs {
    QStringList pdfs;  // 50 files: the R books and typeset manual pages
    QString book;      // the R reference manual
    QString splitBook; // R-exts
    QString pages200, pages2000, pages10000; // the reference manual's pages joined by qpdf
    QString scan;      // 50 scanned pages packed by img2pdf
    QStringList jpegs; // those pages
    QString overlay;   // one watermark page for qpdf --overlay
    QString textBook;  // 300 pages of manual pages typeset by groff
};

int pageCount(const QString& pdf)
{
    const auto run = runWholeProcess(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf});
    return run.ok() ? run.out.trimmed().toInt() : 0;
}

// `count` pages of the reference manual in a row, from its first page on
// and from the first again after its last, joined by qpdf into `out`.
bool joinManualPages(const QString& book, int bookPages, int count, const QString& out)
{
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    for (int left = count; left > 0; left -= bookPages)
        args << book << QStringLiteral("1-%1").arg(std::min(left, bookPages));
    args << QStringLiteral("--") << out;
    return bookPages > 0 && runWholeProcess(QStringLiteral("qpdf"), args).ok();
}

// The first `count` pages of the typeset manual pages, in their order,
// joined by qpdf into `out`.
bool joinTypesetPages(const QStringList& pdfs, int count, const QString& out)
{
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    int left = count;
    for (const QString& pdf : pdfs) {
        if (left <= 0)
            break;
        const int taken = std::min(left, pageCount(pdf));
        if (taken > 0)
            args << pdf << QStringLiteral("1-%1").arg(taken);
        left -= taken;
    }
    args << QStringLiteral("--") << out;
    return left <= 0 && runWholeProcess(QStringLiteral("qpdf"), args).ok();
}

bool makeInputs(const QTemporaryDir& dir, Inputs& in)
{
    in.book = davu::bench::rReferenceManual();
    const QStringList books = davu::bench::rBooks();
    if (in.book.isEmpty() || books.isEmpty()) {
        std::printf("the R manuals are not installed (Debian's r-doc-pdf; tools/run-bench.sh installs it)\n");
        return false;
    }
    QDir().mkpath(dir.filePath(QStringLiteral("man")));
    in.splitBook = books.filter(QStringLiteral("R-exts")).value(0, books.first());
    const QStringList manPages =
        davu::bench::typesetManualPages(dir.filePath(QStringLiteral("man")), fileCount - int(books.size()));
    in.pdfs = books + manPages;
    in.textBook = dir.filePath(QStringLiteral("text-300.pdf"));
    if (in.pdfs.size() < fileCount || !joinTypesetPages(manPages, textPages, in.textBook))
        return false;
    QDir().mkpath(dir.filePath(QStringLiteral("scans")));
    in.jpegs = davu::bench::scannedPages(dir.filePath(QStringLiteral("scans")), books.value(books.size() > 4 ? 4 : 0), 1, scanPages);
    in.scan = dir.filePath(QStringLiteral("scan.pdf"));
    if (in.jpegs.size() < scanPages || !davu::bench::packScans(in.jpegs, in.scan))
        return false;
    // The watermark page qpdf lays over every page: the same text, made by Ghostscript.
    const QString ps = dir.filePath(QStringLiteral("wm.ps"));
    QFile file(ps);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Helvetica-Bold findfont 48 scalefont setfont\n"
               "0.5 setgray 306 396 translate 45 rotate -170 0 moveto (CONFIDENTIAL) show showpage\n");
    file.close();
    in.overlay = dir.filePath(QStringLiteral("wm.pdf"));
    if (!runWholeProcess(QStringLiteral("ps2pdf"), {ps, in.overlay}).ok())
        return false;
    const int bookPages = pageCount(in.book);
    in.pages200 = dir.filePath(QStringLiteral("pages-200.pdf"));
    in.pages2000 = dir.filePath(QStringLiteral("pages-2000.pdf"));
    in.pages10000 = dir.filePath(QStringLiteral("pages-10000.pdf"));
    return joinManualPages(in.book, bookPages, 200, in.pages200)
           && joinManualPages(in.book, bookPages, 2000, in.pages2000)
           && joinManualPages(in.book, bookPages, 10000, in.pages10000);
}

// Which of our programs runs a row.
enum class Runner {
    everyEngine, // this program, every engine linked
    pageTools,   // bench_page_tools: merge and split only
};

struct Row {
    const char* name;
    double target;
    Runner runner;
    QStringList ours; // engine arguments; the output folder goes second
    QString theirs;
    QStringList theirsArgs;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strncmp(argv[1], "--", 2) == 0) {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        // Only the watermark lays out text; the other engines start as a
        // command-line tool does.
        const auto needs = std::strcmp(argv[1], "--watermark") == 0 ? davu::bench::EngineNeeds::fonts
                                                                     : davu::bench::EngineNeeds::files;
        return davu::bench::runEngineProcess(argc, argv, needs, [&args] { return runEngine(args); });
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString pageTools = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_page_tools");
    for (const char* tool : {"gs", "ps2pdf", "groff", "qpdf", "mutool", "pdftotext", "img2pdf"}) {
        if (!davu::bench::hasProgram(tool)) {
            std::printf("%s not installed: comparison skipped\n", tool);
            return 0;
        }
    }
    davu::bench::pinToTwoCores();
    QTemporaryDir dir;
    Inputs in;
    std::printf("making inputs…\n");
    std::fflush(stdout);
    if (!makeInputs(dir, in)) {
        std::printf("could not make the inputs\n");
        return 1;
    }
    int mergedPages = 0;
    for (const QString& pdf : in.pdfs)
        mergedPages += pageCount(pdf);
    const int bookPages = pageCount(in.book);
    std::printf("merge inputs: %lld files, %d pages; reference manual: %d pages\n", static_cast<long long>(in.pdfs.size()),
                mergedPages, bookPages);
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString n = QString::number(imagePages);

    const std::vector<Row> rows{
        {"start-up alone, merge and split", 2.0, Runner::pageTools, {"--empty-run", out}, QStringLiteral("qpdf"),
         {"--version"}},
        {"start-up alone, every engine", 2.0, Runner::everyEngine, {"--empty-run", out}, QStringLiteral("qpdf"),
         {"--version"}},
        {"merge 50 PDFs", 1.0, Runner::pageTools, QStringList{"--merge", out} + in.pdfs, QStringLiteral("qpdf"),
         QStringList{"--empty", "--pages"} + in.pdfs + QStringList{"--", out + "/merged.pdf"}},
        // MuPDF's merge copies pages without the documents' outlines or
        // destinations, so it sets a low bar.
        {"merge 4 R manuals vs mutool", 1.2, Runner::pageTools, QStringList{"--merge", out} + in.pdfs.mid(0, 4), QStringLiteral("mutool"),
         QStringList{"merge", "-o", out + "/merged.pdf"} + in.pdfs.mid(0, 4)},
        {"merge 40 PDFs vs mutool", 1.2, Runner::pageTools, QStringList{"--merge", out} + in.pdfs.mid(0, 40), QStringLiteral("mutool"),
         QStringList{"merge", "-o", out + "/merged.pdf"} + in.pdfs.mid(0, 40)},
        // Each single-page output keeps the outline items and named
        // destinations that lead to its page (qpdf keeps neither).
        {"split R-exts (236 pages)", 1.0, Runner::pageTools, {"--split", out, in.splitBook}, QStringLiteral("qpdf"),
         {"--split-pages", in.splitBook, out + "/page-%d.pdf"}},
        {"split the reference manual", 1.0, Runner::pageTools, {"--split", out, in.book}, QStringLiteral("qpdf"),
         {"--split-pages", in.book, out + "/page-%d.pdf"}},
        {"split 200 pages", 1.0, Runner::pageTools, {"--split", out, in.pages200}, QStringLiteral("qpdf"),
         {"--split-pages", in.pages200, out + "/page-%d.pdf"}},
        {"split 2,000 pages", 1.0, Runner::pageTools, {"--split", out, in.pages2000}, QStringLiteral("qpdf"),
         {"--split-pages", in.pages2000, out + "/page-%d.pdf"}},
        {"split 10,000 pages", 1.0, Runner::pageTools, {"--split", out, in.pages10000}, QStringLiteral("qpdf"),
         {"--split-pages", in.pages10000, out + "/page-%d.pdf"}},
        {"page images 150 dpi, 100 pages", 1.1, Runner::everyEngine, {"--images", out, in.book, n}, QStringLiteral("mutool"),
         {"draw", "-q", "-r", "150", "-o", out + "/page%03d.png", in.book, "1-" + n}},
        {"page images 150 dpi, 50-page scan", 1.1, Runner::everyEngine, {"--images", out, in.scan}, QStringLiteral("mutool"),
         {"draw", "-q", "-r", "150", "-o", out + "/page%03d.png", in.scan}},
        {"text of the reference manual", 1.1, Runner::everyEngine, {"--text", out, in.book}, QStringLiteral("pdftotext"),
         {in.book, out + "/book.txt"}},
        {"text of a 300-page groff document", 1.0, Runner::everyEngine, {"--text", out, in.textBook}, QStringLiteral("pdftotext"),
         {in.textBook, out + "/text.txt"}},
        {"50 scanned JPEGs to PDF", 1.5, Runner::everyEngine, QStringList{"--img2pdf", out} + in.jpegs, QStringLiteral("img2pdf"),
         in.jpegs + QStringList{"-o", out + "/images.pdf"}},
        {"watermark the reference manual", 1.5, Runner::everyEngine, {"--watermark", out, in.book}, QStringLiteral("qpdf"),
         {in.book, "--overlay", in.overlay, "--repeat=1", "--", out + "/watermarked.pdf"}},
    };
    auto clear = [&out] {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
    };
    for (const Row& row : rows) {
        if (!only.isEmpty() && !QString::fromLatin1(row.name).contains(only))
            continue;
        const QString& program = row.runner == Runner::pageTools ? pageTools : self;
        const davu::bench::Comparison c = davu::bench::compare(program, row.ours, row.theirs, row.theirsArgs, rounds, clear);
        if (!c.ok) {
            std::printf("%-36s a run failed\n", row.name);
            continue;
        }
        const QString target = row.target > 0 ? QStringLiteral("target <= %1").arg(row.target, 0, 'f', 1)
                                               : QStringLiteral("start-up of a one-shot process");
        std::printf("%-36s ours %7.3f s | %s %7.3f s | ratio %.2f (median of %d pair ratios; %s) | peak ours %.0f MiB, "
                    "theirs %.0f MiB\n",
                    row.name, c.ours, qPrintable(row.theirs), c.theirs, c.ratio, rounds, qPrintable(target), c.oursPeak,
                    c.theirsPeak);
        if (row.ours.value(0) == QLatin1String("--empty-run"))
            std::printf("%-36s shared objects at start: ours %d | %s %d\n", "", sharedObjects(program),
                        qPrintable(row.theirs), sharedObjects(row.theirs));
        std::fflush(stdout);
    }
    return 0;
}
