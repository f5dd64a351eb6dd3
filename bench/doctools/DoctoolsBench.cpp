// The document-tool engines against the programs a user would reach for, on
// the same generated inputs: both sides whole processes (ours is this
// program run with an engine flag), medians of interleaved runs.
//
//   merge 50 PDFs (2,000 pages)        qpdf --empty --pages … --
//   split 2,000 pages into single pages qpdf --split-pages
//   page images at 150 dpi              mutool draw -r 150
//   text of 2,000 pages                 pdftotext
//   50 JPEGs to one PDF                 img2pdf
//   watermark on 2,000 pages            qpdf --overlay
//
// The inputs are made by other programs: Ghostscript typesets the PDFs from
// generated PostScript, Qt's image writer makes the JPEGs.

#include "support/WholeProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "doctools/ImageConversions.h"
#include "doctools/OverlayEngine.h"
#include "doctools/PageOrganisation.h"
#include "doctools/TextConversions.h"
#include "doctools/ToolRun.h"
#include "platform/pdf/PdfDocument.h"

namespace {

using davu::bench::median;
using davu::bench::runWholeProcess;

constexpr int fileCount = 50;
constexpr int pagesPerFile = 40;
constexpr int imagePages = 100;
constexpr int rounds = 5;

// ---- our side: one engine per process -------------------------------------

davu::PdfDocument open(const QString& path)
{
    auto opened = davu::PdfDocument::openFile(path);
    return opened.ok() ? opened.value() : davu::PdfDocument();
}

int finish(davu::ToolRun& run, const davu::ToolStatus& status)
{
    if (!status.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(status.error().text));
        return 2;
    }
    return run.publish().ok() ? 0 : 3;
}

int runEngine(const QStringList& args)
{
    // args: engine, output folder, inputs…
    const QString engine = args.value(0);
    davu::ToolRun run(davu::ToolRun::Options{args.value(1), {}, {}});
    const QStringList inputs = args.mid(2);
    if (engine == QLatin1String("--merge")) {
        QList<davu::PdfDocument> docs;
        for (const QString& in : inputs)
            docs.append(open(in));
        return finish(run, davu::mergePDFs(run, docs, QStringLiteral("Merged")));
    }
    if (engine == QLatin1String("--split"))
        return finish(run, davu::splitPDF(run, open(inputs.value(0)), QStringLiteral("Split"), {davu::SplitMode::everyPage{}}));
    if (engine == QLatin1String("--images")) {
        davu::PdfDocument doc = open(inputs.value(0));
        QList<int> all;
        for (int i = 0; i < doc.pageCount(); ++i)
            all.append(i);
        return finish(run, davu::exportPageImages(run, doc, QStringLiteral("Pages"), all, davu::PageImageFormat::png, 0.8, 150.0 / 72));
    }
    if (engine == QLatin1String("--text"))
        return finish(run, davu::writeTextExtract(run, open(inputs.value(0)), QStringLiteral("Book")));
    if (engine == QLatin1String("--img2pdf"))
        return finish(run, davu::buildPDFFromImages(run, inputs, QStringLiteral("Images"), davu::ImagePageSize::fitImage));
    if (engine == QLatin1String("--watermark")) {
        davu::WatermarkStyle style;
        style.text = QStringLiteral("CONFIDENTIAL");
        davu::OverlayTarget target{inputs.value(0), QStringLiteral("Watermarked"), false, davu::watermarkArtifactProperties()};
        auto done = davu::addWatermark(run, open(inputs.value(0)), target, style);
        return done.ok() ? (run.publish().ok() ? 0 : 3) : 2;
    }
    return 9;
}

// ---- inputs -----------------------------------------------------------------

QByteArray postScriptBook(int pages, int seed)
{
    QByteArray ps = "%!PS\n/Times-Roman findfont 11 scalefont setfont\n";
    QRandomGenerator random{quint32(seed)};
    static const char* words[] = {"contract", "the", "payment", "schedule", "of", "delivery", "and", "terms",
                                  "parties", "agree", "that", "invoice", "shall", "be", "due", "within"};
    for (int p = 0; p < pages; ++p) {
        ps += "/Helvetica-Bold findfont 16 scalefont setfont 72 740 moveto (Chapter " + QByteArray::number(seed) + "." +
              QByteArray::number(p + 1) + ") show\n/Times-Roman findfont 11 scalefont setfont\n";
        for (int line = 0; line < 48; ++line) {
            QByteArray text;
            for (int w = 0; w < 12; ++w)
                text += QByteArray(words[random.bounded(16)]) + ' ';
            ps += "72 " + QByteArray::number(710 - line * 13) + " moveto (" + text + ") show\n";
        }
        ps += "showpage\n";
    }
    return ps;
}

bool makePdf(const QString& ps, const QString& pdf)
{
    return runWholeProcess(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                                  QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=pdfwrite"),
                                                  QStringLiteral("-sOutputFile=") + pdf, ps})
        .ok();
}

QImage photo(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const int grain = int(random.bounded(20)) - 10;
            row[x] = qRgb(std::clamp(int(128 + 100 * std::sin(6 * fx + seed)) + grain, 0, 255),
                          std::clamp(int(128 + 90 * std::cos(4 * fy + 2 * fx)) + grain, 0, 255),
                          std::clamp(int(110 + 80 * std::sin(3 * (fx + fy))) + grain, 0, 255));
        }
    }
    return image;
}

struct Inputs {
    QStringList pdfs;   // 50 files of 40 pages
    QString book;       // the 2,000 pages in one file
    QString shortBook;  // 100 pages for page images
    QStringList jpegs;  // 50 photos
    QString overlay;    // one watermark page for qpdf --overlay
};

