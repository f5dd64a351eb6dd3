#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "PdfAnnotation.h"
#include "base/PdfDocumentState.h"
#include "PdfPage.h"
#include "base/PdfTreePages.h"
#include "platform/core/Allocator.h"

namespace davu {
namespace detail {

// Our drawing, recorded by Qt's PDF writer as a one-page PDF exactly
// `pageSize` points large (whole points: the writer rounds page sizes).
QByteArray recordDrawing(const PdfAppearanceDrawer& draw, const QSizeF& size, const QSize& pageSize)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(pageSize), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        writer.setCreator(QString());
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, size);
        painter.end();
    }
    return bytes;
}

} // namespace detail

namespace {

struct PendingDrawing {
    std::shared_ptr<PdfAnnotationState> annotation;
    QSizeF size;
    QSize pageSize;
};

// Many drawings recorded as the pages of one PDF, so that they are parsed
// once and share the fonts they embed.
QByteArray recordDrawings(const std::vector<PendingDrawing>& drawings)
{
    auto layout = [](const QSize& pageSize) {
        return QPageLayout(QPageSize(QSizeF(pageSize), QPageSize::Point, QString(), QPageSize::ExactMatch),
                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    };
    // The writer takes and drops two blocks of 10 MB for every page: a run
    // of many takes them from the heap. A few map their own: giving the
    // heap's free pages back after the run walks the whole heap, which
    // with a large document open costs far more than a few mappings.
    std::optional<HeapForLargeBlocks> heap;
    if (drawings.size() >= 16)
        heap.emplace();
    QByteArray bytes;
    // Room for the usual few kilobytes per drawing up front: growing a
    // buffer of megabytes step by step copies it over and over.
    bytes.reserve(qsizetype(drawings.size()) * 4096 + 65536);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageLayout(layout(drawings.front().pageSize));
        writer.setCreator(QString());
        QPainter painter(&writer);
        for (size_t i = 0; i < drawings.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layout(drawings[i].pageSize));
                writer.newPage();
            }
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            drawings[i].annotation->drawer(painter, drawings[i].size);
            painter.restore();
        }
        painter.end();
    }
    return bytes;
}

// What the drawings of one write share: equal resource dictionaries become
// one object, and an opaque drawing equal to an earlier one (a signature
// placed twice, the same stamp) reuses that drawing's form.
struct GraftCache {
    struct Placed {
        pdf_obj* form;  // the first annotation's own /AP /N
        fz_rect rect;   // where that form draws
    };
    std::unordered_map<QByteArray, pdf_obj*> resources; // printed dictionary -> object
    std::unordered_map<QByteArray, Placed> drawings;    // content, resources, size -> form

    ~GraftCache()
    {
        fz_context* ctx = mu::context();
        for (auto& [text, obj] : resources)
            pdf_drop_obj(ctx, obj);
        for (auto& [key, placed] : drawings)
            pdf_drop_obj(ctx, placed.form);
    }
};

struct Graft {
    pdf_document* target;
    pdf_obj* annot;
    fz_rect rect;
    pdf_document* source; // the recorded drawings
    int page;             // the drawing's page in `source`
    pdf_graft_map* map;   // shared by the grafts from one source
    const char* blendMode; // a PDF blend mode's name; none for normal
    double opacity; // below 1: the drawing is a transparency group painted at it
    GraftCache* cache;
};

QByteArray printed(fz_context* ctx, pdf_obj* obj)
{
    size_t length = 0;
    char* text = pdf_sprint_obj(ctx, nullptr, 0, &length, obj, 1, 0);
    QByteArray bytes(text, qsizetype(length));
    fz_free(ctx, text);
    return bytes;
}

// The key under which equal drawings meet: their content, their resources
// as the source names them, and the size they are placed at.
QByteArray drawingKey(fz_context* ctx, pdf_obj* page, const fz_rect& rect)
{
    QByteArray key = printed(ctx, pdf_resolve_indirect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources))));
    key += printed(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox)));
    key += QByteArray::number(std::lround((rect.x1 - rect.x0) * 100)) + ' '
        + QByteArray::number(std::lround((rect.y1 - rect.y0) * 100)) + '\n';
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    const int parts = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : (contents ? 1 : 0);
    for (int i = 0; i < parts; ++i) {
        fz_buffer* raw = pdf_load_raw_stream(ctx, pdf_is_array(ctx, contents) ? pdf_array_get(ctx, contents, i) : contents);
        unsigned char* data = nullptr;
        const size_t size = fz_buffer_storage(ctx, raw, &data);
        key.append(reinterpret_cast<const char*>(data), qsizetype(size));
        fz_drop_buffer(ctx, raw);
    }
    return key;
}

