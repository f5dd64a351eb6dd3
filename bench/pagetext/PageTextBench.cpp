// Page-text benchmarks:
// - editing one line on page 50 of a 200-page document (time, and the size of
//   the appended update as the counter "update_bytes");
// - recognising a scanned page on the editor's path (the page of a PDF made
//   by img2pdf from Ghostscript's 300-dpi render of a page of an R manual,
//   rendered and recognised as Edit Text does), as a whole process, against
//   the `tesseract` command on the same picture with the same languages and
//   engine, one thread each (OMP_THREAD_LIMIT=1: our engine runs on its
//   caller's thread alone); interleaved pairs on the same two cores, the
//   median of the per-pair ratios. A record, not a target.
#include "support/MeasuredProcess.h"
#include "support/RealFiles.h"
#include "support/WholeProcess.h"
#include "pagetext/PDFTextEditEngine.h"
#include "pagetext/PageOCRService.h"
#include "platform/pdf/PdfDocument.h"

#include "support/ObjectsPdf.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace davu;

namespace {

void BM_EditOneLineOnPage50Of200(benchmark::State& state)
{
    const QByteArray input = bench::textPagesPdf(200);
    auto text = std::make_shared<QTextDocument>();
    text->setPlainText(QStringLiteral("Replacement line of the report"));
    PDFTextEditEngine::EditRequest request;
    request.pageIndex = 49;
    request.removeRegions = {QRectF(70, 708, 400, 12)}; // the third line
    request.patchText = text;
    request.patchFrame = QRectF(72, 706, 400, 16);
    qsizetype appended = 0;
    for (auto _ : state) {
        auto result = PDFTextEditEngine::apply(request, input);
        if (!result.ok()) {
            state.SkipWithError("edit failed");
            return;
        }
        appended = result.value().size() - input.size();
        benchmark::DoNotOptimize(result.value().data());
    }
    state.counters["update_bytes"] = double(appended);
    state.counters["file_bytes"] = double(input.size());
}
BENCHMARK(BM_EditOneLineOnPage50Of200)->Unit(benchmark::kMillisecond);

// Recognises page 1 of a PDF as the editor does; 0 when it found lines.
int recognizePage(const QString& path)
{
    auto doc = PdfDocument::openFile(path);
    if (!doc.ok() || doc.value().pageCount() < 1)
        return 2;
    const auto result = PageOCRService::recognize(doc.value().page(0));
    return result && !result->lines.empty() ? 0 : 1;
}

void compareWithTesseract()
{
    const QStringList books = bench::rBooks();
    if (books.isEmpty() || !bench::hasProgram("gs") || !bench::hasProgram("img2pdf") || !bench::hasProgram("tesseract")) {
        std::printf("OCR: the R manuals (r-doc-pdf), Ghostscript, img2pdf or tesseract are missing: skipped\n");
        return;
    }
    QTemporaryDir dir;
    // A page of running text from R-intro, scanned at 300 dpi.
    const QStringList jpegs = bench::scannedPages(dir.path(), books.value(books.size() > 4 ? 4 : 0), 12, 1, 300);
    const QString scan = dir.filePath(QStringLiteral("scan.pdf"));
    if (!bench::packScans(jpegs, scan)) {
        std::printf("OCR: could not make the scan\n");
        return;
    }
    const QString languages = PageOCRService::recognitionLanguages().join('+');
    const QStringList tess = {jpegs.value(0), "-", "--oem", "1", "--dpi", "300", "-l",
                              QString(languages).replace("vi-VN", "vie").replace("en-US", "eng")};
    qputenv("OMP_THREAD_LIMIT", "1");
    const bench::Comparison c = bench::compare(QCoreApplication::applicationFilePath(), {"--recognize-page", scan},
                                               QStringLiteral("tesseract"), tess, 5);
    bench::printComparison("OCR of a 300-dpi scanned page vs tesseract, one thread each", c);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--recognize-page")
        return recognizePage(QString::fromLocal8Bit(argv[2]));
    bench::pinToTwoCores();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compareWithTesseract();
    return 0;
}
