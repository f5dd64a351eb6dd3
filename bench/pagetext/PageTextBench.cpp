// Page-text benchmarks:
// - editing one line on page 50 of a 200-page document (time, and the size of
//   the appended update as the counter "update_bytes");
// - recognising one A4 page rendered at 300 pixels per inch, as a whole
//   process, against the `tesseract` command on the same image with the same
//   languages and engine, in the same run.
#include "support/WholeProcess.h"
#include "pagetext/PDFTextEditEngine.h"
#include "pagetext/PageOCRService.h"
#include "platform/ocr/TextRecognizer.h"
#include "platform/pdf/PdfDocument.h"

#include "support/ObjectsPdf.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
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

// The A4 page as the recognizer sees it: 300 per inch, black text on white.
QString a4Image(const QTemporaryDir& dir)
{
    const double scale = PageOCRService::renderScale(QRectF(0, 0, 595, 842));
    QImage image(int(595 * scale), int(842 * scale), QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(42);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int line = 0; line < 40; ++line)
        p.drawText(QPointF(250, 300 + line * 70),
                   QStringLiteral("Line %1: the quarterly report shows steady growth in every region").arg(line));
    p.end();
    const QString path = dir.filePath("a4.png");
    image.save(path);
    return path;
}

void BM_RecognizeA4Page(benchmark::State& state, bool ours)
{
    static QTemporaryDir dir;
    static const QString image = a4Image(dir);
    const QString languages = PageOCRService::recognitionLanguages().join('+');
    const QStringList tess = {image, "-", "--oem", "1", "--dpi", "300", "-l",
                              QString(languages).replace("vi-VN", "vie").replace("en-US", "eng")};
    if (!ours && QStandardPaths::findExecutable("tesseract").isEmpty()) {
        state.SkipWithError("tesseract is not installed");
        return;
    }
    for (auto _ : state) {
        const double seconds = ours ? davu::bench::runWholeProcess(QCoreApplication::applicationFilePath(), {"--recognize-once", image}).seconds()
                                    : davu::bench::runWholeProcess("tesseract", tess).seconds();
        if (seconds < 0) {
            state.SkipWithError("recognition failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK_CAPTURE(BM_RecognizeA4Page, davu_whole_process, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_RecognizeA4Page, tesseract_whole_process, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--recognize-once") {
        TextRecognizer::Options options;
        options.languages = PageOCRService::recognitionLanguages();
        options.pixelsPerInch = 300;
        auto lines = TextRecognizer::recognize(QImage(QString::fromLocal8Bit(argv[2])), options);
        return lines && !lines->isEmpty() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
