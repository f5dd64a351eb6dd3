// Opening a page that holds 1,000, 4,000 and 20,000 annotations written by
// another program (MuPDF through `mutool run`: indirect annotation objects,
// /Annots an indirect array, its own appearances): the whole import the
// editor runs at load (read every annotation into a model, take the rebuilt
// ones off the page) against `mutool draw` of that page, both whole
// processes on the same two processors, interleaved pairs, the median of the
// per-pair ratios. Opening must grow linearly with the number of
// annotations; the target is within 2x of mutool draw at 20,000.

#include "support/MeasuredProcess.h"
#include "support/RealSizeFixtures.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "platform/core/Allocator.h"

using namespace davu;

namespace {

// What the editor does on opening: every annotation read, the rebuilt ones
// taken off the page.
int openOnce(const QString& path)
{
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    if (!opened.ok())
        return 1;
    PdfDocument document = opened.value();
    const auto extracted = NativePDFAnnotationConverter::extractWithSources(document, nullptr);
    NativePDFAnnotationConverter::removeManagedAnnotations(document,
                                                           NativePDFAnnotationConverter::rebuiltTest(extracted));
    std::printf("%d\n", int(extracted.size()));
    return extracted.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--open-once") == 0) {
        tuneAllocator(); // as the application's own start does
        return openOnce(QString::fromLocal8Bit(argv[2]));
    }
    // The fixture alone, for timing other builds on the same file.
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
        const QString out = QString::fromLocal8Bit(argv[3]);
        return bench::makeForeignAnnotations(QFileInfo(out).absolutePath(), out, std::atoi(argv[2])) ? 0 : 1;
    }
    const QString mutool = bench::mutoolPath();
    if (mutool.isEmpty()) {
        std::printf("mutool is missing: no fixture and nothing to compare with\n");
        return 0;
    }
    bench::pinToTwoCores();
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const std::vector<int> sizes{1000, 4000, 20000};
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<double> ours;
    for (int size : sizes) {
        const QString path = dir.filePath(QStringLiteral("page-%1.pdf").arg(size));
        if (!bench::makeForeignAnnotations(dir.path(), path, size)) {
            std::printf("mutool could not write %d annotations\n", size);
            return 1;
        }
        const bench::Comparison c = bench::compare(
            self, {QStringLiteral("--open-once"), path}, mutool,
            {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-o"), dir.filePath(QStringLiteral("page.png")), path,
             QStringLiteral("1")},
            runs);
        const QByteArray what = QStringLiteral("open one page with %1 annotations vs mutool draw of it").arg(size).toUtf8();
        bench::printComparison(what.constData(), c);
        if (!c.ok)
            return 1;
        ours.push_back(c.ours);
    }
    const double small = ours.front() / sizes.front(), large = ours.back() / sizes.back();
    std::printf("per-annotation time, 20,000 against 1,000: %.2f (1 is linear); target: ratio <= 2 at 20,000\n",
                large / small);
    return 0;
}
