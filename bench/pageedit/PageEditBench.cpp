// In-page editing benchmarks on a 200-page document of 45 text lines a page:
// - from a click on a line of page 100 to the inline text editor shown: the
//   page's blocks read (the first click on a page after a document change),
//   the block hit and the editor laid out and shown;
// - the same click once the page's blocks are cached;
// - both again through the text-edit tool itself, as the pointer reaches it,
//   and choosing the tool;
// - committing a one-line edit: request built, the engine run, the new bytes opened.
#include "pageedit/InPageEditRunner.h"
#include "pageedit/InlineTextEditor.h"
#include "pageedit/TextEditCommit.h"
#include "pageedit/TextEditToolController.h"
#include "model/AnnotationStore.h"
#include "tools/geometry/PageGeometryProvider.h"
#include "tools/controllers/ToolContext.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "support/ObjectsPdf.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

using namespace davu;

namespace {

const QByteArray& document200()
{
    static const QByteArray bytes = bench::textPagesPdf(200);
    return bytes;
}

// Pages stacked down a 1200 x 900 view at 150 %, the first one at the top.
class BenchPageGeometry final : public PageGeometryProvider {
public:
    explicit BenchPageGeometry(QWidget* view) : m_view(view) {}
    int pageCount() const override { return 200; }
    PageGeometry pageGeometry(int) const override { return PageGeometry{QRectF(0, 0, 595, 842), 0}; }
    QTransform pageToViewTransform(int page) const override
    {
        return QTransform(1.5, 0, 0, -1.5, 0, 842 * 1.5 + page * (842 * 1.5 + 10));
    }
    std::optional<int> pageForPoint(const QPointF&, bool) const override { return 0; }
    double scaleFactor() const override { return 1.5; }
    double minScaleFactor() const override { return 0.25; }
    double maxScaleFactor() const override { return 8; }
    void setScaleFactor(double) override {}
    QWidget* viewWidget() const override { return m_view; }
    Token observe(std::function<void()>) override { return std::make_shared<int>(0); }

private:
    QWidget* m_view;
};

// Opened as the tool opens it: chrome, text, height, focus and selection.
void showEditor(const QList<PageTextBlock>& blocks, const PdfPage& page, QWidget& host)
{
    static auto geometry = std::make_shared<BenchPageGeometry>(nullptr);
    const std::optional<qsizetype> hit = blockAt(blocks, blocks.first().lineRects[10].center());
    auto* editor = new InlineTextEditor(blocks[*hit], page, false, &host, geometry);
    editor->installChrome(blocks[*hit]);
    editor->loadBlockText(blocks[*hit]);
    editor->fitHeight(false);
    editor->textView()->setFocus();
    editor->textView()->selectAll();
    QCoreApplication::processEvents();
    delete editor;
}

void BM_ClickToEditorFirstOnPage(benchmark::State& state)
{
    QWidget host;
    host.resize(1200, 900);
    host.show();
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh page handle each time, as after a document change.
        const PdfDocument fresh = PdfDocument::openData(document200()).value();
        state.ResumeTiming();
        const PdfPage page = fresh.page(99);
        const QList<PageTextBlock> blocks = extractTextBlocks(page, 99);
        showEditor(blocks, page, host);
    }
}
BENCHMARK(BM_ClickToEditorFirstOnPage)->Unit(benchmark::kMillisecond);

void BM_ClickToEditorCached(benchmark::State& state)
{
    const PdfDocument document = PdfDocument::openData(document200()).value();
    const PdfPage page = document.page(99);
    const QList<PageTextBlock> blocks = extractTextBlocks(page, 99);
    QWidget host;
    host.resize(1200, 900);
    host.show();
    for (auto _ : state)
        showEditor(blocks, page, host);
}
BENCHMARK(BM_ClickToEditorCached)->Unit(benchmark::kMillisecond);

struct BenchTool {
    QWidget host;
    QWidget* view = new QWidget(&host);
    std::shared_ptr<BenchPageGeometry> geometry = std::make_shared<BenchPageGeometry>(view);
    ToolContext context{std::make_shared<AnnotationStore>(), geometry, nullptr};
    PdfDocument document;
    std::unique_ptr<TextEditToolController> tool;

    BenchTool()
    {
        host.resize(1200, 900);
        view->setGeometry(host.rect());
        host.show();
        document = PdfDocument::openData(document200()).value();
        TextEditToolControllerDelegate delegate;
        delegate.hostView = [this]() -> QWidget* { return &host; };
        delegate.document = [this] { return document; };
        delegate.documentBytes = [] { return document200(); };
        tool = std::make_unique<TextEditToolController>(context, delegate);
        tool->activate(TextEditToolController::Mode::editText);
    }

    // A click in the middle of line 10 of page 100, and the editor it opens shown.
    void click()
    {
        ToolMouse press;
        press.pageIndex = 99;
        press.pdfPoint = QPointF(150, 740 - 14 * 10 + 3);
        press.viewPoint = geometry->convertPointFromPage(99, press.pdfPoint);
        tool->mouseDown(press);
        QCoreApplication::processEvents();
        if (!tool->textEditor())
            std::abort();
        tool->keyDown(ToolKeyEvent{Qt::Key_Escape});
        QCoreApplication::processEvents();
    }
};

void BM_ToolClickToEditorFirstOnPage(benchmark::State& state)
{
    BenchTool bench;
    for (auto _ : state) {
        state.PauseTiming();
        // As after a document change: nothing of page 100 read yet.
        bench.document = PdfDocument::openData(document200()).value();
        bench.tool->documentDidChange();
        state.ResumeTiming();
        bench.click();
    }
}
BENCHMARK(BM_ToolClickToEditorFirstOnPage)->Unit(benchmark::kMillisecond);

// Choosing the tool: the visible pages' blocks read and their images found,
// which reads the document's bytes once.
void BM_ToolActivate(benchmark::State& state)
{
    BenchTool bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.tool->deactivate();
        bench.document = PdfDocument::openData(document200()).value();
        state.ResumeTiming();
        bench.tool->activate(TextEditToolController::Mode::editText);
    }
}
BENCHMARK(BM_ToolActivate)->Unit(benchmark::kMillisecond);

void BM_ToolClickToEditorCached(benchmark::State& state)
{
    BenchTool bench;
    bench.click();
    for (auto _ : state)
        bench.click();
}
BENCHMARK(BM_ToolClickToEditorCached)->Unit(benchmark::kMillisecond);

void BM_CommitOneLine(benchmark::State& state)
{
    const PdfDocument document = PdfDocument::openData(document200()).value();
    const PageTextBlock block = extractTextBlocks(document.page(49), 49)[0];
    TextEditCommitResult result;
    AttributedText text;
    text.append(TextRun{QStringLiteral("Page 50 line 0 of the revised report text"), block.font, block.color});
    result.attributedText = text;
    result.pageFrame = block.lineRects[0];
    PageTextBlock oneLine = block;
    oneLine.lineRects = {block.lineRects[0]};
    for (auto _ : state) {
        const auto request = makeTextEditRequest(oneLine, result);
        auto edited = textEditJob(*request, std::nullopt)(document200());
        if (!edited.ok()) {
            state.SkipWithError("the edit failed");
            break;
        }
        auto opened = PdfDocument::openData(edited.value());
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_CommitOneLine)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
