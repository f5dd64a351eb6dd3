// The bare engine on a real 2,000-page document: open the file and render
// page 1, against `mutool draw` of page 1 at the same resolution (which
// renders without writing anything). Both whole processes started afresh,
// interleaved, medians (target: ours within 1.5x).
#include "platform_ui/RealDocument.h"
#include "support/WholeProcess.h"

#include <QGuiApplication>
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

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--first-page") == 0)
        return firstPage(QString::fromLocal8Bit(argv[2]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    int runs = 9;
    QString path;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--document") == 0)
            path = QString::fromLocal8Bit(argv[i + 1]);
    }
    QTemporaryDir dir;
    if (path.isEmpty() || !QFileInfo::exists(path))
        path = buildRealDocument(dir.path(), 2000);
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    if (path.isEmpty() || mutool.isEmpty()) {
        std::fprintf(stderr, "bench_first_page: needs qpdf, mutool and PDFs and pictures to build from\n");
        return 1;
    }
    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        const ProcessRun a = runWholeProcess(self, {QStringLiteral("--first-page"), path});
        const ProcessRun b = runWholeProcess(mutool, {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                                      QString::number(kDpi), path, QStringLiteral("1")});
        if (!a.ok() || !b.ok()) {
            std::fprintf(stderr, "bench_first_page: a run failed\n");
            return 1;
        }
        ours.push_back(a.wallMs);
        theirs.push_back(b.wallMs);
    }
    std::printf("open + render page 1 at %.0f dpi of a real 2,000-page document (%.1f MB), whole processes, median "
                "of %d: ours %.1f ms, mutool draw %.1f ms, ratio %.2f (target <= 1.5)\n",
                kDpi, QFileInfo(path).size() / 1048576.0, runs, median(ours), median(theirs),
                median(ours) / median(theirs));
    return 0;
}