// The form's resources replaced by an equal dictionary already written.
void shareResources(fz_context* ctx, pdf_document* doc, pdf_obj* form, GraftCache& cache)
{
    pdf_obj* resources = pdf_dict_get(ctx, form, PDF_NAME(Resources));
    if (!resources)
        return;
    const QByteArray text = printed(ctx, pdf_resolve_indirect(ctx, resources));
    auto found = cache.resources.find(text);
    if (found != cache.resources.end()) {
        pdf_dict_put(ctx, form, PDF_NAME(Resources), found->second);
        return;
    }
    pdf_obj* shared = pdf_is_indirect(ctx, resources) ? pdf_keep_obj(ctx, resources) : pdf_add_object(ctx, doc, resources);
    if (!pdf_is_indirect(ctx, resources))
        pdf_dict_put(ctx, form, PDF_NAME(Resources), shared);
    cache.resources.emplace(text, shared);
}

// A form that draws `inner` (placed at `innerRect`) at `rect` instead,
// through the wrapper the blend mode and opacity need.
pdf_obj* wrapperForm(fz_context* ctx, const Graft& g, pdf_obj* inner, const char* placement, bool translucent)
{
    fz_buffer* outer = nullptr;
    pdf_obj* outerDict = nullptr;
    pdf_obj* form = nullptr;
    fz_var(outer);
    fz_var(outerDict);
    fz_var(form);
    fz_try(ctx)
    {
        outer = fz_new_buffer(ctx, 64);
        fz_append_printf(ctx, outer, "q %s%s%s /Fm0 Do Q\n", g.blendMode ? "/GsM gs " : "",
                         translucent ? "/GsA gs " : "", placement);
        outerDict = pdf_new_dict(ctx, g.target, 5);
        pdf_dict_put(ctx, outerDict, PDF_NAME(Type), PDF_NAME(XObject));
        pdf_dict_put(ctx, outerDict, PDF_NAME(Subtype), PDF_NAME(Form));
        pdf_dict_put_rect(ctx, outerDict, PDF_NAME(BBox), g.rect);
        pdf_dict_put_matrix(ctx, outerDict, PDF_NAME(Matrix), fz_identity);
        pdf_obj* resources = pdf_dict_put_dict(ctx, outerDict, PDF_NAME(Resources), 1);
        pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
        pdf_dict_puts(ctx, xobjects, "Fm0", inner);
        if (g.blendMode || translucent) {
            pdf_obj* states = pdf_dict_put_dict(ctx, resources, PDF_NAME(ExtGState), 2);
            if (g.blendMode) {
                pdf_obj* gs = pdf_dict_puts_dict(ctx, states, "GsM", 1);
                pdf_dict_put_name(ctx, gs, PDF_NAME(BM), g.blendMode);
            }
            if (translucent) {
                pdf_obj* gs = pdf_dict_puts_dict(ctx, states, "GsA", 2);
                pdf_dict_put_real(ctx, gs, PDF_NAME(ca), g.opacity);
                pdf_dict_put_real(ctx, gs, PDF_NAME(CA), g.opacity);
            }
        }
        form = pdf_add_stream(ctx, g.target, outer, outerDict, 0);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, outerDict);
        fz_drop_buffer(ctx, outer);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return form;
}

