#include "PdfAnnotationRenderScope.h"

#include "PdfAnnotationRenderCache.h"
#include "PdfDocument.h"
#include "base/PdfDocumentState.h"

namespace davu {

namespace detail {

void dropRenderedPage(AnnotationRenderCache* cache)
{
    if (!cache || !cache->page)
        return;
    fz_drop_page(mu::context(), reinterpret_cast<fz_page*>(cache->page));
    cache->page = nullptr;
    cache->pageObjectNumber = 0;
    cache->annotations.clear();
}

void dropRenderCache(AnnotationRenderCache* cache)
{
    dropRenderedPage(cache);
    for (const auto& [text, font] : cache->fonts)
        pdf_drop_font(mu::context(), font);
    cache->fonts.clear();
}

} // namespace detail

struct PdfAnnotationRenderScope::State {
    std::shared_ptr<PdfDocumentState> doc;
    detail::AnnotationRenderCache cache;
    detail::AnnotationRenderCache* previous = nullptr;
};

PdfAnnotationRenderScope::PdfAnnotationRenderScope(const PdfDocument& document) : d(std::make_unique<State>())
{
    d->doc = document.d;
    if (!d->doc)
        return;
    DocLock lock(d->doc->mutex);
    // Scopes nest: the innermost one keeps the page.
    d->previous = d->doc->renderCache;
    d->doc->renderCache = &d->cache;
}

PdfAnnotationRenderScope::~PdfAnnotationRenderScope()
{
    if (!d->doc)
        return;
    DocLock lock(d->doc->mutex);
    detail::dropRenderCache(&d->cache);
    d->doc->renderCache = d->previous;
}

} // namespace davu
