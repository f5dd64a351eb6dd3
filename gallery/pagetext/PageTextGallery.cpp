// A page before and after a text edit: one word taken out, covered and
// replaced; and a scanned page with its recognized lines outlined.
#include "Gallery.h"

#include "pagetext/PDFTextEditEngine.h"
#include "pagetext/PageOCRService.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfSelection.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

using namespace davu;

namespace {

// Makes two before-and-after style checks of page text: an edit that swaps one word, and text
// recognition on a drawn scan. For the edit, a small PDF is built in memory, rendered, searched
// for a word, passed through the edit engine and rendered again. For the scan, an image with
// lettering becomes a page, is recognized, and the found lines and blocks are drawn over the
// recognizer's own page image. Both stop quietly when a step yields nothing.
QByteArray sourcePdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QPointF(40, 80), QStringLiteral("The meeting is on Monday at ten."));
    painter.drawText(QPointF(40, 110), QStringLiteral("Please bring the quarterly figures."));
    painter.end();
    return buffer.data();
}

// Returns a null image when the data won't open or the page won't render; save() then prints
// FAILED rather than writing a file.
QImage render(const QByteArray& pdf)
{
    auto doc = PdfDocument::openData(pdf);
    if (!doc.ok())
        return {};
    auto image = doc.value().page(0).render(QRectF(), 2.0);
    return image.ok() ? image.value() : QImage();
}

} // namespace

DAVU_GALLERY(textEditBeforeAfter)
{
    const QByteArray input = sourcePdf();
    save(render(input), out, "edit-before");
    auto doc = PdfDocument::openData(input);
    if (!doc.ok())
        return;
    const auto found = doc.value().findString(QStringLiteral("Monday"));
    if (found.isEmpty())
        return;
    // Only the first match counts, and its bounds set the removed region, the cover and the new
    // text's place.
    const QRectF word = found.first().bounds(doc.value().page(0));
    auto text = std::make_shared<QTextDocument>();
    QFont font(QStringLiteral("DejaVu Serif"));
    // At 96 dots per inch, 13.5 points is 13.5 × 96 / 72 = 18 pixels, the size of the original
    // lettering.
    font.setPointSizeF(13.5);
    text->setDefaultFont(font);
    // A text document has a margin by default, which would push the new word away from the frame's
    // corner.
    text->setDocumentMargin(0);
    text->setPlainText(QStringLiteral("Friday"));
    PDFTextEditEngine::EditRequest request;
    request.removeRegions = {word};
    request.cover = PDFTextEditEngine::CoverPatch{{word}, QColor(255, 250, 205)};
    request.patchText = text;
    // Reaches 2 units beyond the word at each end vertically, so a height of 20 gives 24. The
    // width is fixed at 80 rather than taken from the old word.
    request.patchFrame = QRectF(word.x(), word.y() - 2, 80, word.height() + 4);
    auto edited = PDFTextEditEngine::apply(request, input);
    if (edited.ok())
        save(render(edited.value()), out, "edit-after");
}

DAVU_GALLERY(recognizedScan)
{
    QImage scan(1240, 1754, QImage::Format_RGB888); // A4 at 150 per inch
    scan.fill(QColor(246, 244, 236));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // page is made from it.
        QPainter p(&scan);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(36);
        p.setFont(font);
        p.setPen(QColor(30, 40, 120));
        p.drawText(QPointF(120, 300), QStringLiteral("Báo cáo quý ba"));
        p.setPen(QColor(20, 20, 20));
        p.drawText(QPointF(120, 360), QStringLiteral("Revenue grew in every region."));
    }
    auto doc = PdfDocument::create();
    // 1240 pixels over 595 points is about 2.08 pixels per point, the same as 150 / 72.
    auto page = doc.insertImagePage(scan, QSizeF(595, 842), 0);
    if (!page.ok())
        return;
    auto result = PageOCRService::recognize(page.value());
    if (!result)
        return;
    QImage image = result->pageImage.convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    for (const PageTextBlock& block : PageOCRService::textBlocks(*result, 0, {})) {
        for (const QRectF& line : block.lineRects) {
            p.setPen(QPen(block.color, 3));
            p.setBrush(Qt::NoBrush);
            // Recognized lines are in page coordinates and have to be mapped back to pixels before
            // drawing.
            p.drawRect(result->pageToImage.mapRect(line));
        }
        const QRectF box = result->pageToImage.mapRect(block.pageRect);
        // A 40 pixel swatch beside the block shows its background colour; magenta means none was
        // found.
        p.fillRect(QRectF(box.right() + 10, box.top(), 40, 40), block.backgroundColor.value_or(Qt::magenta));
        p.setPen(Qt::red);
        p.drawText(box.bottomLeft() + QPointF(0, 30), block.text);
    }
    p.end();
    save(image, out, "recognized-scan");
}
