// The editor's Export Flattened on a real 200-page document (made by
// Ghostscript) holding 1,000 annotations of mixed kinds, against `mutool
// convert -F pdf` of the same annotated file. Both sides are whole processes
// reading that file and writing a flattened PDF: ours is this program run as
// `--flatten IN OUT`, doing what the editor does (read the annotations into
// models, take them off the pages, draw every page with them burnt in). Both
// on the same two processors, interleaved pairs, the median of the per-pair
// ratios (target: within 1.2x).

#include "support/GhostscriptDocument.h"
#include "support/MeasuredProcess.h"
#include "support/TwoCores.h"
#include "support/WholeProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "doctools/FlattenedExport.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "model/AnnotationStorageService.h"
#include "model/ImageStorageService.h"
#include "platform/core/Allocator.h"

using namespace davu;

namespace {

constexpr int pageCount = 200;
constexpr int annotationCount = 1000;

template <typename K>
K placed(int page, const QRectF& bounds, const char* color)
{
    K k;
    static_cast<AnnotationBase&>(k) = AnnotationBase::fresh(page, bounds);
    k.color = QString::fromLatin1(color);
    return k;
}

// Five annotations on each page: ink, a filled shape, a text box, a
// highlight and a note, in turn.
std::vector<AnyAnnotation> mixedAnnotations()
{
    std::vector<AnyAnnotation> out;
    for (int i = 0; i < annotationCount; ++i) {
        const int page = i / (annotationCount / pageCount);
        const QRectF box(50 + (i % 2) * 260, 80 + (i % 5) * 130, 230, 100);
        switch (i % 5) {
        case 0: {
            auto ink = placed<InkAnnotation>(page, box, "#C02020");
            for (int s = 0; s < 3; ++s) {
                std::vector<QPointF> stroke;
                for (int p = 0; p < 40; ++p)
                    stroke.emplace_back(box.left() + p * 5, box.top() + 20 + s * 25 + (p % 5) * 4);
                ink.strokes.push_back(stroke);
            }
            ink.lineWidth = 2;
            out.push_back(ink);
            break;
        }
        case 1: {
            auto shape = placed<ShapeAnnotation>(page, box, "#2050C0");
            shape.shapeType = i % 2 ? ShapeType::circle : ShapeType::rectangle;
            shape.startPoint = box.topLeft();
            shape.endPoint = box.bottomRight();
            shape.lineWidth = 2;
            shape.fillColor = QStringLiteral("#A0D0A0");
            out.push_back(shape);
            break;
        }
        case 2: {
            auto text = placed<FreeTextAnnotation>(page, box, "#202020");
            text.text = QStringLiteral("Annotation %1 on page %2").arg(i).arg(page + 1);
            text.borderColor = QStringLiteral("#C02020");
            out.push_back(text);
            break;
        }
        case 3: {
            auto mark = placed<TextMarkupAnnotation>(page, QRectF(box.left(), box.top(), 200, 40), "#F0C020");
            mark.markupType = TextMarkupType::highlight;
            mark.opacity = 0.4; // the highlighter's own default
            mark.quads = {QRectF(box.left(), box.top(), 200, 18), QRectF(box.left(), box.top() + 22, 160, 18)};
            out.push_back(mark);
            break;
        }
        default: {
            auto note = placed<StickyNoteAnnotation>(page, QRectF(box.topLeft(), QSizeF(24, 24)), "#E0A000");
            note.text = QStringLiteral("Note %1").arg(i);
            out.push_back(note);
            break;
        }
        }
    }
    return out;
}

// What the editor does: load the annotations as models (from the sidecar the
// editor keeps when `fromSidecar`, else read from the PDF's own annotations),
// take the native ones off the pages, then export.
int flattenOnce(const QString& in, const QString& out, bool fromSidecar)
{
    QElapsedTimer timer;
    timer.start();
    PdfResult<PdfDocument> opened = PdfDocument::openFile(in);
    if (!opened.ok())
        return 1;
    PdfDocument document = opened.value();
    FlattenedExport::Request request;
    if (fromSidecar) {
        AnnotationStorageService storage;
        request.annotations = storage.loadAnnotations(in).annotations;
        if (request.annotations.empty())
            return 4;
        NativePDFAnnotationConverter::removeManagedAnnotations(document);
    } else {
        ImageStorageService images;
        const auto extracted = NativePDFAnnotationConverter::extractWithSources(document, &images);
        NativePDFAnnotationConverter::removeManagedAnnotations(document,
                                                               NativePDFAnnotationConverter::rebuiltTest(extracted));
        for (const auto& item : extracted)
            request.annotations.push_back(item.model);
    }
    request.document = document;
    const qint64 loaded = timer.elapsed();
    const auto flat = FlattenedExport::make(request);
    const bool written = flat.ok() && FlattenedExport::write(flat.value(), out).ok();
    if (qEnvironmentVariableIsSet("DAVU_BENCH_PHASES"))
        std::fprintf(stderr, "load %lld ms, export %lld ms\n", loaded, timer.elapsed() - loaded);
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
        return flattenOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), true);
    if (argc == 4 && std::strcmp(argv[1], "--flatten-importing") == 0)
        return flattenOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), false);
    if (QStandardPaths::findExecutable(QStringLiteral("mutool")).isEmpty()) {
        std::printf("mutool not installed: comparison skipped\n");
        return 0;
    }
    bench::pinToTwoCores();
    QTemporaryDir dir;
    dir.setAutoRemove(!qEnvironmentVariableIsSet("DAVU_BENCH_KEEP"));
    if (!dir.autoRemove())
        std::printf("files kept in %s\n", qPrintable(dir.path()));
    const QString plain = bench::ghostscriptDocument(dir.path(), pageCount);
    const QString annotated = dir.filePath(QStringLiteral("annotated.pdf"));
    if (plain.isEmpty()) {
        std::printf("could not make the document (needs Ghostscript and qpdf)\n");
        return 1;
    }
    // The editor's own folders (its sidecars) inside the temporary folder;
    // the child processes inherit them.
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(dir.filePath(QStringLiteral("Documents"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    PdfResult<PdfDocument> base = PdfDocument::openFile(plain);
    const std::vector<AnyAnnotation> annotations = mixedAnnotations();
    if (!base.ok() || !NativePDFAnnotationConverter::save(annotations, base.value(), annotated).ok()
        || AnnotationStorageService().saveAnnotations(annotations, std::nullopt, annotated)) {
        std::printf("could not write the annotated document and its sidecar\n");
        return 1;
    }

    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString imported = dir.filePath(QStringLiteral("imported.pdf"));
    const QString theirs = dir.filePath(QStringLiteral("mutool.pdf"));
    const QString self = QCoreApplication::applicationFilePath();
    constexpr int runs = 5;
    const QStringList theirsArgs{QStringLiteral("convert"), QStringLiteral("-F"), QStringLiteral("pdf"),
                                 QStringLiteral("-o"), theirs, annotated};
    const bench::Comparison fromSidecar =
        bench::compare(self, {QStringLiteral("--flatten"), annotated, ours}, QStringLiteral("mutool"), theirsArgs, runs);
    const bench::Comparison importing = bench::compare(self, {QStringLiteral("--flatten-importing"), annotated, imported},
                                                       QStringLiteral("mutool"), theirsArgs, runs);
    std::printf("flattened export, %d pages, %d annotations (annotated file %.1f MB; ours %.1f MB, mutool %.1f MB)\n",
                pageCount, annotationCount, QFileInfo(annotated).size() / 1e6, QFileInfo(ours).size() / 1e6,
                QFileInfo(theirs).size() / 1e6);
    bench::printComparison("  ours, annotations from the sidecar (the editor's usual state), vs mutool convert "
                           "(target <= 1.2)",
                           fromSidecar);
    bench::printComparison("  ours, annotations first read from the PDF, vs mutool convert", importing);
    return fromSidecar.ok && importing.ok ? 0 : 1;
}
