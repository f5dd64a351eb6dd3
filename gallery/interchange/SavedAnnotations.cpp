// Every kind of annotation as other readers see it after a save: the saved
// file drawn by MuPDF (our page renderer) and by Poppler.
#include "Gallery.h"

#include "interchange/NativePDFAnnotationConverter.h"
#include "model/AnyAnnotation.h"
#include "model/StampRegistry.h"
#include "model/StickerRegistry.h"
#include "platform/pdf/PdfPage.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace davu;

namespace {

// Fills in the common part of an annotation so that it sits 10 units inside its cell: a cell of
// 140 by 90 gives bounds of 120 by 70. Fields of the type itself keep their defaults.
template <typename K>
K at(const QRectF& cell, const QString& color)
{
    K k;
    static_cast<AnnotationBase&>(k) = AnnotationBase::fresh(0, cell.adjusted(10, 10, -10, -10));
    k.color = color;
    return k;
}

std::vector<AnyAnnotation> models()
{
    std::vector<AnyAnnotation> out;
    int n = 0;
    // Each call uses up one cell, four to a row, so it must be called once per annotation. The
    // sixth call has n = 5, which is column 1 of row 1, and returns a cell at (165, 605). The 24
    // annotations fill six rows, the last at y = 225, and the right edge at 595 stays within the
    // page width of 612.
    auto cell = [&]() {
        const int col = n % 4, row = n / 4;
        ++n;
        return QRectF(20 + col * 145, 700 - row * 95, 140, 90);
    };
    auto shape = [&](ShapeType type, double rotation, HatchPattern hatch, BorderStyle border) {
        auto s = at<ShapeAnnotation>(cell(), "#2050C0");
        s.shapeType = type;
        s.lineWidth = 2;
        s.fillColor = QStringLiteral("#9FD0A0");
        // Some shapes are drawn between two points and not from a box, so opposite corners of the
        // bounds are given to every shape.
        s.startPoint = s.bounds.topLeft();
        s.endPoint = s.bounds.bottomRight();
        s.rotation = rotation;
        s.hatchPattern = hatch;
        s.borderStyle = border;
        out.push_back(s);
    };
    shape(ShapeType::rectangle, 0, HatchPattern::none, BorderStyle::solid);
    shape(ShapeType::rectangle, 25, HatchPattern::none, BorderStyle::dashed);
    shape(ShapeType::rectangle, 15, HatchPattern::crosshatch, BorderStyle::solid);
    shape(ShapeType::circle, 30, HatchPattern::none, BorderStyle::dotted);
    shape(ShapeType::circle, 0, HatchPattern::dots, BorderStyle::solid);
    shape(ShapeType::cloud, 0, HatchPattern::none, BorderStyle::solid);
    shape(ShapeType::callout, 0, HatchPattern::none, BorderStyle::dashDot);
    shape(ShapeType::arrow, 0, HatchPattern::none, BorderStyle::solid);

    auto ink = at<InkAnnotation>(cell(), "#C02020");
    const QRectF b = ink.bounds;
    ink.strokes = {{b.bottomLeft(), b.center(), QPointF(b.right(), b.top() + 20), b.topRight()}};
    ink.lineWidth = 3;
    out.push_back(ink);
    auto brush = at<InkAnnotation>(cell(), "#C02020");
    brush.strokes = {{brush.bounds.bottomLeft(), brush.bounds.center(), brush.bounds.topRight()}};
    // Nested like the strokes, with one width for each point: three points in the one stroke, so
    // three widths.
    brush.pointWidths = std::vector<std::vector<double>>{{2, 8, 3}};
    out.push_back(brush);

    auto text = at<FreeTextAnnotation>(cell(), "#202020");
    text.text = QStringLiteral("Plain text box");
    text.borderColor = QStringLiteral("#C02020");
    out.push_back(text);
    auto turned = at<FreeTextAnnotation>(cell(), "#202020");
    turned.text = QStringLiteral("Turned, filled and framed");
    turned.rotation = 12;
    turned.autoSize = false;
    turned.backgroundColor = QStringLiteral("#FFF0A0");
    turned.borderColor = QStringLiteral("#2050C0");
    turned.textAlignment = TextAlignmentCode::center;
    out.push_back(turned);

    for (NoteIconType icon : {NoteIconType::comment, NoteIconType::star}) {
        auto note = at<StickyNoteAnnotation>(cell(), "#E0A000");
        // Cuts the bounds down to a square of 32, keeping the cell's corner, so the note has the
        // size of an icon.
        note.bounds = QRectF(note.bounds.topLeft(), QSizeF(32, 32));
        note.iconType = icon;
        note.text = QStringLiteral("A note");
        out.push_back(note);
    }
    for (TextMarkupType type : {TextMarkupType::highlight, TextMarkupType::underline, TextMarkupType::strikethrough,
                                TextMarkupType::squiggly}) {
        auto markup = at<TextMarkupAnnotation>(cell(), type == TextMarkupType::highlight ? "#F0C020" : "#C02020");
        markup.markupType = type;
        markup.bounds.setHeight(16);
        // Stands for two lines of text. The first takes 0 to 16 from the start of the bounds and
        // the second 24 to 40, which leaves a gap of 8.
        markup.quads = {markup.bounds, markup.bounds.translated(0, 24)};
        // Must follow the quads, which are made from the height of one line. The bounds then cover
        // both lines and are 40 high.
        markup.bounds = markup.bounds.united(markup.quads[1]);
        markup.opacity = type == TextMarkupType::highlight ? 0.6 : 1;
        out.push_back(markup);
    }
    auto poly = at<PolyShapeAnnotation>(cell(), "#2050C0");
    // The centre lies on the straight line between the corners before and after it, so the outline
    // is a triangle with one extra vertex.
    poly.vertices = {poly.bounds.bottomLeft(), poly.bounds.bottomRight(), poly.bounds.center(), poly.bounds.topLeft()};
    poly.fillColor = QStringLiteral("#9FD0A0");
    poly.lineWidth = 2;
    out.push_back(poly);
    auto sig = at<SignatureAnnotation>(cell(), "#102060");
    sig.kind = SignatureKind::text;
    sig.text = QStringLiteral("Ann Lee");
    out.push_back(sig);
    auto link = at<LinkAnnotation>(cell(), "#2050C0");
    link.urlString = QStringLiteral("example.org");
    out.push_back(link);
    out.push_back(at<RedactAnnotation>(cell(), "#000000"));
    auto stamp = at<StampAnnotation>(cell(), "#000000");
    // Takes the first image of the first group, so the registry must have at least one group with
    // an image in it. The sticker below relies on the same.
    stamp.imageAssetName = StampRegistry::groups().front().assetNames.front();
    stamp.rotation = -10;
    out.push_back(stamp);
    auto sticker = at<StickerAnnotation>(cell(), "#000000");
    sticker.imageAssetName = StickerRegistry::groups().front().assetNames.front();
    // Makes the sticker square, 70 by 70, by taking the width from the height.
    sticker.bounds.setWidth(sticker.bounds.height());
    out.push_back(sticker);
    return out;
}

} // namespace

