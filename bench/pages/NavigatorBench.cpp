// The navigator on a 2,000-page mixed document (text pages and picture
// pages): the longest stall of the UI thread while it opens and thumbnails
// stream in as the list is scrolled end to end, the peak memory of that, and
// a search for a word over all pages against `mutool draw -F txt` over the
// same file, both as whole processes (medians of interleaved runs).
// Targets: stalls under 16 ms, peak under 400 MB, search within 1.3x.
// Then search alone at real sizes: 2,000, 5,000 and 10,000 pages of text in
// an embedded font (made by mutool) against `mutool draw -F txt | grep`, the
// median of per-pair ratios and the time per page at each size (target:
// within 1x, linear: the same time per page).
#include "pages/DocumentSearch.h"
#include "pages/NavigatorPagesTab.h"
#include "pages/EditorNavigatorViewController.h"
#include "platform/ui/PageView.h"
#include "support/MeasuredProcess.h"
#include "support/RealSizeFixtures.h"
#include "support/WholeProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace davu;

namespace {

constexpr int kPages = 2000;

void writeDocument(const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    QImage picture(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    for (int i = 0; i < kPages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 11));
        for (int line = 0; line < 40; ++line)
            painter.drawText(QPointF(60, 80 + line * 16),
                             QStringLiteral("Page %1 line %2: Tiếng Việt đường phố, the quick brown fox %3")
                                 .arg(i + 1)
                                 .arg(line)
                                 .arg(line % 7 == 0 ? QStringLiteral("needle") : QStringLiteral("jumps")));
        if (i % 5 == 0)
            painter.drawImage(QRectF(60, 560, 480, 200), picture);
    }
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

void navigatorStalls(const QString& path)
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
                longest, kPages, whole.elapsed() / 1000.0, peakMegabytes());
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
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mixed.pdf"));
    writeDocument(path);

    std::vector<double> ours, theirs;
    for (int run = 0; run < 5; ++run) {
        const auto a = bench::runWholeProcess(QCoreApplication::applicationFilePath(),
                                              {QStringLiteral("--search"), path, QStringLiteral("needle")});
        const auto b = bench::runWholeProcess(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-F"),
                                                                         QStringLiteral("txt"), QStringLiteral("-o"),
                                                                         QStringLiteral("/dev/null"), path});
        if (!a.ok() || !b.ok()) {
            std::printf("search: a run failed\n");
            return 1;
        }
        ours.push_back(a.wallMs);
        theirs.push_back(b.wallMs);
    }
    const double o = bench::median(ours), t = bench::median(theirs);
    std::printf("search over %d pages: ours %.0f ms, mutool draw -F txt %.0f ms, ratio %.2f (medians of 5)\n", kPages,
                o, t, o / t);

    std::vector<double> perPage;
    for (int pages : {2000, 5000, 10000}) {
        const QString text = dir.filePath(QStringLiteral("text-%1.pdf").arg(pages));
        if (!bench::makeRealDocument(dir.path(), text, pages, 0)) {
            std::printf("could not make the %d-page document\n", pages);
            break;
        }
        const QString word = QStringLiteral("dog %1").arg(pages * 50 - 7);
        const bench::Comparison c = bench::compare(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--search"), text, word}, QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("mutool draw -q -F txt -o - \"$0\" | grep -c \"$1\""), text, word}, 5);
        const QByteArray what = QStringLiteral("search %1 pages vs mutool draw -F txt | grep").arg(pages).toUtf8();
        bench::printComparison(what.constData(), c);
        perPage.push_back(c.ours * 1000 / pages);
        QFile::remove(text);
    }
    if (perPage.size() == 3)
        std::printf("ours per page at 2,000 / 5,000 / 10,000 pages: %.2f / %.2f / %.2f ms (linear: alike)\n",
                    perPage[0], perPage[1], perPage[2]);

    navigatorStalls(path);
    return 0;
}
