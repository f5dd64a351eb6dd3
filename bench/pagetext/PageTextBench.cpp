// Page-text benchmarks:
// - editing one line on page 50 of a 200-page document (time, and the size of
//   the appended update as the counter "update_bytes");
// - recognising a scanned page on the editor's path (the page of a PDF made
//   by img2pdf from Ghostscript's 300-dpi render of a page of an R manual,
//   rendered and recognised as Edit Text does), as a whole process, against
//   the `tesseract` command on the same picture with the same languages and
//   engine, one thread each (OMP_THREAD_LIMIT=1: our engine runs on its
//   caller's thread alone); interleaved pairs on the same two cores, the
//   median of the per-pair ratios. A record, not a target;
// - the recogniser alone on a page of R-intro rendered by pdftoppm at
//   300 ppi in 8-bit grey (saved as a grey PNG), against `tesseract` on the
//   same file, same languages, one thread each, paired as above. Goal: at
//   most 1.1x.
#include "support/MeasuredProcess.h"
#include "support/RealFiles.h"
#include "support/WholeProcess.h"
#include "pagetext/PDFTextEditEngine.h"
#include "pagetext/PageOCRService.h"
#include "platform/ocr/TextRecognizer.h"
#include "platform/pdf/PdfDocument.h"

#include "support/ObjectsPdf.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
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

// Recognises page 1 of a PDF as the editor does and prints its lines, as
// the command prints its text; 0 when it found lines.
int recognizePage(const QString& path)
{
    auto doc = PdfDocument::openFile(path);
    if (!doc.ok() || doc.value().pageCount() < 1)
        return 2;
    const auto result = PageOCRService::recognize(doc.value().page(0));
    if (!result || result->lines.empty())
        return 1;
    for (const auto& line : result->lines)
        std::printf("%.2f %.2f %.2f %.2f %.4f %s\n", line.rectPage.x(), line.rectPage.y(), line.rectPage.width(),
                    line.rectPage.height(), double(line.confidence), qPrintable(line.text));
    return 0;
}

// Recognises a picture at 300 ppi in the editor's languages and prints its
// lines; 0 when it found some.
int recognizeImage(const QString& path)
{
    const QImage image(path);
    const auto lines = TextRecognizer::recognize(image, {PageOCRService::recognitionLanguages(), 300});
    if (!lines || lines->isEmpty())
        return 1;
    for (const RecognizedTextLine& line : *lines)
        std::printf("%.5f %.5f %.5f %.5f %.4f %s", line.boundingBox.x(), line.boundingBox.y(), line.boundingBox.width(),
                    line.boundingBox.height(), double(line.confidence), qPrintable(line.text));
    return 0;
}

QString tesseractLanguages()
{
    return PageOCRService::recognitionLanguages().join('+').replace("vi-VN", "vie").replace("en-US", "eng");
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
    const QStringList tess = {jpegs.value(0), "-", "--oem", "1", "--dpi", "300", "-l", tesseractLanguages()};
    qputenv("OMP_THREAD_LIMIT", "1");
    const bench::Comparison c = bench::compare(QCoreApplication::applicationFilePath(), {"--recognize-page", scan},
                                               QStringLiteral("tesseract"), tess, 5);
    bench::printComparison("OCR of a 300-dpi scanned page vs tesseract, one thread each", c);
}

void compareRecognizerWithTesseract()
{
    const QString intro = bench::rManualFolder() + QStringLiteral("/R-intro.pdf");
    if (!QFileInfo::exists(intro) || !bench::hasProgram("pdftoppm") || !bench::hasProgram("tesseract")) {
        std::printf("OCR: R-intro (r-doc-pdf), pdftoppm or tesseract are missing: skipped\n");
        return;
    }
    QTemporaryDir dir;
    // pdftoppm's grey output is PGM (its PNG is RGB even with -gray); the
    // page goes to both sides as an 8-bit grey PNG that says 300 ppi.
    const QString base = dir.filePath(QStringLiteral("page"));
    if (!bench::runWholeProcess(QStringLiteral("pdftoppm"), {"-gray", "-r", "300", "-f", "12", "-l", "12", "-singlefile",
                                                             intro, base})
             .ok()) {
        std::printf("OCR: pdftoppm failed\n");
        return;
    }
    QImage page(base + QStringLiteral(".pgm"));
    const QString png = base + QStringLiteral(".png");
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    if (page.format() != QImage::Format_Grayscale8 || !page.save(png)) {
        std::printf("OCR: the grey page could not be made\n");
        return;
    }
    const QStringList tess = {png, "-", "--oem", "1", "--dpi", "300", "-l", tesseractLanguages()};
    qputenv("OMP_THREAD_LIMIT", "1");
    const bench::Comparison c = bench::compare(QCoreApplication::applicationFilePath(), {"--recognize-image", png},
                                               QStringLiteral("tesseract"), tess, 5);
    bench::printComparison("OCR of a 300-ppi grey page (R-intro p. 12) vs tesseract, one thread each", c);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--recognize-page")
        return recognizePage(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && QByteArray(argv[1]) == "--recognize-image")
        return recognizeImage(QString::fromLocal8Bit(argv[2]));
    bench::pinToTwoCores();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    compareWithTesseract();
    compareRecognizerWithTesseract();
    return 0;
}