DAVU_GALLERY(savedAnnotations)
{
    PdfDocument doc = PdfDocument::create();
    doc.insertBlankPage(QRectF(0, 0, 612, 792), 0);
    // Holds the saved PDF and Poppler's image and is removed at the end; what is kept goes to out.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.pdf"));
    // If the save or the reading back fails there is nothing to draw, and the entry ends without a
    // picture.
    if (!NativePDFAnnotationConverter::save(models(), doc, path))
        return;
    // Read back from the disk, so the picture shows what the file holds and not the models in
    // memory.
    PdfResult<PdfDocument> saved = PdfDocument::openFile(path);
    if (!saved.ok())
        return;
    PdfResult<QImage> mupdf = saved.value().page(0).render(QRectF(), 1.5);
    if (mupdf.ok())
        gallery::save(mupdf.value(), out, QStringLiteral("saved-mupdf"));
    const QString prefix = dir.filePath(QStringLiteral("poppler"));
    // execute waits for the program to end, so the image can be read on the next line. At 108 dots
    // per inch, 1.5 times the 72 points of an inch, the scale matches the MuPDF picture and the
    // two can be laid side by side. With -singlefile the output is the prefix plus .png, without a
    // page number.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("108"), QStringLiteral("-png"),
                                                   QStringLiteral("-singlefile"), path, prefix});
    const QImage poppler(prefix + QStringLiteral(".png"));
    // If pdftoppm is not installed or fails, there is no file to load and the image is null; the
    // MuPDF picture has been saved by then.
    if (!poppler.isNull())
        gallery::save(poppler, out, QStringLiteral("saved-poppler"));
}
