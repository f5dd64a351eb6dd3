// The bare engine on real documents of 2,000 and 10,000 pages (made by
// Ghostscript, joined by qpdf): open the file and render page 1, against
// `mutool draw` of page 1 at the same resolution (which renders without
// writing anything); then a pass over every page reading each one's place
// and boxes, against `mutool pages` listing every page's boxes. Whole
// processes started afresh on the same two processors, interleaved pairs,
// the median of the per-pair ratios (target: open + page 1 within 1.3x at
// every size; the pass grows linearly with the pages). Then the R reference
// manual (2,415 pages) damaged as a user's copy was, which MuPDF repairs,
// against the manual as installed: open + page 1 and the pass.
#include "support/BenchOptions.h"
#include "support/GhostscriptDocument.h"
#include "support/MeasuredProcess.h"
#include "support/RealFiles.h"
#include "support/TwoCores.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

using namespace davu;
using namespace davu::bench;

namespace {

constexpr double kDpi = 100;

int firstPage(const QString& path)
{
    PdfResult<PdfDocument> doc = PdfDocument::openFile(path);
    if (!doc.ok())
        return 1;
    PdfResult<QImage> image = doc.value().page(0).render(QRectF(), kDpi / 72.0);
    return image.ok() && !image.value().isNull() ? 0 : 1;
}

// Every page looked up by its index, its index read back from the page and
// its boxes read: the lookups a pass over all pages makes.
int everyPage(const QString& path)
{
    PdfResult<PdfDocument> doc = PdfDocument::openFile(path);
    if (!doc.ok())
        return 1;
    const int count = doc.value().pageCount();
    double area = 0;
    for (int i = 0; i < count; ++i) {
        const PdfPage page = doc.value().page(i);
        if (page.isNull() && !doc.value().isReadablePage(i))
            continue; // a page of a damaged file that cannot be read
        if (page.index() != i)
            return 1;
        area += page.mediaBox().width() * page.cropBox().height();
    }
    std::printf("%d pages, %.0f\n", count, area);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--first-page") == 0)
        return firstPage(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--every-page") == 0)
        return everyPage(QString::fromLocal8Bit(argv[2]));
    // The documents are made by other programs and both sides are started
    // afresh: nothing here draws.
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const davu::bench::BenchOptions options = davu::bench::benchOptions(argc, argv, 11);
    const int runs = options.runs;
    const QString keep = options.dir;
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    if (mutool.isEmpty()) {
        std::fprintf(stderr, "bench_first_page: mutool is missing: nothing to compare with\n");
        return 1;
    }
    pinToTwoCores();
    QTemporaryDir temporary;
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    for (int pages : {2000, 10000}) {
        const QString path = ghostscriptDocument(dir, pages);
        if (path.isEmpty()) {
            std::fprintf(stderr, "bench_first_page: needs Ghostscript and qpdf to make the documents\n");
            return 1;
        }
        const double mb = QFileInfo(path).size() / 1e6;
        const Comparison open = compare(self, {QStringLiteral("--first-page"), path}, mutool,
                                        {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                         QString::number(kDpi), path, QStringLiteral("1")},
                                        runs);
        const QByteArray openWhat = QStringLiteral("open + page 1 at %1 dpi, %2 pages (%3 MB), vs mutool draw (target <= 1.3)")
                                        .arg(kDpi)
                                        .arg(pages)
                                        .arg(mb, 0, 'f', 0)
                                        .toUtf8();
        printComparison(openWhat.constData(), open);
        const Comparison pass = compare(self, {QStringLiteral("--every-page"), path}, mutool,
                                        {QStringLiteral("pages"), path}, std::max(3, runs / 2));
        const QByteArray passWhat =
            QStringLiteral("every page's place and boxes, %1 pages, vs mutool pages").arg(pages).toUtf8();
        printComparison(passWhat.constData(), pass);
        std::fflush(stdout);
    }
    const QString damaged =
        damagedReferenceManual(dir, QStringLiteral(DAVU_BENCH_DIR "/platform_pdf/damaged-refman.edits"));
    if (damaged.isEmpty()) {
        std::printf("damaged R reference manual: needs the R manuals (r-doc-pdf); left out\n");
        return 0;
    }
    const QString installed = rManualFolder() + QStringLiteral("/refman.pdf");
    for (const char* what : {"--first-page", "--every-page"}) {
        const QString how = QLatin1String(what);
        const Comparison c = compare(self, {how, damaged}, self, {how, installed}, std::max(3, runs / 2));
        const QByteArray label =
            QStringLiteral("R reference manual damaged vs as installed, %1").arg(how.mid(2)).toUtf8();
        printComparison(label.constData(), c);
    }
    return 0;
}
