#include "platform/ui/PagePdfSource.h"

#include "platform/pdf/PdfPage.h"

namespace davu {

int PagePdfSource::pageCount() const
{
    return m_document.pageCount();
}

PageGeometry PagePdfSource::geometry(int index) const
{
    const PdfPage page = m_document.page(index);
    if (page.isNull())
        return {};
    return PageGeometry{page.cropBox(), page.rotation()};
}

QImage PagePdfSource::render(int index, double scale, const QRect& region)
{
    const PdfPage page = m_document.page(index);
    if (page.isNull())
        return {};
    // Pixels at `scale` → display-space points, which the page renders back
    // to exactly this many pixels.
    const QRectF points(region.x() / scale, region.y() / scale, region.width() / scale, region.height() / scale);
    PdfResult<QImage> image = page.render(points, scale);
    if (!image)
        return {};
    // 32-bit pixels paint much faster than packed RGB; convert here, off the UI thread.
    return image.value().convertToFormat(QImage::Format_RGB32);
}

} // namespace davu
