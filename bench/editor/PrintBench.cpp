// Print into a file: the editor's print of R-intro (113 pages, pdfTeX) into
// a PDF file, against poppler's `pdftocairo -pdf` of the same file (the way
// cairo-based readers print). Ours is this program run as `--print IN OUT`,
// doing the editor's print job: the document opened, every page placed on
// A4 inside the default margins with its annotations, the file written
// beside the target, checked and renamed over it. Interleaved pairs on the
// same two cores, the median of the per-pair ratios; target: ours at most
// 3 s. The sizes are a record.

#include "support/MeasuredProcess.h"
#include "support/RealFiles.h"
#include "support/TwoCores.h"
#include "support/WholeProcess.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "editor/EditorPrintJob.h"
#include "platform/pdf/PdfDocument.h"

using namespace davu;

namespace {

constexpr double targetSeconds = 3.0;

int printOnce(const QString& in, const QString& out)
{
    PdfResult<PdfDocument> opened = PdfDocument::openFile(in);
    if (!opened.ok())
        return 1;
    const int pages = opened.value().pageCount();
    EditorPrintJob::Settings settings;
    settings.outputFile = out;
    settings.title = QFileInfo(in).completeBaseName();
    settings.paper = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18));
    std::vector<int> every(static_cast<size_t>(pages));
    std::iota(every.begin(), every.end(), 0);
    EditorPrintJob job(settings, opened.value(), std::move(every));
    int result = 2;
    QEventLoop loop;
    QObject::connect(&job, &EditorPrintJob::finished, &loop, [&](const SaveStatus& status) {
        result = status.ok() ? 0 : 3;
        loop.quit();
    });
    job.start();
    loop.exec();
    return result;
}

QString rIntro()
{
    for (const QString& book : bench::rBooks())
        if (QFileInfo(book).completeBaseName() == QLatin1String("R-intro"))
            return book;
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--print") == 0)
        return printOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const QString book = rIntro();
    if (book.isEmpty() || !bench::hasProgram("pdftocairo")) {
        std::printf("R-intro (r-doc-pdf) or pdftocairo is missing: comparison skipped\n");
        return 0;
    }
    bench::pinToTwoCores();
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString theirs = dir.filePath(QStringLiteral("theirs.pdf"));
    const bench::Comparison c =
        bench::compare(QCoreApplication::applicationFilePath(), {QStringLiteral("--print"), book, ours},
                       QStringLiteral("pdftocairo"), {QStringLiteral("-pdf"), book, theirs}, 5);
    std::printf("print R-intro (%lld KB) into a PDF file\n", QFileInfo(book).size() / 1024);
    bench::printComparison("  ours vs pdftocairo -pdf", c);
    std::printf("  target: ours at most %.0f s: %s\n", targetSeconds,
                c.ok && c.ours <= targetSeconds ? "met" : "NOT met");
    std::printf("  sizes: ours %.2f MB, pdftocairo %.2f MB (a record)\n", QFileInfo(ours).size() / 1e6,
                QFileInfo(theirs).size() / 1e6);
    return c.ok && c.ours <= targetSeconds ? 0 : 1;
}
