// Page images with annotations drawn over the page, and the first page of an
// export with a burnt-in redaction, as the export service makes them.
#include "Gallery.h"

#include "interchange/NativePDFAnnotationConverter.h"
#include "tools/export/PDFExportService.h"

using namespace davu;

namespace {

// Shows what the export service produces: page images with sample annotations over them, and a
// redacted file read back from disk. The page is a tiny PDF written by hand in memory, so its text
// position is known exactly. Small helpers fill annotation models with bounds and colour and add
// the measurement details, and the renders pass these models to the service beside the opened
// document. The redacted export is reopened before drawing, so its picture comes from the written
// file and not from the models.
template <typename K>
K at(const QRectF& bounds, const QString& color)
{
    K k;
    static_cast<AnnotationBase&>(k) = AnnotationBase::fresh(0, bounds);
    k.color = color;
    return k;
}

MeasureAnnotation measure(MeasureKind kind, std::vector<QPointF> vertices, bool closed)
{
    auto m = at<MeasureAnnotation>(QRectF(), "#E8402A");
    m.kind = kind;
    m.vertices = std::move(vertices);
    m.isClosed = closed;
    m.scale = MeasureScale{1, MeasureUnit::inch, 10, MeasureUnit::ft, 1};
    m.lineWidth = 2;
    if (kind == MeasureKind::area)
        m.fillColor = QStringLiteral("#E8402A");
    // Replaces the empty rectangle given at creation, and comes after the vertices it is worked
    // out from.
    m.bounds = m.computedBounds();
    return m;
}

std::vector<AnyAnnotation> sample()
{
    auto highlight = at<TextMarkupAnnotation>(QRectF(40, 740, 260, 16), "#FFD000");
    // The marked area is a single quad equal to the bounds.
    highlight.quads = {highlight.bounds};
    auto text = at<FreeTextAnnotation>(QRectF(330, 680, 220, 60), "#202020");
    text.text = QStringLiteral("A text box over the page");
    text.backgroundColor = QStringLiteral("#E0F0FF");
    return {AnyAnnotation(highlight),
            AnyAnnotation(text),
            AnyAnnotation(measure(MeasureKind::distance, {{60, 600}, {300, 640}}, false)),
            AnyAnnotation(measure(MeasureKind::perimeter, {{60, 420}, {220, 420}, {160, 520}}, true)),
            AnyAnnotation(measure(MeasureKind::area, {{320, 420}, {520, 420}, {520, 560}, {320, 560}}, true)),
            AnyAnnotation(measure(MeasureKind::angle, {{200, 200}, {80, 260}, {220, 330}}, false)),
            AnyAnnotation(at<AudioAnnotation>(QRectF(360, 220, 40, 40), "#5E5CE6")),
            AnyAnnotation(at<FileAttachAnnotation>(QRectF(430, 220, 40, 50), "#0A84FF")),
            AnyAnnotation(at<RedactAnnotation>(QRectF(40, 100, 200, 40), "#000000"))};
}

QByteArray textPage()
{
    // One Helvetica line at the top of a US Letter page.
    const QByteArray content = "BT /F1 14 Tf 40 745 Td (Quarterly figures, confidential part) Tj ET";
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    const QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        // Noted before the object is added, because the table at the end needs the byte where each
        // object starts. The first is 9, the length of the header line.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Six entries: the free entry 0 that the format requires and the five objects.
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, hence the padding to ten digits and the space before
    // the line break. Offset 9 becomes "0000000009 00000 n ".
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

DAVU_GALLERY(pageImages)
{
    auto document = PdfDocument::openData(textPage());
    if (!document.ok())
        return;
    PdfDocument doc = document.value();
    save(PDFExportService::pageImage(doc.page(0), sample(), nullptr, 600, PdfBox::Crop), out, "page-image");
    // Turns the page in the open document while the same models are passed again, so the second
    // picture shows whether annotations follow the rotation.
    doc.page(0).setRotation(90);
    save(PDFExportService::pageImage(doc.page(0), sample(), nullptr, 600, PdfBox::Crop), out, "page-image-rotated");
}

DAVU_GALLERY(redactedExport)
{
    auto document = PdfDocument::openData(textPage());
    if (!document.ok())
        return;
    PdfDocument doc = document.value();
    // Covers x from 200 to 430 and y from 735 to 765. The text starts at x 40 on baseline 745, so
    // the beginning of the line stays readable and a later part falls under the box.
    auto redact = at<RedactAnnotation>(QRectF(200, 735, 230, 30), "#000000");
    auto note = at<ShapeAnnotation>(QRectF(40, 600, 200, 80), "#2050C0");
    // The shape's end points are opposite corners of its bounds, (40, 600) and (240, 680).
    note.startPoint = note.bounds.topLeft();
    note.endPoint = note.bounds.bottomRight();
    note.lineWidth = 3;
    auto file = PDFExportService::exportWithRedactions(doc, {AnyAnnotation(redact), AnyAnnotation(note)}, {});
    if (!file)
        return;
    // The export is reached through its file name, so the returned file object is kept until the
    // picture is done.
    auto back = PdfDocument::openFile(file.value()->fileName());
    if (!back.ok())
        return;
    if (auto image = back.value().page(0).render(QRectF(), 1); image.ok())
        save(image.value(), out, "redacted-export");
}