// Brings the recorded page into the annotation's document as a Form XObject
// and makes it the /AP /N, its /BBox the /Rect: an opaque drawing directly,
// under a /Matrix that puts the drawing's top-left corner on the /Rect's;
// one with a blend mode or opacity inside a wrapper form that sets them.
// Plain C-style: runs under fz_try.
mu::Caught graftAppearance(fz_context* ctx, const Graft& g)
{
    pdf_obj* inner = nullptr;
    pdf_obj* form = nullptr;
    fz_var(inner);
    fz_var(form);
    mu::Caught caught;
    fz_try(ctx)
    {
        pdf_obj* page = detail::lookupPageObject(ctx, g.source, g.page);
        const fz_rect media = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox)));
        const bool translucent = g.opacity < 1;
        const bool plain = !translucent && !g.blendMode;
        const QByteArray key = plain ? drawingKey(ctx, page, g.rect) : QByteArray();
        const auto earlier = plain ? g.cache->drawings.find(key) : g.cache->drawings.end();
        if (earlier != g.cache->drawings.end()) {
            // The same drawing elsewhere: moved there by a small wrapper.
            const fz_rect at = earlier->second.rect;
            char placement[96];
            fz_snprintf(placement, sizeof placement, "1 0 0 1 %g %g cm", g.rect.x0 - at.x0, g.rect.y1 - at.y1);
            form = wrapperForm(ctx, g, earlier->second.form, placement, false);
        } else {
            inner = detail::pageForm(ctx, g.map, g.target, page);
            shareResources(ctx, g.target, inner, *g.cache);
            if (plain) {
                const float w = g.rect.x1 - g.rect.x0, h = g.rect.y1 - g.rect.y0;
                pdf_dict_put_rect(ctx, inner, PDF_NAME(BBox), fz_make_rect(media.x0, media.y1 - h, media.x0 + w, media.y1));
                pdf_dict_put_matrix(ctx, inner, PDF_NAME(Matrix),
                                    fz_translate(g.rect.x0 - media.x0, g.rect.y1 - media.y1));
                form = pdf_keep_obj(ctx, inner);
                g.cache->drawings.emplace(key, GraftCache::Placed{pdf_keep_obj(ctx, inner), g.rect});
            } else {
                if (translucent && !pdf_dict_get(ctx, inner, PDF_NAME(Group))) {
                    // A group: the drawing is composed first and then laid on
                    // the page at the opacity, as one.
                    pdf_obj* group = pdf_dict_put_dict(ctx, inner, PDF_NAME(Group), 2);
                    pdf_dict_put(ctx, group, PDF_NAME(Type), PDF_NAME(Group));
                    pdf_dict_put(ctx, group, PDF_NAME(S), PDF_NAME(Transparency));
                }
                char placement[96];
                fz_snprintf(placement, sizeof placement, "1 0 0 1 %g %g cm", g.rect.x0 - media.x0, g.rect.y1 - media.y1);
                form = wrapperForm(ctx, g, inner, placement, translucent);
            }
        }
        pdf_obj* ap = pdf_dict_put_dict(ctx, g.annot, PDF_NAME(AP), 1);
        pdf_dict_put(ctx, ap, PDF_NAME(N), form);
        pdf_dict_del(ctx, g.annot, PDF_NAME(AS));
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, form);
        pdf_drop_obj(ctx, inner);
    }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

// Opens the recorded drawings and grafts page i into drawings[i]'s
// annotation as its /AP /N, through one graft map.
PdfStatus graftAll(const QByteArray& recorded, const std::vector<PendingDrawing>& drawings)
{
    fz_context* ctx = mu::context();
    fz_stream* stream = nullptr;
    pdf_document* source = nullptr;
    pdf_graft_map* map = nullptr;
    bool pageTree = false;
    pdf_document* target = drawings.front().annotation->doc->doc;
    mu::Caught caught = mu::guarded(ctx, [&] {
        stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(recorded.constData()), size_t(recorded.size()));
        source = pdf_open_document_with_stream(ctx, stream);
        // One drawing per page: look pages up through a map, not a walk each time.
        pdf_load_page_tree(ctx, source);
        pageTree = true;
        map = pdf_new_graft_map(ctx, target);
    });
    PdfStatus status;
    if (caught.failed()) {
        status = PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
    } else {
        GraftCache cache;
        for (size_t i = 0; i < drawings.size(); ++i) {
            PdfAnnotationState& a = *drawings[i].annotation;
            const fz_rect rect = pdf_to_rect(ctx, pdf_dict_get(ctx, a.obj, PDF_NAME(Rect)));
            const char* blendMode = a.appearanceBlendMode.isEmpty() ? nullptr : a.appearanceBlendMode.constData();
            const Graft g{target, a.obj, rect, source, int(i), map, blendMode, a.appearanceOpacity, &cache};
            caught = graftAppearance(ctx, g);
            if (caught.failed()) {
                status = PdfStatus::failure(mu::toError(caught, PdfErrorCode::WriteFailed));
                break;
            }
            a.appearanceStale = false;
        }
    }
    pdf_drop_graft_map(ctx, map);
    if (pageTree)
        pdf_drop_page_tree(ctx, source);
    pdf_drop_document(ctx, source);
    fz_drop_stream(ctx, stream);
    return status;
}

