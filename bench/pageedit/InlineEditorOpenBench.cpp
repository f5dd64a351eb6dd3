// Opening the inline text editor on a paragraph of a real page, as the text
// tool does with a page view: the old lines' patch colour sampled from the
// page (one render, at most 1600 pixels on the longer side), the chrome built,
// the runs loaded at the view's zoom and the box fitted. And the sampling alone.
#include "pageedit/InlineEditBackground.h"
#include "pageedit/InlineTextEditor.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "tools/geometry/PageGeometryProvider.h"

#include "support/ObjectsPdf.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

using namespace davu;

namespace {

// One A4 page of 45 lines on a tinted background, so the sampling has to
// find a colour rather than give up on white.
QByteArray tintedPage()
{
    QByteArray content = "q 0.96 0.94 0.88 rg 0 0 595 842 re f Q BT /F1 11 Tf 72 740 Td 14 TL\n";
    for (int line = 0; line < 45; ++line)
        content += "(Line " + QByteArray::number(line) + " of the quarterly report text on a cream page) '\n";
    content += "ET";
    const QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 5 0 R /Resources << /Font << /F1 3 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    return bench::objectsPdf(bodies);
}

class BenchPageView final : public PageGeometryProvider {
public:
    explicit BenchPageView(PageGeometry page) : m_page(page) {}
    int pageCount() const override { return 1; }
    PageGeometry pageGeometry(int) const override { return m_page; }
    QTransform pageToViewTransform(int) const override
    {
        return m_page.pageToDisplayed() * QTransform::fromScale(1.5, 1.5);
    }
    std::optional<int> pageForPoint(const QPointF&, bool) const override { return 0; }
    double scaleFactor() const override { return 1.5; }
    double minScaleFactor() const override { return 0.25; }
    double maxScaleFactor() const override { return 8; }
    void setScaleFactor(double) override {}
    QWidget* viewWidget() const override { return nullptr; }
    Token observe(std::function<void()>) override { return {}; }

private:
    PageGeometry m_page;
};

void BM_OpenInlineEditorWithPageView(benchmark::State& state)
{
    const PdfDocument document = PdfDocument::openData(tintedPage()).value();
    const PdfPage page = document.page(0);
    const QList<PageTextBlock> blocks = extractTextBlocks(page, 0);
    const PageTextBlock& block = blocks.first();
    auto view = std::make_shared<BenchPageView>(PageGeometry{page.cropBox(), page.rotation()});
    QWidget host;
    host.resize(1200, 1400);
    host.show();
    for (auto _ : state) {
        auto* editor = new InlineTextEditor(block, page, false, &host, view);
        editor->installChrome(block);
        editor->loadBlockText(block);
        editor->fitHeight(false);
        QCoreApplication::processEvents();
        delete editor;
    }
}
BENCHMARK(BM_OpenInlineEditorWithPageView)->Unit(benchmark::kMillisecond);

void BM_SampleBackgroundColor(benchmark::State& state)
{
    const PdfDocument document = PdfDocument::openData(tintedPage()).value();
    const PdfPage page = document.page(0);
    const PageTextBlock block = extractTextBlocks(page, 0).first();
    for (auto _ : state)
        benchmark::DoNotOptimize(sampleBackgroundColor(block.lineRects, page, block.color));
}
BENCHMARK(BM_SampleBackgroundColor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
