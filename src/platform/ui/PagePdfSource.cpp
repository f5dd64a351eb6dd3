#include "platform/ui/PagePdfSource.h"

#include "platform/pdf/PdfPage.h"

#include <algorithm>
#include <climits>

namespace davu {

int PagePdfSource::pageCount() const
{
    return m_document.pageCount();
}

PageGeometry PagePdfSource::geometry(int index) const
{
    if (!m_document.isReadablePage(index))
        return {};
    const PdfPage page = m_document.page(index);
    if (page.isNull())
        return {};
    return PageGeometry{page.cropBox(), page.rotation()};
}

std::vector<PageGeometry> PagePdfSource::allGeometry() const
{
    const int count = pageCount();
    const QList<PdfPageFrame> frames = m_document.pageFrames();
    // A tree too damaged to be read in one pass is read page by page.
    if (frames.size() != count)
        return PageSource::allGeometry();
    std::vector<PageGeometry> all;
    all.reserve(frames.size());
    for (const PdfPageFrame& f : frames)
        all.push_back(PageGeometry{f.cropBox, f.rotation});
    for (int index : m_document.unreadablePages()) {
        if (index >= 0 && index < count)
            all[size_t(index)] = {};
    }
    return all;
}

int PagePdfSource::timeLimitMs(int retry) const
{
    qint64 factor = 1;
    for (int i = 0; i < retry && factor < maxRetryFactor; ++i)
        factor *= 2;
    return int(std::min<qint64>(m_timeLimitMs * factor, INT_MAX));
}

PageRenderStatus PagePdfSource::unreadable() const
{
    // A file another program wrote into since (cut short, say) may fail a
    // page only until its bytes are back: the page is asked for again.
    return m_document.fileUnchanged() ? PageRenderStatus::Unreadable : PageRenderStatus::UnreadableForNow;
}

PageRenderResult PagePdfSource::render(int index, double scale, const QRect& region, const PdfRenderCookie& cookie,
                                       int retry)
{
    if (!m_document.isReadablePage(index))
        return {QImage(), unreadable()};
    const PdfPage page = m_document.page(index);
    if (page.isNull())
        return {QImage(), unreadable()};
    // Pixels at `scale` → display-space points, which the page renders back
    // to exactly this many pixels.
    const QRectF points(region.x() / scale, region.y() / scale, region.width() / scale, region.height() / scale);
    PdfRenderOptions options;
    options.cookie = &cookie;
    options.timeLimitMs = timeLimitMs(retry);
    // 32-bit pixels paint much faster than packed RGB.
    options.rgb32 = true;
    PdfResult<QImage> image = page.render(points, scale, options);
    if (image)
        return {image.value()};
    switch (image.error().code) {
    case PdfErrorCode::Aborted:
        return {QImage(), PageRenderStatus::Failed};
    case PdfErrorCode::TimedOut:
    case PdfErrorCode::OutOfMemory:
    case PdfErrorCode::TooLarge:
        return {QImage(), PageRenderStatus::Stopped};
    default:
        return {QImage(), unreadable()};
    }
}

} // namespace davu
