// A picture in memory put in as a page: apart from the pages put in from
// encoded images, so a program that draws no picture links no image code.
#include <QBuffer>
#include <QImage>

#include "PdfDocument.h"
#include "PdfPage.h"

namespace davu {

PdfResult<PdfPage> PdfDocument::insertImagePage(const QImage& image, const QSizeF& sizeInPoints, int index)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return PdfResult<PdfPage>::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("image cannot be encoded")));
    return insertImagePage(png, sizeInPoints, index);
}

} // namespace davu