// The annotation's drawing with its sizes, or a failure for unusable bounds.
PdfResult<PendingDrawing> pending(const std::shared_ptr<PdfAnnotationState>& a)
{
    fz_context* ctx = mu::context();
    const fz_rect rect = pdf_to_rect(ctx, pdf_dict_get(ctx, a->obj, PDF_NAME(Rect)));
    const double w = double(rect.x1) - rect.x0, h = double(rect.y1) - rect.y0;
    if (!(w >= 0 && h >= 0 && w < 1e5 && h < 1e5))
        return PdfResult<PendingDrawing>::failure(
            pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("annotation bounds are unusable")));
    const QSize pageSize(std::max(1, int(std::ceil(w))), std::max(1, int(std::ceil(h))));
    return PendingDrawing{a, QSizeF(w, h), pageSize};
}

PdfStatus drawAll(const std::vector<PendingDrawing>& drawings)
{
    if (drawings.empty())
        return {};
    const QByteArray recorded = recordDrawings(drawings);
    if (recorded.isEmpty())
        return PdfStatus::failure(pdfError(PdfErrorCode::WriteFailed, QStringLiteral("appearance drawing failed")));
    return graftAll(recorded, drawings);
}

} // namespace

namespace detail {

PdfStatus drawAppearance(PdfAnnotationState& a)
{
    if (!a.drawer)
        return {};
    // A handle that is not shared: the state outlives this call.
    std::shared_ptr<PdfAnnotationState> self(&a, [](PdfAnnotationState*) {});
    PdfResult<PendingDrawing> one = pending(self);
    if (!one.ok())
        return PdfStatus::failure(one.error());
    return drawAll({one.value()});
}

PdfStatus materialiseAppearances(PdfDocumentState& state)
{
    std::vector<PendingDrawing> drawings;
    for (auto& [num, weak] : state.annotations) {
        auto annotation = weak.lock();
        if (!annotation || !annotation->drawer || !annotation->appearanceStale)
            continue;
        PdfResult<PendingDrawing> one = pending(annotation);
        if (!one.ok())
            return PdfStatus::failure(one.error());
        drawings.push_back(one.value());
    }
    return drawAll(drawings);
}

} // namespace detail

void PdfAnnotation::setAppearanceDrawer(Drawer draw)
{
    static constexpr detail::AppearanceDrawing drawing{&detail::drawAppearance, &detail::materialiseAppearances};
    detail::useAppearanceDrawing(drawing);
    if (!d)
        return;
    DocLock lock(d->doc->mutex);
    d->drawer = std::move(draw);
    d->appearanceStale = bool(d->drawer);
}

void PdfAnnotation::setAppearanceBlendMode(const QString& name)
{
    if (!d)
        return;
    DocLock lock(d->doc->mutex);
    // A name of letters only: it is written into the file as it stands.
    const bool usable =
        std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetter() && c.unicode() < 128; });
    d->appearanceBlendMode = usable && name != QLatin1String("Normal") ? name.toLatin1() : QByteArray();
    d->appearanceStale = bool(d->drawer);
}

void PdfAnnotation::setAppearanceOpacity(double opacity)
{
    if (!d)
        return;
    DocLock lock(d->doc->mutex);
    d->appearanceOpacity = std::clamp(opacity, 0.0, 1.0);
    d->appearanceStale = bool(d->drawer);
}

PdfStatus PdfAnnotation::updateAppearance()
{
    if (!d)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("null annotation")));
    DocLock lock(d->doc->mutex);
    return detail::drawAppearance(*d);
}

bool PdfAnnotation::hasPendingDrawing() const
{
    if (!d)
        return false;
    DocLock lock(d->doc->mutex);
    return d->drawer && d->appearanceStale;
}

} // namespace davu
