// The editor's writes over damaged files, one file after another, for a
// sanitizer build (tools/asan-damaged-ops.sh builds and runs it): Save with
// an annotation added, the same Save again, Save a Copy, and Repair. Each
// output is opened again. Prints one line per file; the sanitizers report
// what goes wrong on the way.
//   damaged_ops <work folder> <input.pdf>...
#include "doctools/SecurityEngines.h"
#include "doctools/ToolRun.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "model/ShapeAnnotation.h"
#include "platform/pdf/PdfDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace davu;

namespace {

// "ok", or the failure's reason, and whether the output opens again.
QString outcome(const SaveStatus& status, const QString& output)
{
    if (!status.ok())
        return QStringLiteral("failed (%1)").arg(status.error().detail.simplified().left(60));
    const PdfResult<PdfDocument> again = PdfDocument::openFile(output);
    return again.ok() ? QStringLiteral("ok %1p").arg(again.value().pageCount()) : QStringLiteral("ok, reopens not");
}

QString runOn(const QString& input, QDir work)
{
    work.removeRecursively();
    QDir().mkpath(work.path());
    const QString path = work.filePath(QStringLiteral("in.pdf"));
    if (!QFile::copy(input, path))
        return QStringLiteral("cannot copy");
    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    if (!opened.ok() || opened.value().isLocked())
        return QStringLiteral("does not open");
    PdfDocument document = opened.value();
    int first = 0;
    while (first < document.pageCount() && !document.isReadablePage(first))
        ++first;
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(first, QRectF(20, 20, 60, 30));
    const std::vector<AnyAnnotation> annotations{AnyAnnotation(shape)};

    QStringList results;
    // Save as the editor's Save writes the file: in place, refusing to write
    // pages nothing can be read of empty; then once more.
    NativePDFAnnotationConverter::SaveOptions save;
    save.lostPages = PdfLostPages::refused;
    QList<int> unwritten;
    save.unwrittenPages = &unwritten;
    for (int round = 0; round < 2; ++round)
        results << outcome(NativePDFAnnotationConverter::save(annotations, document, path, save), path);
    // Save a Copy: lost pages written empty, into a private file.
    NativePDFAnnotationConverter::SaveOptions copy;
    copy.privateFile = true;
    QList<int> emptied;
    copy.emptiedPages = &emptied;
    const QString copyPath = work.filePath(QStringLiteral("copy.pdf"));
    results << outcome(NativePDFAnnotationConverter::save(annotations, document, copyPath, copy), copyPath);
    // Repair, of the file as it came.
    const QString original = work.filePath(QStringLiteral("original.pdf"));
    QFile::copy(input, original);
    ToolRun::Options options;
    options.outputFolder = work.filePath(QStringLiteral("repaired"));
    QDir().mkpath(options.outputFolder);
    ToolRun run(options);
    const ToolStatus repaired = repairPDF(run, original, QStringLiteral("Repaired"));
    results << (repaired.ok() ? QStringLiteral("repair ok") : QStringLiteral("repair failed"));
    return QStringLiteral("pages %1: ").arg(document.pageCount()) + results.join(QStringLiteral("; "));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: damaged_ops <work folder> <input.pdf>...\n");
        return 2;
    }
    QDir work(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const QString input = QString::fromLocal8Bit(argv[i]);
        std::printf("%s: %s\n", qPrintable(QFileInfo(input).fileName()), qPrintable(runOn(input, work)));
        std::fflush(stdout);
    }
    work.removeRecursively();
    return 0;
}
