// Saving real-sized documents: 500, 1,000 and 2,000 pages of text in an
// embedded font with a scan-like JPEG on every tenth page (about 15, 30 and
// 60 MB), made by mutool in the benchmark. Ours is the editor's save (a few
// annotations added, the file written collected and compressed, checked by
// opening it again), as a whole process of this program; theirs is
// `mutool clean -gg` rewriting the same document collected. Interleaved
// pairs; the median of the per-pair ratios, peak memory of each, and how
// the time grows with the size. DAVU_BENCH_HUGE=1 adds a document of about
// 500 MB (2,000 pages, a scan on every other page).

#include "support/MeasuredProcess.h"
#include "support/RealSizeFixtures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interchange/NativePDFAnnotationConverter.h"
#include "model/InkAnnotation.h"
#include "model/StickyNoteAnnotation.h"

using namespace davu;

namespace {

std::vector<AnyAnnotation> fewAnnotations()
{
    std::vector<AnyAnnotation> out;
    for (int i = 0; i < 10; ++i) {
        if (i % 2 == 0) {
            InkAnnotation ink;
            static_cast<AnnotationBase&>(ink) = AnnotationBase::fresh(i, QRectF(60, 60, 200, 100));
            ink.color = QStringLiteral("#C02020");
            ink.strokes.push_back({QPointF(60, 80), QPointF(120, 140), QPointF(200, 90), QPointF(250, 150)});
            out.push_back(ink);
        } else {
            StickyNoteAnnotation note;
            static_cast<AnnotationBase&>(note) = AnnotationBase::fresh(i, QRectF(300, 300, 24, 24));
            note.color = QStringLiteral("#E0A000");
            note.text = QStringLiteral("Checked %1").arg(i);
            out.push_back(note);
        }
    }
    return out;
}

bool saveOnce(const QString& source, const QString& target)
{
    PdfResult<PdfDocument> doc = PdfDocument::openFile(source);
    if (!doc.ok())
        return false;
    return NativePDFAnnotationConverter::save(fewAnnotations(), doc.value(), target).ok();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--save-once") == 0) {
        QGuiApplication app(argc, argv);
        return saveOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    QGuiApplication app(argc, argv);
    // The fixture alone, for timing other builds on the same file.
    if (argc == 5 && std::strcmp(argv[1], "--make") == 0) {
        const QString out = QString::fromLocal8Bit(argv[2]);
        return bench::makeRealDocument(QFileInfo(out).absolutePath(), out, std::atoi(argv[3]), std::atoi(argv[4])) ? 0 : 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString mutool = bench::mutoolPath();
    if (mutool.isEmpty()) {
        std::printf("mutool is missing: nothing to compare with\n");
        return 0;
    }
    QTemporaryDir dir;
    struct Size {
        int pages, scanEvery;
    };
    std::vector<Size> sizes{{500, 10}, {1000, 10}, {2000, 10}};
    if (qEnvironmentVariableIntValue("DAVU_BENCH_HUGE") == 1)
        sizes.push_back({2000, 2});
    std::vector<double> ours;
    for (const Size& size : sizes) {
        const QString source = dir.filePath(QStringLiteral("doc-%1-%2.pdf").arg(size.pages).arg(size.scanEvery));
        if (!bench::makeRealDocument(dir.path(), source, size.pages, size.scanEvery)) {
            std::printf("could not make the %d-page document\n", size.pages);
            return 1;
        }
        const double mb = double(QFileInfo(source).size()) / 1e6;
        const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
        const QString cleaned = dir.filePath(QStringLiteral("cleaned.pdf"));
        const bench::Comparison c =
            bench::compare(self, {QStringLiteral("--save-once"), source, saved}, mutool,
                           {QStringLiteral("clean"), QStringLiteral("-gg"), source, cleaned}, 5);
        const QByteArray what = QStringLiteral("save %1 pages, %2 MB, vs mutool clean -gg")
                                    .arg(size.pages)
                                    .arg(mb, 0, 'f', 0)
                                    .toUtf8();
        bench::printComparison(what.constData(), c);
        if (size.scanEvery == 10)
            ours.push_back(c.ours);
        QFile::remove(source);
    }
    if (ours.size() == 3 && ours[0] > 0)
        std::printf("growth 500 -> 1000 -> 2000 pages: x%.2f, x%.2f (linear: x2, x2); target ratio <= 1.5, peak <= 2x\n",
                    ours[1] / ours[0], ours[2] / ours[1]);
    return 0;
}
