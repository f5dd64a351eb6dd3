// The navigator on a real mixed document: the R reference manual (pdfTeX,
// 2,415 pages) with a scanned page (Ghostscript's render packed by img2pdf)
// after every 50 pages: the longest stall of the UI thread while it opens and
// thumbnails stream in as the list is scrolled end to end, the peak memory
// of that, and a search for a word over all pages against
// `mutool draw -F txt | grep` over the same file. Then search alone at three
// sizes: the manual, and the manual two and four times over (joined by
// qpdf). Both sides whole processes, interleaved pairs on the same two
// cores, the median of per-pair ratios and the time per page at each size.
// Targets: stalls under 16 ms, peak under 400 MB, search within 1x, linear
// (the same time per page).
#include "pages/DocumentSearch.h"
#include "pages/NavigatorPagesTab.h"
#include "pages/EditorNavigatorViewController.h"
#include "platform/ui/PageView.h"
#include "support/MeasuredProcess.h"
#include "support/RealFiles.h"
#include "support/WholeProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace davu;

namespace {

// The manual with a scanned page after every 50 of its pages, joined by qpdf.
bool writeMixedDocument(const QString& dir, const QString& manual, const QString& path, int* pages)
{
    const QString scanDir = dir + QStringLiteral("/scans");
    QDir().mkpath(scanDir);
    const QStringList jpegs = bench::scannedPages(scanDir, manual, 1, 1);
    const QString scan = dir + QStringLiteral("/scan.pdf");
    if (!bench::packScans(jpegs, scan))
        return false;
    const auto count = bench::runWholeProcess(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), manual});
    const int manualPages = count.ok() ? count.out.trimmed().toInt() : 0;
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    *pages = 0;
    for (int first = 1; first <= manualPages; first += 50) {
        const int last = std::min(manualPages, first + 49);
        args << manual << QStringLiteral("%1-%2").arg(first).arg(last) << scan;
        *pages += last - first + 2;
    }
    args << QStringLiteral("--") << path;
    return manualPages > 0 && bench::runWholeProcess(QStringLiteral("qpdf"), args).ok();
}

// The manual `times` over, joined by qpdf.
bool writeRepeated(const QString& manual, int times, const QString& path)
{
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    for (int i = 0; i < times; ++i)
        args << manual;
    args << QStringLiteral("--") << path;
    return bench::runWholeProcess(QStringLiteral("qpdf"), args).ok();
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

int searchOnly(const QString& path, const QString& word)
{
    auto document = PdfDocument::openFile(path);
    if (!document.ok())
        return 1;
    const auto hits = DocumentSearch::run(document.value(), word, false);
    std::printf("%lld\n", static_cast<long long>(hits.size()));
    return 0;
}

void navigatorStalls(const QString& path, int pages)
{
    auto document = PdfDocument::openFile(path);
    PageView view;
    view.resize(800, 900);
    view.setDocument(document.value());
    EditorNavigatorViewController panel;
    panel.resize(232, 900);
    panel.show();

    // A 1 ms timer: any gap between its ticks beyond that is time the UI
    // thread spent elsewhere.
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, (now - last) / 1e6);
        last = now;
    });
    ticker.start();
    panel.attach(&view);

    QScrollBar* bar = panel.pages()->list()->verticalScrollBar();
    auto settle = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms || panel.pages()->isRendering())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    settle(200);
    QElapsedTimer whole;
    whole.start();
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        bar->setValue(value);
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    settle(200);
    std::printf("navigator: longest UI stall %.1f ms while scrolling %d pages (%.1f s); peak memory %.0f MB\n",
                longest, pages, whole.elapsed() / 1000.0, peakMegabytes());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--search") {
        QCoreApplication app(argc, argv);
        return searchOnly(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString manual = bench::rReferenceManual();
    if (manual.isEmpty() || !bench::hasProgram("qpdf") || !bench::hasProgram("gs") || !bench::hasProgram("img2pdf")
        || !bench::hasProgram("mutool")) {
        std::printf("the R manuals (r-doc-pdf), qpdf, Ghostscript, img2pdf or mutool are missing: skipped\n");
        return 0;
    }
    bench::pinToTwoCores();
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mixed.pdf"));
    int mixedPages = 0;
    if (!writeMixedDocument(dir.path(), manual, path, &mixedPages)) {
        std::printf("could not make the mixed document\n");
        return 1;
    }
    const QStringList grep{QStringLiteral("-c"), QStringLiteral("mutool draw -q -F txt -o - \"$0\" | grep -c \"$1\"")};
    // A word the manual holds a few hundred times.
    const QString word = QStringLiteral("deprecated");
    const bench::Comparison mixed = bench::compare(self, {QStringLiteral("--search"), path, word}, QStringLiteral("sh"),
                                                   grep + QStringList{path, word}, 5);
    const QByteArray mixedWhat = QStringLiteral("search %1 mixed pages vs mutool draw -F txt | grep").arg(mixedPages).toUtf8();
    bench::printComparison(mixedWhat.constData(), mixed);

    std::vector<double> perPage;
    std::vector<int> sizes;
    for (int times : {1, 2, 4}) {
        QString text = manual;
        if (times > 1) {
            text = dir.filePath(QStringLiteral("manual-x%1.pdf").arg(times));
            if (!writeRepeated(manual, times, text)) {
                std::printf("could not join the manual %d times\n", times);
                break;
            }
        }
        const auto count = bench::runWholeProcess(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), text});
        const int pages = count.ok() ? count.out.trimmed().toInt() : 0;
        const bench::Comparison c = bench::compare(self, {QStringLiteral("--search"), text, word}, QStringLiteral("sh"),
                                                   grep + QStringList{text, word}, 5);
        const QByteArray what = QStringLiteral("search %1 pages vs mutool draw -F txt | grep").arg(pages).toUtf8();
        bench::printComparison(what.constData(), c);
        perPage.push_back(c.ours * 1000 / std::max(1, pages));
        sizes.push_back(pages);
        if (times > 1)
            QFile::remove(text);
    }
    if (perPage.size() == 3)
        std::printf("ours per page at %d / %d / %d pages: %.2f / %.2f / %.2f ms (linear: alike)\n", sizes[0], sizes[1],
                    sizes[2], perPage[0], perPage[1], perPage[2]);

    navigatorStalls(path, mixedPages);
    return 0;
}
