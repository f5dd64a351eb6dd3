#include "PdfAnnotationRenderScope.h"

#include "PdfAnnotationRenderCache.h"
#include "PdfDocument.h"
#include "base/PdfDocumentState.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace davu {
namespace {

struct BatchEntry {
    std::shared_ptr<PdfDocumentState> doc;
    std::unique_ptr<detail::AnnotationRenderCache> cache;
};

// The caches made for the batch standing on this thread.
thread_local std::vector<BatchEntry>* batch = nullptr;

// The fonts the batches of a thread loaded, by the text of their
// dictionaries, kept for its next batches: pictures come a page at a time,
// and the pages of a file mostly repeat the same few. Only fonts written
// whole in their dictionaries are kept (no object of a document), so they
// outlive the documents they were loaded for.
constexpr size_t kMostKeptFonts = 256;

struct ThreadFonts {
    std::unordered_map<std::string, pdf_font_desc*> fonts;
    ~ThreadFonts()
    {
        for (const auto& [text, font] : fonts)
            pdf_drop_font(mu::context(), font);
    }
};

ThreadFonts& threadFonts()
{
    // The thread's context first: it is then let go of after the fonts.
    mu::context();
    thread_local ThreadFonts kept;
    return kept;
}

} // namespace

namespace detail {

AnnotationRenderCache* renderCacheFor(const std::shared_ptr<PdfDocumentState>& doc)
{
    if (doc->renderCache || !batch)
        return doc->renderCache;
    auto made = std::make_unique<AnnotationRenderCache>();
    made->ofBatch = true;
    for (const auto& [text, font] : threadFonts().fonts)
        made->fonts.emplace(text, pdf_keep_font(mu::context(), font));
    doc->renderCache = made.get();
    batch->push_back({doc, std::move(made)});
    return doc->renderCache;
}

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
    // Scopes nest: the innermost one keeps the page. A batch's cache is not
    // handed back: the batch may end first, and its own end lets it go.
    d->previous = d->doc->renderCache && d->doc->renderCache->ofBatch ? nullptr : d->doc->renderCache;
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

PdfAnnotationRenderScope::Batch::Batch() : m_before(batch)
{
    batch = new std::vector<BatchEntry>;
}

PdfAnnotationRenderScope::Batch::~Batch()
{
    std::unordered_map<std::string, pdf_font_desc*>& kept = threadFonts().fonts;
    for (BatchEntry& entry : *batch) {
        DocLock lock(entry.doc->mutex);
        for (const auto& [text, font] : entry.cache->fonts)
            if (kept.size() < kMostKeptFonts && !kept.contains(text))
                kept.emplace(text, pdf_keep_font(mu::context(), font));
        detail::dropRenderCache(entry.cache.get());
        // Set over since by a scope, which hands back nothing of ours.
        if (entry.doc->renderCache == entry.cache.get())
            entry.doc->renderCache = nullptr;
    }
    delete batch;
    batch = static_cast<std::vector<BatchEntry>*>(m_before);
}

} // namespace davu
