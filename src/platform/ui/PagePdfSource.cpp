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

std::vector<PageGeometry> PagePdfSource::allGeometry() const
{
    std::vector<PageGeometry> all;
    const QList<PdfPageFrame> frames = m_document.pageFrames();
    all.reserve(frames.size());
    for (const PdfPageFrame& f : frames)
        all.push_back(PageGeometry{f.cropBox, f.rotation});
    return all;
}

PageRenderResult PagePdfSource::render(int index, double scale, const QRect& region, const PdfRenderCookie& cookie)
{
    const PdfPage page = m_document.page(index);
    if (page.isNull())
        return {};
    // Pixels at `scale` → display-space points, which the page renders back
    // to exactly this many pixels.
    const QRectF points(region.x() / scale, region.y() / scale, region.width() / scale, region.height() / scale);
    PdfRenderOptions options;
    options.cookie = &cookie;
    options.timeLimitMs = m_timeLimitMs;
    // 32-bit pixels paint much faster than packed RGB.
    options.rgb32 = true;
    PdfResult<QImage> image = page.render(points, scale, options);
    if (!image)
        return {QImage(), image.error().code == PdfErrorCode::TimedOut};
    return {image.value()};
}

} // namespace davu
