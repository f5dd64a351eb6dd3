// Measurements as other readers see them after a save: the written appearance
// drawn by MuPDF and by Poppler.
#include "Gallery.h"

#include "interchange/NativePDFAnnotationConverter.h"
#include "platform/pdf/PdfPage.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace davu;

namespace {

// Builds one measurement of each of four kinds, has the converter write them onto a blank 400 by
// 400 page, then draws the saved file through two readers. The helper fills a complete model, and
// the render stores all four in a PDF in a temporary folder. That file is then reopened for the
// first picture, and its path is handed to an outside program for the second. The save has to
// succeed before either reader runs; if it fails, or the file won't reopen, the render ends
// without pictures.
AnyAnnotation measure(MeasureKind kind, std::vector<QPointF> vertices, bool closed)
{
    MeasureAnnotation m;
    static_cast<AnnotationBase&>(m) = AnnotationBase::fresh(0, QRectF());
    m.color = QStringLiteral("#1060C0");
    m.kind = kind;
    m.vertices = std::move(vertices);
    m.isClosed = closed;
    m.scale = MeasureScale{1, MeasureUnit::cm, 2, MeasureUnit::m, 2};
    m.lineWidth = 2;
    m.borderStyle = kind == MeasureKind::perimeter ? BorderStyle::dashDot : BorderStyle::solid;
    if (kind == MeasureKind::area)
        m.fillColor = QStringLiteral("#1060C0");
    // Comes last because it works from the fields already set, such as the vertices.
    m.bounds = m.computedBounds();
    return AnyAnnotation(m);
}

} // namespace

DAVU_GALLERY(savedMeasurements)
{
    PdfDocument doc = PdfDocument::create();
    doc.insertBlankPage(QRectF(0, 0, 400, 400), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("measures.pdf"));
    const std::vector<AnyAnnotation> models{
        measure(MeasureKind::distance, {{30, 350}, {200, 370}}, false),
        measure(MeasureKind::perimeter, {{230, 220}, {370, 220}, {300, 330}}, true),
        measure(MeasureKind::area, {{30, 40}, {180, 40}, {180, 160}, {30, 160}}, true),
        measure(MeasureKind::angle, {{330, 60}, {230, 100}, {340, 160}}, false)};
    if (!NativePDFAnnotationConverter::save(models, doc, path))
        return;
    PdfResult<PdfDocument> saved = PdfDocument::openFile(path);
    if (!saved.ok())
        return;
    if (PdfResult<QImage> mupdf = saved.value().page(0).render(QRectF(), 2); mupdf.ok())
        gallery::save(mupdf.value(), out, QStringLiteral("measures-mupdf"));
    // 144 dots per inch is 2 pixels per point, so the page comes out 800 pixels wide, matching the
    // scale of 2 used for MuPDF.
    const QString prefix = dir.filePath(QStringLiteral("poppler"));
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), path, prefix});
    // With -singlefile the program adds only ".png" to the prefix, no page number. If it isn't
    // installed or fails, the image loads as null and is skipped.
    const QImage poppler(prefix + QStringLiteral(".png"));
    if (!poppler.isNull())
        gallery::save(poppler, out, QStringLiteral("measures-poppler"));
}
