#include "PdfAnnotation.h"
#include "PdfAnnotationRenderCache.h"
#include "base/PdfDocumentState.h"
#include "PdfPage.h"

#include <algorithm>
#include <vector>

namespace davu {

namespace {

// Replaces the inline dictionary at `index` of `annots` by a reference to a
// new object holding it; `ref` is then that reference (borrowed from the array).
bool ownObject(fz_context* ctx, pdf_document* doc, pdf_obj* annots, int index, pdf_obj** ref)
{
    pdf_obj* made = nullptr;
    mu::Caught caught = mu::guarded(ctx, [&] {
        made = pdf_add_object(ctx, doc, *ref);
        pdf_array_put(ctx, annots, index, made);
    });
    pdf_drop_obj(ctx, made);
    if (caught.failed())
        return false;
    *ref = pdf_array_get(ctx, annots, index);
    return true;
}

// A reference's number and generation: what tells two references apart.
quint64 referenceKey(fz_context* ctx, pdf_obj* ref)
{
    return (quint64(quint32(pdf_to_num(ctx, ref))) << 32) | quint32(pdf_to_gen(ctx, ref));
}

} // namespace

QList<PdfAnnotation> PdfPage::annotations() const
{
    QList<PdfAnnotation> list;
    if (!d)
        return list;
    DocLock lock(d->doc->mutex);
    fz_context* ctx = mu::context();
    pdf_obj* annots = pdf_dict_get(ctx, d->obj, PDF_NAME(Annots));
    const int n = pdf_array_len(ctx, annots);
    for (int i = 0; i < n; ++i) {
        pdf_obj* ref = pdf_array_get(ctx, annots, i);
        // A dictionary written inline has no number to key its handle by:
        // it becomes an object of its own first, the same entries in the
        // same place, as every other writer stores annotations.
        if (!pdf_is_indirect(ctx, ref) && pdf_is_dict(ctx, ref) && !ownObject(ctx, d->doc->doc, annots, i, &ref))
            continue;
        // Anything else (numbers, names, broken references) is no annotation.
        if (!pdf_is_indirect(ctx, ref) || !pdf_is_dict(ctx, ref))
            continue;
        auto state = detail::annotationState(d->doc, ref);
        state->page = d;
        list.append(PdfAnnotation(state));
    }
    return list;
}

namespace {

// Moves the annotation dictionary (with what it references, popup included)
// into `doc`. Plain C-style: runs under fz_try.
mu::Caught graftAnnotation(fz_context* ctx, pdf_document* doc, pdf_obj* annot, pdf_obj** result)
{
    pdf_graft_map* map = nullptr;
    fz_var(map);
    mu::Caught caught;
    fz_try(ctx)
    {
        // The old /P would drag its page along.
        pdf_dict_del(ctx, annot, PDF_NAME(P));
        pdf_obj* popup = pdf_dict_get(ctx, annot, PDF_NAME(Popup));
        if (popup)
            pdf_dict_del(ctx, popup, PDF_NAME(P));
        map = pdf_new_graft_map(ctx, doc);
        *result = pdf_graft_mapped_object(ctx, map, annot);
    }
    fz_always(ctx) { pdf_drop_graft_map(ctx, map); }
    fz_catch(ctx) { mu::copyCaught(ctx, caught); }
    return caught;
}

mu::Caught appendToAnnots(fz_context* ctx, pdf_obj* page, pdf_obj* annot)
{
    return mu::guarded(ctx, [&] {
        pdf_obj* annots = pdf_dict_get(ctx, page, PDF_NAME(Annots));
        if (!pdf_is_array(ctx, annots))
            annots = pdf_dict_put_array(ctx, page, PDF_NAME(Annots), 4);
        pdf_dict_put(ctx, annot, PDF_NAME(P), page);
        pdf_array_push(ctx, annots, annot);
        pdf_obj* popup = pdf_dict_get(ctx, annot, PDF_NAME(Popup));
        if (pdf_is_indirect(ctx, popup) && pdf_array_find(ctx, annots, popup) < 0) {
            pdf_dict_put(ctx, popup, PDF_NAME(P), page);
            pdf_array_push(ctx, annots, popup);
        }
    });
}

bool onAnyPage(PdfAnnotationState& a)
{
    auto page = a.page;
    if (!page)
        return false;
    fz_context* ctx = mu::context();
    return pdf_array_find(ctx, pdf_dict_get(ctx, page->obj, PDF_NAME(Annots)), a.obj) >= 0;
}

PdfStatus failed(PdfErrorCode code, const QString& message)
{
    return PdfStatus::failure(pdfError(code, message));
}

} // namespace

PdfStatus PdfPage::addAnnotation(const PdfAnnotation& annotation)
{
    if (!d || annotation.isNull())
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("null page or annotation"));
    PdfAnnotationState& a = *annotation.d;
    auto source = a.doc;
    std::scoped_lock lock(d->doc->mutex, source->mutex);
    if (onAnyPage(a))
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("annotation is already on a page"));
    fz_context* ctx = mu::context();
    detail::dropRenderedPage(d->doc->renderCache);
    if (source != d->doc) {
        pdf_obj* copy = nullptr;
        mu::Caught caught = graftAnnotation(ctx, d->doc->doc, a.obj, &copy);
        if (caught.failed())
            return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
        source->annotations.erase(pdf_to_num(ctx, a.obj));
        pdf_drop_obj(ctx, a.obj);
        a.obj = copy;
        a.doc = d->doc;
        d->doc->annotations[pdf_to_num(ctx, copy)] = annotation.d;
    }
    mu::Caught caught = appendToAnnots(ctx, d->obj, a.obj);
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    a.page = d;
    return {};
}

