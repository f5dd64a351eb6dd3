// Opening a page that holds 1,000, 4,000 and 20,000 annotations written by
// another program: the whole import the editor runs at load (read every
// annotation into a model, take the rebuilt ones off the page), each size
// timed as a whole process, medians of interleaved runs. Opening must grow
// linearly with the number of annotations; the target is 4,000 within 2 s.

#include "support/WholeProcess.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"

using namespace davu;

namespace {

// One annotation of a cycle of kinds, each with a small appearance stream
// as other programs write them; `n` is its object number, `ap` the number of
// its appearance stream.
QByteArray annotationObject(int i, int n, int ap)
{
    const double x = 20 + (i % 50) * 11, y = 20 + (i / 50 % 70) * 10;
    const QByteArray rect = QByteArray::number(x) + ' ' + QByteArray::number(y) + ' ' + QByteArray::number(x + 10)
                            + ' ' + QByteArray::number(y + 8);
    QByteArray body = "<< /Type /Annot /Rect [" + rect + "] /F 4 /C [1 0 0] /T (Reviewer) /Contents (Comment "
                      + QByteArray::number(i) + ") /AP << /N " + QByteArray::number(ap) + " 0 R >> ";
    switch (i % 6) {
    case 0:
        body += "/Subtype /Square /BS << /W 1 >>";
        break;
    case 1:
        body += "/Subtype /Circle /IC [0 0 1]";
        break;
    case 2:
        body += "/Subtype /Ink /InkList [[" + QByteArray::number(x + 1) + ' ' + QByteArray::number(y + 1) + ' '
                + QByteArray::number(x + 5) + ' ' + QByteArray::number(y + 7) + ' ' + QByteArray::number(x + 9) + ' '
                + QByteArray::number(y + 2) + "]]";
        break;
    case 3:
        body += "/Subtype /Highlight /QuadPoints [" + QByteArray::number(x) + ' ' + QByteArray::number(y + 8) + ' '
                + QByteArray::number(x + 10) + ' ' + QByteArray::number(y + 8) + ' ' + QByteArray::number(x) + ' '
                + QByteArray::number(y) + ' ' + QByteArray::number(x + 10) + ' ' + QByteArray::number(y) + "]";
        break;
    case 4:
        body += "/Subtype /FreeText /DA (/Helv 6 Tf 0 g)";
        break;
    default:
        body += "/Subtype /Line /L [" + QByteArray::number(x) + ' ' + QByteArray::number(y) + ' '
                + QByteArray::number(x + 10) + ' ' + QByteArray::number(y + 8) + "]";
        break;
    }
    return QByteArray::number(n) + " 0 obj\n" + body + " >>\nendobj\n";
}

QByteArray appearanceObject(int n)
{
    const QByteArray content = "1 0 0 RG 0.5 w 1 1 8 6 re S\n";
    return QByteArray::number(n) + " 0 obj\n<< /Type /XObject /Subtype /Form /BBox [0 0 10 8] /Length "
           + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream\nendobj\n";
}

// A one-page document with `count` annotations, written with a classic
// cross-reference table.
QByteArray makeDocument(int count)
{
    QByteArray out = "%PDF-1.7\n";
    std::vector<qsizetype> offsets;
    auto add = [&](const QByteArray& object) {
        offsets.push_back(out.size());
        out += object;
    };
    add("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    add("2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
    QByteArray annots;
    for (int i = 0; i < count; ++i)
        annots += QByteArray::number(5 + 2 * i) + " 0 R ";
    add("3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Annots [" + annots
        + "] >>\nendobj\n");
    add("4 0 obj\n<< /Length 0 >>\nstream\n\nendstream\nendobj\n");
    for (int i = 0; i < count; ++i) {
        add(annotationObject(i, 5 + 2 * i, 6 + 2 * i));
        add(appearanceObject(6 + 2 * i));
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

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
    if (argc == 3 && std::strcmp(argv[1], "--open-once") == 0)
        return openOnce(QString::fromLocal8Bit(argv[2]));
    // The fixture alone, for timing other builds on the same file.
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
        QFile file(QString::fromLocal8Bit(argv[3]));
        return file.open(QIODevice::WriteOnly) && file.write(makeDocument(std::atoi(argv[2]))) > 0 ? 0 : 1;
    }

    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    const std::vector<int> sizes{1000, 4000, 20000};
    std::vector<QString> paths;
    for (int size : sizes) {
        paths.push_back(dir.filePath(QStringLiteral("page-%1.pdf").arg(size)));
        QFile file(paths.back());
        if (!file.open(QIODevice::WriteOnly) || file.write(makeDocument(size)) <= 0)
            return 1;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<std::vector<double>> seconds(sizes.size());
    for (int r = 0; r < runs; ++r)
        for (size_t s = 0; s < sizes.size(); ++s) {
            const bench::ProcessRun run = bench::runWholeProcess(self, {QStringLiteral("--open-once"), paths[s]});
            if (!run.ok()) {
                std::printf("opening %d annotations failed\n", sizes[s]);
                return 1;
            }
            seconds[s].push_back(run.seconds());
        }
    for (size_t s = 0; s < sizes.size(); ++s) {
        const double median = bench::median(seconds[s]);
        std::printf("open one page with %6d annotations: %.3f s (%.1f us per annotation), whole process, median of "
                    "%d\n",
                    sizes[s], median, median / sizes[s] * 1e6, runs);
    }
    const double small = bench::median(seconds[0]) / sizes[0], large = bench::median(seconds.back()) / sizes.back();
    std::printf("per-annotation time, 20,000 against 1,000: %.2f (1 is linear); target: 4,000 within 2 s\n",
                large / small);
    return 0;
}
