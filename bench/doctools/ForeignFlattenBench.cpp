// Export Flattened of a 200-page document whose 1,000 annotations another
// program wrote (MuPDF, through `mutool run`: indirect annotation objects
// with its own appearances), against `mutool convert -F pdf` of the same
// file. Both sides are whole processes reading that file and writing a
// flattened PDF: ours is this program run as `--flatten IN OUT`, doing what
// the editor does (read the annotations into models, take them off the
// pages, draw every page with them burnt in). Runs are interleaved in pairs,
// which side goes first alternating, both on the same two processors; the
// figure is the median of the pairs' ratios, so a busy machine slows both
// sides of a pair alike.

#include "support/RealSizeFixtures.h"
#include "support/TwoCores.h"
#include "support/WholeProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "doctools/FlattenedExport.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "model/ImageStorageService.h"
#include "platform/core/Allocator.h"

using namespace davu;

namespace {

constexpr int pageCount = 200;
constexpr int perPage = 5;

// `pages` letter pages of 50 lines of text in an embedded font (MuPDF's
// own Times, which `mutool convert` can write again; the larger fonts of
// makeRealDocument it cannot).
bool textDocument(const QString& dir, const QString& out)
{
    const QString script = dir + QStringLiteral("/text.js");
    QFile js(script);
    if (!js.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    js.write(R"JS(
var out = scriptArgs[0], pages = parseInt(scriptArgs[1]);
var doc = new PDFDocument();
var font = doc.addSimpleFont(new Font("Times-Roman"), "Latin");
for (var p = 0; p < pages; ++p) {
  var c = "BT /F1 10 Tf 50 740 Td 12 TL\n";
  for (var l = 0; l < 50; ++l)
    c += "(Page " + (p + 1) + " line " + (l + 1) + ": the quick brown fox jumps over the lazy dog) '\n";
  c += "ET\n";
  doc.insertPage(-1, doc.addPage([0, 0, 612, 792], 0, doc.addObject({Font: {F1: font}}), c));
}
doc.save(out, "compress");
)JS");
    js.close();
    return bench::runWholeProcess(bench::mutoolPath(), {QStringLiteral("run"), script, out, QString::number(pageCount)})
               .ok()
        && QFile::exists(out);
}

// Five annotations on each page of `in`, of a cycle of kinds, made and
// drawn by MuPDF.
bool annotateWithMutool(const QString& dir, const QString& in, const QString& out)
{
    const QString script = dir + QStringLiteral("/annotate.js");
    QFile js(script);
    if (!js.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    js.write(R"JS(
var inp = scriptArgs[0], out = scriptArgs[1], perPage = parseInt(scriptArgs[2]);
var doc = new PDFDocument(inp);
var kinds = ["Square", "Circle", "Ink", "Highlight", "FreeText", "Line", "Text"];
var n = doc.countPages(), k = 0;
for (var p = 0; p < n; ++p) {
  var page = doc.loadPage(p);
  for (var i = 0; i < perPage; ++i, ++k) {
    var x = 60 + (i % 2) * 260, y = 80 + i * 130;
    var kind = kinds[k % kinds.length];
    var a = page.createAnnotation(kind);
    if (kind != "Ink" && kind != "Highlight" && kind != "Line")
      a.setRect([x, y, x + 200, y + 90]);
    a.setColor([1, 0, 0]);
    a.setAuthor("Reviewer");
    a.setContents("Comment " + k + " on page " + (p + 1));
    if (kind == "Ink")
      a.setInkList([[[x + 1, y + 1], [x + 50, y + 70], [x + 100, y + 20], [x + 190, y + 80]]]);
    if (kind == "Highlight")
      a.setQuadPoints([[x, y + 18, x + 200, y + 18, x, y, x + 200, y]]);
    if (kind == "Line")
      a.setLine([x, y], [x + 200, y + 80]);
    a.update();
  }
}
doc.save(out, "compress");
)JS");
    js.close();
    return bench::runWholeProcess(bench::mutoolPath(), {QStringLiteral("run"), script, in, out, QString::number(perPage)})
               .ok()
        && QFile::exists(out);
}

// What the editor does from opening the file to the flattened bytes.
int flattenOnce(const QString& in, const QString& out)
{
    QElapsedTimer timer;
    timer.start();
    PdfResult<PdfDocument> opened = PdfDocument::openFile(in);
    if (!opened.ok())
        return 1;
    PdfDocument document = opened.value();
    FlattenedExport::Request request;
    ImageStorageService images;
    const auto extracted = NativePDFAnnotationConverter::extractWithSources(document, &images);
    NativePDFAnnotationConverter::removeManagedAnnotations(document, NativePDFAnnotationConverter::rebuiltTest(extracted));
    for (const auto& item : extracted)
        request.annotations.push_back(item.model);
    PdfResult<PdfDocument> copy = document.clone(); // the editor exports from a copy
    if (!copy.ok())
        return 1;
    request.document = copy.value();
    const qint64 loaded = timer.elapsed();
    const auto flat = FlattenedExport::make(request);
    const bool written = flat.ok() && FlattenedExport::write(flat.value(), out).ok();
    // The editor's own step, with the document open and its annotations read:
    // the copy made and written into its file.
    std::printf("%lld\n", timer.elapsed() - loaded);
    if (qEnvironmentVariableIsSet("DAVU_BENCH_PHASES"))
        std::fprintf(stderr, "%zu annotations; load %lld ms, export %lld ms\n", request.annotations.size(), loaded,
                     timer.elapsed() - loaded);
    if (!flat.ok())
        return 2;
    return written ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    davu::tuneAllocator(); // as the application's own start does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the text boxes
    if (argc == 4 && std::strcmp(argv[1], "--flatten") == 0)
        return flattenOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (bench::mutoolPath().isEmpty()) {
        std::printf("mutool not installed: comparison skipped\n");
        return 0;
    }
    bench::pinToTwoCores();
    QTemporaryDir dir;
    dir.setAutoRemove(!qEnvironmentVariableIsSet("DAVU_BENCH_KEEP"));
    if (!dir.autoRemove())
        std::printf("files kept in %s\n", qPrintable(dir.path()));
    // The editor's own folders inside the temporary folder; the child
    // processes inherit them.
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    const QString annotated = dir.filePath(QStringLiteral("annotated.pdf"));
    if (!textDocument(dir.path(), plain) || !annotateWithMutool(dir.path(), plain, annotated)) {
        std::printf("could not make the annotated document with mutool\n");
        return 1;
    }

    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString theirs = dir.filePath(QStringLiteral("mutool.pdf"));
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList mutoolArgs = {QStringLiteral("convert"), QStringLiteral("-F"), QStringLiteral("pdf"),
                                    QStringLiteral("-o"), theirs, annotated};
    constexpr int pairs = 7;
    std::vector<double> oursTimes, exportTimes, theirsTimes, ratios;
    for (int i = 0; i < pairs; ++i) {
        bench::ProcessRun a, b;
        if (i % 2 == 0) {
            a = bench::runWholeProcess(self, {QStringLiteral("--flatten"), annotated, ours});
            b = bench::runWholeProcess(bench::mutoolPath(), mutoolArgs);
        } else {
            b = bench::runWholeProcess(bench::mutoolPath(), mutoolArgs);
            a = bench::runWholeProcess(self, {QStringLiteral("--flatten"), annotated, ours});
        }
        if (!a.ok() || !b.ok()) {
            std::printf("a run failed (ours %d, mutool %d)\n", a.ok(), b.ok());
            return 1;
        }
        oursTimes.push_back(a.seconds());
        exportTimes.push_back(a.out.trimmed().toDouble() / 1000);
        theirsTimes.push_back(b.seconds());
        ratios.push_back(a.seconds() / b.seconds());
    }
    std::printf("flattened export, %d pages, %d annotations written by mutool (file %.1f MB), %d pairs\n", pageCount,
                pageCount * perPage, QFileInfo(annotated).size() / 1e6, pairs);
    std::printf("  ours (open, read the annotations, export)  %.3f s  %.1f MB\n", bench::median(oursTimes),
                QFileInfo(ours).size() / 1e6);
    std::printf("  mutool convert -F pdf                      %.3f s  %.1f MB\n", bench::median(theirsTimes),
                QFileInfo(theirs).size() / 1e6);
    std::printf("  of ours, the export step itself            %.3f s\n", bench::median(exportTimes));
    std::printf("  median ratio ours/mutool %.2f (target at most 2)\n", bench::median(ratios));
    return 0;
}