PdfStatus PdfPage::removeAnnotation(const PdfAnnotation& annotation)
{
    if (!d || annotation.isNull())
        return failed(PdfErrorCode::InvalidArgument, QStringLiteral("null page or annotation"));
    DocLock lock(d->doc->mutex);
    PdfAnnotationState& a = *annotation.d;
    if (a.doc != d->doc)
        return failed(PdfErrorCode::NotFound, QStringLiteral("annotation is not on this page"));
    detail::dropRenderedPage(d->doc->renderCache);
    fz_context* ctx = mu::context();
    int found = -1;
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* annots = pdf_dict_get(ctx, d->obj, PDF_NAME(Annots));
        found = pdf_array_find(ctx, annots, a.obj);
        if (found < 0)
            return;
        pdf_array_delete(ctx, annots, found);
        // Its popup goes too, or the popup's /Parent would keep it alive in the file.
        pdf_obj* popup = pdf_dict_get(ctx, a.obj, PDF_NAME(Popup));
        const int popupAt = popup ? pdf_array_find(ctx, annots, popup) : -1;
        if (popupAt >= 0) {
            pdf_array_delete(ctx, annots, popupAt);
            // Its handle must not go on naming a page that no longer lists it.
            if (auto slot = d->doc->annotations.find(pdf_to_num(ctx, popup)); slot != d->doc->annotations.end())
                if (auto state = slot->second.lock())
                    state->page.reset();
        }
    });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    if (found < 0) {
        if (a.page == d)
            a.page.reset();
        return failed(PdfErrorCode::NotFound, QStringLiteral("annotation is not on this page"));
    }
    a.page.reset();
    return {};
}

int PdfPage::removeAnnotations(const QList<PdfAnnotation>& annotations)
{
    if (!d)
        return 0;
    DocLock lock(d->doc->mutex);
    detail::dropRenderedPage(d->doc->renderCache);
    fz_context* ctx = mu::context();
    int found = 0;
    std::vector<PdfAnnotationState*> taken, notFound;
    std::vector<int> popups; // object numbers of the popups that went along
    mu::Caught caught = mu::guarded(ctx, [&] {
        pdf_obj* annots = pdf_dict_get(ctx, d->obj, PDF_NAME(Annots));
        const int n = pdf_array_len(ctx, annots);
        std::vector<bool> gone(size_t(n), false);
        // Every reference with its place, by reference and then by place; the
        // first of a reference's places counts how many of them were taken.
        // The next one is what a search from the start of the shortened list
        // finds (a reference matches references only).
        struct Listing {
            quint64 key;
            int at;
            int taken;
        };
        std::vector<Listing> listed;
        listed.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            if (pdf_obj* item = pdf_array_get(ctx, annots, i); pdf_is_indirect(ctx, item))
                listed.push_back({referenceKey(ctx, item), i, 0});
        std::sort(listed.begin(), listed.end(),
                  [](const Listing& a, const Listing& b) { return a.key != b.key ? a.key < b.key : a.at < b.at; });
        const auto take = [&](pdf_obj* obj) {
            if (pdf_is_indirect(ctx, obj)) {
                const quint64 key = referenceKey(ctx, obj);
                const auto first = std::lower_bound(listed.begin(), listed.end(), key,
                                                    [](const Listing& l, quint64 k) { return l.key < k; });
                if (first == listed.end() || first->key != key)
                    return false;
                const auto next = first + first->taken;
                if (next == listed.end() || next->key != key)
                    return false;
                gone[size_t(next->at)] = true;
                ++first->taken;
                return true;
            }
            for (int i = 0; i < n; ++i)
                if (!gone[size_t(i)] && !pdf_objcmp(ctx, pdf_array_get(ctx, annots, i), obj)) {
                    gone[size_t(i)] = true;
                    return true;
                }
            return false;
        };
        for (const PdfAnnotation& annotation : annotations) {
            if (annotation.isNull() || annotation.d->doc != d->doc)
                continue;
            PdfAnnotationState& a = *annotation.d;
            if (!take(a.obj)) {
                notFound.push_back(&a);
                continue;
            }
            ++found;
            taken.push_back(&a);
            if (pdf_obj* popup = pdf_dict_get(ctx, a.obj, PDF_NAME(Popup)); popup && take(popup))
                popups.push_back(pdf_to_num(ctx, popup));
        }
        // What stays moves up in its order; the end left over is cut off.
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            if (gone[size_t(i)])
                continue;
            if (kept != i)
                pdf_array_put(ctx, annots, kept, pdf_array_get(ctx, annots, i));
            ++kept;
        }
        for (int i = n - 1; i >= kept; --i)
            pdf_array_delete(ctx, annots, i);
    });
    if (caught.failed())
        return 0;
    // The handles no longer name a page that does not list them.
    for (PdfAnnotationState* a : notFound)
        if (a->page == d)
            a->page.reset();
    for (PdfAnnotationState* a : taken)
        a->page.reset();
    for (const int number : popups)
        if (auto slot = d->doc->annotations.find(number); slot != d->doc->annotations.end())
            if (auto state = slot->second.lock())
                state->page.reset();
    return found;
}

} // namespace davu
