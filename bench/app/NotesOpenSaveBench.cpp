// Opening and saving two pages of plain notes that carry no appearance
// streams, as many programs write them: N annotations, a third each
// squares, circles and sticky notes, alternating between the pages, opened
// into an editor, loaded and saved in place, as a whole process of this
// program. Run at 2,000 and 20,000 notes to show how the time grows
// (linear: x10); `mutool clean` reading and rewriting the same file is
// shown beside as a process doing comparable work on the file. Medians of
// interleaved runs. DAVU_BENCH_NOTES="500 1000 …" measures other sizes.
//
// Target: 20,000 notes open and save in at most 10 s; growth x10 +- 30 %.

#include "support/MeasuredProcess.h"

#include "editor/EditorDocumentLoader.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorViewController.h"
#include "platform/core/Allocator.h"
#include "platform/pdf/PdfDocument.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace davu;

namespace {

// Two letter pages holding `count` notes in a grid, squares, circles and
// sticky notes in turn, each its own object with /Contents and /T but no
// /AP, alternating between the pages.
QByteArray notesPdf(int count)
{
    QByteArray out = "%PDF-1.7\n";
    std::vector<qsizetype> offsets;
    const auto object = [&](const QByteArray& body) {
        offsets.push_back(out.size());
        out += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    QByteArray annots[2] = {"[", "["};
    for (int i = 0; i < count; ++i)
        annots[i % 2] += QByteArray::number(5 + i) + " 0 R ";
    for (int page = 0; page < 2; ++page)
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots[page] + "] >>");
    const char* kinds[] = {"/Square", "/Circle", "/Text /Name /Comment"};
    for (int i = 0; i < count; ++i) {
        const int x = 10 + (i % 40) * 15, y = 10 + (i / 40) % 50 * 15;
        object("<< /Type /Annot /Subtype " + QByteArray(kinds[i % 3]) + " /Rect [" + QByteArray::number(x) + ' '
               + QByteArray::number(y) + ' ' + QByteArray::number(x + 12) + ' ' + QByteArray::number(y + 12)
               + "] /Contents (Note " + QByteArray::number(i) + ") /T (Reviewer) /C [1 0.8 0] /F 4 /P "
               + QByteArray::number(3 + i % 2) + " 0 R >>");
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(qsizetype(offsets.size()) + 1) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size()) + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Child: the editor opens the file as its window controller does, loads it
// and saves it in place.
int openSaveChild(const QString& path)
{
    EditorViewController editor;
    auto doc = PdfDocument::openFile(path);
    if (!doc.ok())
        return 1;
    editor.loader().setPendingDocument(std::move(doc).value());
    editor.setPdfFileURL(path);
    editor.loader().loadPendingDocument();
    if (!QTest::qWaitFor([&editor] { return editor.loader().isLoaded(); }, 600000))
        return 2;
    if (!editor.saveController().saveInPlaceAfterLoad())
        return 3;
    std::fflush(stdout);
    std::_Exit(0);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--open-save") == 0) {
        tuneAllocator(); // as the application's own start does
        return openSaveChild(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0)
        return writeFile(QString::fromLocal8Bit(argv[3]), notesPdf(std::atoi(argv[2]))) ? 0 : 1;
    const QString self = QCoreApplication::applicationFilePath();
    const QString mutool = QStandardPaths::findExecutable(QStringLiteral("mutool"));
    std::vector<int> sizes{2000, 20000};
    const QByteArray asked = qgetenv("DAVU_BENCH_NOTES");
    if (!asked.isEmpty()) {
        sizes.clear();
        for (const QByteArray& n : asked.simplified().split(' '))
            if (n.toInt() > 0)
                sizes.push_back(n.toInt());
    }
    QTemporaryDir dir;
    std::vector<double> ours;
    for (int count : sizes) {
        const QString source = dir.filePath(QStringLiteral("notes-%1.pdf").arg(count));
        const QByteArray bytes = notesPdf(count);
        const QString cleaned = dir.filePath(QStringLiteral("cleaned.pdf"));
        std::vector<double> a, b, pa;
        const int runs = 3;
        for (int i = 0; i < runs; ++i) {
            // Each save rewrites the file: every run starts from the same bytes.
            if (!writeFile(source, bytes))
                return 1;
            const bench::Measured x = bench::runMeasured(self, {QStringLiteral("--open-save"), source});
            if (!x.ok()) {
                std::printf("%d notes: the open and save failed\n", count);
                return 1;
            }
            a.push_back(x.seconds);
            pa.push_back(x.peakMiB);
            if (!mutool.isEmpty()) {
                if (!writeFile(source, bytes))
                    return 1;
                const bench::Measured y = bench::runMeasured(mutool, {QStringLiteral("clean"), source, cleaned});
                if (y.ok())
                    b.push_back(y.seconds);
            }
        }
        ours.push_back(bench::medianOf(a));
        std::printf("%6d notes: open and save %.2f s, peak %.0f MiB; mutool clean %.2f s (median of %d)\n", count,
                    bench::medianOf(a), bench::medianOf(pa), bench::medianOf(b), runs);
        std::fflush(stdout);
    }
    for (size_t i = 1; i < ours.size(); ++i)
        std::printf("growth %d -> %d notes: x%.2f (linear: x%.2f)\n", sizes[i - 1], sizes[i], ours[i] / ours[i - 1],
                    double(sizes[i]) / sizes[i - 1]);
    return 0;
}