bool makeInputs(const QTemporaryDir& dir, Inputs& in)
{
    for (int f = 0; f < fileCount; ++f) {
        const QString ps = dir.filePath(QStringLiteral("in%1.ps").arg(f));
        QFile file(ps);
        if (!file.open(QIODevice::WriteOnly) || file.write(postScriptBook(pagesPerFile, f)) < 0)
            return false;
        file.close();
        const QString pdf = dir.filePath(QStringLiteral("in%1.pdf").arg(f));
        if (!makePdf(ps, pdf))
            return false;
        in.pdfs << pdf;
    }
    in.book = dir.filePath(QStringLiteral("book.pdf"));
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    args << in.pdfs << QStringLiteral("--") << in.book;
    if (!runWholeProcess(QStringLiteral("qpdf"), args).ok())
        return false;
    in.shortBook = dir.filePath(QStringLiteral("short.pdf"));
    if (!runWholeProcess(QStringLiteral("qpdf"), {QStringLiteral("--empty"), QStringLiteral("--pages"), in.book,
                                                  QStringLiteral("1-%1").arg(imagePages), QStringLiteral("--"), in.shortBook})
             .ok())
        return false;
    for (int i = 0; i < 50; ++i) {
        const QString jpeg = dir.filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        QImageWriter writer(jpeg, "jpeg");
        writer.setQuality(90);
        if (!writer.write(photo(1600, 1200, i)))
            return false;
        in.jpegs << jpeg;
    }
    // The watermark page qpdf lays over every page: the same text, made by Ghostscript.
    const QString ps = dir.filePath(QStringLiteral("wm.ps"));
    QFile file(ps);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("%!PS\n<< /PageSize [612 792] >> setpagedevice\n/Helvetica-Bold findfont 48 scalefont setfont\n"
               "0.5 setgray 306 396 translate 45 rotate -170 0 moveto (CONFIDENTIAL) show showpage\n");
    file.close();
    in.overlay = dir.filePath(QStringLiteral("wm.pdf"));
    return makePdf(ps, in.overlay);
}

// ---- comparison ---------------------------------------------------------------

struct Comparison {
    const char* name;
    double target;
    std::function<QStringList(const QString& out)> ours;
    std::function<std::pair<QString, QStringList>(const QString& out)> theirs;
};

QString g_self;

double timeIt(const QString& program, const QStringList& args, const QString& outDir)
{
    QDir(outDir).removeRecursively();
    QDir().mkpath(outDir);
    return runWholeProcess(program, args).seconds();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strncmp(argv[1], "--", 2) == 0 && std::strcmp(argv[1], "--benchmark_filter") != 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv); // fonts for drawn overlays
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return runEngine(args);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    for (const char* tool : {"gs", "qpdf", "mutool", "pdftotext", "img2pdf"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("%s not installed: comparison skipped\n", tool);
            return 0;
        }
    }
    QTemporaryDir dir;
    Inputs in;
    std::printf("making inputs…\n");
    std::fflush(stdout);
    if (!makeInputs(dir, in)) {
        std::printf("could not make the inputs\n");
        return 1;
    }
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    const std::vector<Comparison> comparisons{
        {"merge 50 PDFs, 2000 pages", 1.0,
         [&](const QString& out) { return QStringList{"--merge", out} + in.pdfs; },
         [&](const QString& out) {
             return std::pair{QStringLiteral("qpdf"), QStringList{"--empty", "--pages"} + in.pdfs + QStringList{"--", out + "/merged.pdf"}};
         }},
        {"split 2000 pages", 1.0, [&](const QString& out) { return QStringList{"--split", out, in.book}; },
         [&](const QString& out) { return std::pair{QStringLiteral("qpdf"), QStringList{"--split-pages", in.book, out + "/page-%d.pdf"}}; }},
        {"page images 150 dpi, 100 pages", 1.1, [&](const QString& out) { return QStringList{"--images", out, in.shortBook}; },
         [&](const QString& out) {
             return std::pair{QStringLiteral("mutool"), QStringList{"draw", "-q", "-r", "150", "-o", out + "/page%03d.png", in.shortBook}};
         }},
        {"text of 2000 pages", 1.2, [&](const QString& out) { return QStringList{"--text", out, in.book}; },
         [&](const QString& out) { return std::pair{QStringLiteral("pdftotext"), QStringList{in.book, out + "/book.txt"}}; }},
        {"50 JPEGs to PDF", 1.5, [&](const QString& out) { return QStringList{"--img2pdf", out} + in.jpegs; },
         [&](const QString& out) { return std::pair{QStringLiteral("img2pdf"), in.jpegs + QStringList{"-o", out + "/images.pdf"}}; }},
        {"watermark 2000 pages", 1.5, [&](const QString& out) { return QStringList{"--watermark", out, in.book}; },
         [&](const QString& out) {
             return std::pair{QStringLiteral("qpdf"),
                              QStringList{in.book, "--overlay", in.overlay, "--repeat=1", "--", out + "/watermarked.pdf"}};
         }},
    };
    for (const Comparison& c : comparisons) {
        if (!only.isEmpty() && !QString::fromLatin1(c.name).contains(only))
            continue;
        std::vector<double> ours, theirs;
        const QString out = dir.filePath(QStringLiteral("out"));
        for (int r = 0; r < rounds; ++r) {
            ours.push_back(timeIt(g_self, c.ours(out), out));
            const auto [program, args] = c.theirs(out);
            theirs.push_back(timeIt(program, args, out));
        }
        const double a = median(ours), b = median(theirs);
        std::printf("%-32s ours %7.3f s | theirs %7.3f s | ratio %.2f (target <= %.1f)%s\n", c.name, a, b, a / b, c.target,
                    a < 0 || b < 0 ? "  FAILED RUN" : "");
        std::fflush(stdout);
    }
    return 0;
}
