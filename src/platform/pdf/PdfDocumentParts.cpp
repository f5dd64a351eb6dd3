#include "PdfDocumentParts.h"

#include "PdfObjectState.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace davu::PdfDocumentParts {

namespace {

// Copies objects of one document into another, each indirect object once.
// The drawn pages become their drawings; any other page, and the page tree,
// become null, so nothing drags the source's pages along. Indirect objects
// are queued and copied by drain(), so long chains (outline items) never
// deepen the stack. Plain C-style: runs under fz_try and throws MuPDF errors.
struct Copier {
    fz_context* ctx;
    pdf_document* src;
    pdf_document* dst;
    std::unordered_map<int, int> copied;                   // source number → copy's number, 0: null
    std::unordered_map<int, const QTransform*> placements; // source page number → where it was drawn
    std::vector<std::pair<int, int>> queue;
};

QPointF mapped(const QTransform& m, double x, double y)
{
    return QPointF(m.m11() * x + m.m21() * y + m.dx(), m.m12() * x + m.m22() * y + m.dy());
}

bool isPageObject(fz_context* ctx, pdf_obj* dict)
{
    pdf_obj* type = pdf_dict_get(ctx, dict, PDF_NAME(Type));
    return pdf_name_eq(ctx, type, PDF_NAME(Page)) || pdf_name_eq(ctx, type, PDF_NAME(Pages));
}

void putNumber(fz_context* ctx, pdf_obj* array, int index, double value)
{
    pdf_array_put_drop(ctx, array, index, pdf_new_real(ctx, float(value)));
}

// An explicit destination [page /Kind numbers…] whose page was drawn: its
// numbers placed as the page was. `source` is the array as it was read.
void placeDestination(Copier& c, pdf_obj* source, pdf_obj* out)
{
    fz_context* ctx = c.ctx;
    pdf_obj* page = pdf_array_get(ctx, source, 0);
    if (pdf_array_len(ctx, out) < 3 || !pdf_is_indirect(ctx, page))
        return;
    const auto found = c.placements.find(pdf_to_num(ctx, page));
    if (found == c.placements.end())
        return;
    const QTransform& m = *found->second;
    pdf_obj* kind = pdf_array_get(ctx, out, 1);
    const auto number = [&](int i) { return pdf_is_number(ctx, pdf_array_get(ctx, out, i)); };
    const auto value = [&](int i) { return double(pdf_to_real(ctx, pdf_array_get(ctx, out, i))); };
    if (pdf_name_eq(ctx, kind, PDF_NAME(XYZ))) {
        const QPointF p = mapped(m, number(2) ? value(2) : 0, pdf_array_len(ctx, out) > 3 && number(3) ? value(3) : 0);
        if (number(2))
            putNumber(ctx, out, 2, p.x());
        if (pdf_array_len(ctx, out) > 3 && number(3))
            putNumber(ctx, out, 3, p.y());
    } else if ((pdf_name_eq(ctx, kind, PDF_NAME(FitH)) || pdf_name_eq(ctx, kind, PDF_NAME(FitBH))) && number(2)) {
        putNumber(ctx, out, 2, mapped(m, 0, value(2)).y());
    } else if ((pdf_name_eq(ctx, kind, PDF_NAME(FitV)) || pdf_name_eq(ctx, kind, PDF_NAME(FitBV))) && number(2)) {
        putNumber(ctx, out, 2, mapped(m, value(2), 0).x());
    } else if (pdf_name_eq(ctx, kind, PDF_NAME(FitR)) && pdf_array_len(ctx, out) >= 6) {
        const QRectF r = m.mapRect(QRectF(QPointF(value(2), value(3)), QPointF(value(4), value(5))).normalized());
        putNumber(ctx, out, 2, r.left());
        putNumber(ctx, out, 3, r.top());
        putNumber(ctx, out, 4, r.right());
        putNumber(ctx, out, 5, r.bottom());
    }
}

// `obj` as an object of the copy (a new reference the caller drops).
pdf_obj* copyValue(Copier& c, pdf_obj* obj, int depth)
{
    fz_context* ctx = c.ctx;
    if (pdf_is_indirect(ctx, obj)) {
        const int num = pdf_to_num(ctx, obj);
        if (const auto found = c.copied.find(num); found != c.copied.end())
            return found->second ? pdf_new_indirect(ctx, c.dst, found->second, 0) : PDF_NULL;
        pdf_obj* target = pdf_resolve_indirect(ctx, obj);
        if (!target || isPageObject(ctx, target)) {
            c.copied[num] = 0;
            return PDF_NULL;
        }
        const int made = pdf_create_object(ctx, c.dst);
        c.copied[num] = made;
        c.queue.emplace_back(num, made);
        return pdf_new_indirect(ctx, c.dst, made, 0);
    }
    // Deeper than any sound file nests its direct objects.
    if (depth > 64)
        return PDF_NULL;
    if (pdf_is_array(ctx, obj)) {
        const int n = pdf_array_len(ctx, obj);
        pdf_obj* out = pdf_new_array(ctx, c.dst, n);
        for (int i = 0; i < n; ++i)
            pdf_array_push_drop(ctx, out, copyValue(c, pdf_array_get(ctx, obj, i), depth + 1));
        placeDestination(c, obj, out);
        return out;
    }
    if (pdf_is_dict(ctx, obj)) {
        const int n = pdf_dict_len(ctx, obj);
        pdf_obj* out = pdf_new_dict(ctx, c.dst, n);
        for (int i = 0; i < n; ++i)
            pdf_dict_put_drop(ctx, out, pdf_dict_get_key(ctx, obj, i),
                              copyValue(c, pdf_dict_get_val(ctx, obj, i), depth + 1));
        return out;
    }
    return pdf_keep_obj(ctx, obj); // numbers, names and strings belong to no document
}

// The queued objects, their stream data included. One that cannot be read
// arrives as null, a stream that cannot be read as an empty one.
void drain(Copier& c)
{
    fz_context* ctx = c.ctx;
    while (!c.queue.empty()) {
        const auto [num, made] = c.queue.back();
        c.queue.pop_back();
        pdf_obj* source = nullptr;
        pdf_obj* copy = nullptr;
        pdf_obj* ref = nullptr;
        fz_buffer* data = nullptr;
        fz_var(source);
        fz_var(copy);
        fz_var(ref);
        fz_var(data);
        fz_try(ctx)
        {
            source = pdf_new_indirect(ctx, c.src, num, 0);
            copy = copyValue(c, pdf_resolve_indirect(ctx, source), 0);
            pdf_update_object(ctx, c.dst, made, copy);
            if (pdf_is_stream(ctx, source)) {
                ref = pdf_new_indirect(ctx, c.dst, made, 0);
                // As stored, filters kept: decrypted, not decoded.
                data = pdf_load_raw_stream_number(ctx, c.src, num);
                pdf_update_stream(ctx, c.dst, ref, data, 1);
            }
        }
        fz_always(ctx)
        {
            fz_drop_buffer(ctx, data);
            pdf_drop_obj(ctx, ref);
            pdf_drop_obj(ctx, copy);
            pdf_drop_obj(ctx, source);
        }
        fz_catch(ctx) { pdf_update_object(ctx, c.dst, made, PDF_NULL); }
    }
}

const char* const carriedCatalogKeys[] = {"Outlines", "Dests",      "Names",      "PageLabels",
                                          "Metadata", "OpenAction", "PageMode",   "PageLayout",
                                          "ViewerPreferences", "Lang", "AF"};

// The leaf entries (key, value) of the name tree under `node`, in order.
void collectNames(fz_context* ctx, pdf_obj* node, int depth, std::vector<std::pair<pdf_obj*, pdf_obj*>>& entries)
{
    if (depth > 32 || pdf_mark_obj(ctx, node))
        return; // deeper than any sound tree, or a loop
    fz_try(ctx)
    {
        pdf_obj* names = pdf_dict_get(ctx, node, PDF_NAME(Names));
        for (int i = 0; i + 1 < pdf_array_len(ctx, names); i += 2) {
            pdf_obj* key = pdf_array_get(ctx, names, i);
            if (pdf_is_string(ctx, key))
                entries.emplace_back(key, pdf_array_get(ctx, names, i + 1));
        }
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        for (int i = 0; i < pdf_array_len(ctx, kids); ++i)
            collectNames(ctx, pdf_array_get(ctx, kids, i), depth + 1, entries);
    }
    fz_always(ctx) { pdf_unmark_obj(ctx, node); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// The source's name dictionary, its attached files as one leaf of an object
// of its own: the editor's attached files are appended to the written copy
// later, and that appending can merge only into such a leaf.
pdf_obj* copyNames(Copier& c, pdf_obj* names)
{
    fz_context* ctx = c.ctx;
    pdf_obj* out = pdf_new_dict(ctx, c.dst, pdf_dict_len(ctx, names));
    pdf_obj* leaf = nullptr;
    fz_var(leaf);
    fz_try(ctx)
    {
        for (int i = 0; i < pdf_dict_len(ctx, names); ++i) {
            pdf_obj* key = pdf_dict_get_key(ctx, names, i);
            if (!pdf_name_eq(ctx, key, PDF_NAME(EmbeddedFiles)))
                pdf_dict_put_drop(ctx, out, key, copyValue(c, pdf_dict_get_val(ctx, names, i), 0));
        }
        pdf_obj* tree = pdf_dict_get(ctx, names, PDF_NAME(EmbeddedFiles));
        if (pdf_is_dict(ctx, tree)) {
            std::vector<std::pair<pdf_obj*, pdf_obj*>> entries;
            collectNames(ctx, tree, 0, entries);
            leaf = pdf_add_new_dict(ctx, c.dst, 1);
            pdf_obj* list = pdf_dict_put_array(ctx, leaf, PDF_NAME(Names), int(entries.size()) * 2);
            for (const auto& [key, value] : entries) {
                pdf_array_push(ctx, list, key);
                pdf_array_push_drop(ctx, list, copyValue(c, value, 0));
            }
            pdf_dict_put(ctx, out, PDF_NAME(EmbeddedFiles), leaf);
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, leaf); }
    fz_catch(ctx)
    {
        pdf_drop_obj(ctx, out);
        fz_rethrow(ctx);
    }
    return out;
}

void carryCatalog(Copier& c)
{
    fz_context* ctx = c.ctx;
    pdf_obj* from = pdf_dict_get(ctx, pdf_trailer(ctx, c.src), PDF_NAME(Root));
    pdf_obj* to = pdf_dict_get(ctx, pdf_trailer(ctx, c.dst), PDF_NAME(Root));
    for (const char* key : carriedCatalogKeys) {
        pdf_obj* value = pdf_dict_gets(ctx, from, key);
        if (pdf_is_dict(ctx, value) && std::strcmp(key, "Names") == 0)
            pdf_dict_puts_drop(ctx, to, key, copyNames(c, value));
        else if (value)
            pdf_dict_puts_drop(ctx, to, key, copyValue(c, value, 0));
    }
    pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, c.src), PDF_NAME(Info));
    if (pdf_is_dict(ctx, info))
        pdf_dict_put_drop(ctx, pdf_trailer(ctx, c.dst), PDF_NAME(Info), copyValue(c, info, 0));
}

bool isCarriedAnnotation(fz_context* ctx, pdf_obj* annot)
{
    pdf_obj* subtype = pdf_dict_get(ctx, annot, PDF_NAME(Subtype));
    return pdf_name_eq(ctx, subtype, PDF_NAME(Link)) || pdf_name_eq(ctx, subtype, PDF_NAME(FileAttachment));
}

// Links and file attachments of one drawn page onto its drawing, placed as
// the page was; not their popups, replies or structure entries, which the
// copy does not hold.
void carryAnnotations(Copier& c, pdf_obj* sourcePage, pdf_obj* targetPage, const QTransform& m)
{
    fz_context* ctx = c.ctx;
    pdf_obj* annots = pdf_dict_get(ctx, sourcePage, PDF_NAME(Annots));
    for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (!pdf_is_dict(ctx, annot) || !isCarriedAnnotation(ctx, annot))
            continue;
        pdf_obj* copy = pdf_add_new_dict(ctx, c.dst, pdf_dict_len(ctx, annot));
        fz_try(ctx)
        {
            for (int k = 0; k < pdf_dict_len(ctx, annot); ++k) {
                pdf_obj* key = pdf_dict_get_key(ctx, annot, k);
                if (pdf_name_eq(ctx, key, PDF_NAME(P)) || pdf_name_eq(ctx, key, PDF_NAME(Popup))
                    || pdf_name_eq(ctx, key, PDF_NAME(Parent)) || pdf_name_eq(ctx, key, PDF_NAME(IRT))
                    || pdf_name_eq(ctx, key, PDF_NAME(StructParent)))
                    continue;
                pdf_dict_put_drop(ctx, copy, key, copyValue(c, pdf_dict_get_val(ctx, annot, k), 0));
            }
            const fz_rect rect = pdf_to_rect(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Rect)));
            const QRectF placed = m.mapRect(QRectF(QPointF(rect.x0, rect.y0), QPointF(rect.x1, rect.y1)).normalized());
            pdf_dict_put_rect(ctx, copy, PDF_NAME(Rect),
                              fz_rect{float(placed.left()), float(placed.top()), float(placed.right()),
                                      float(placed.bottom())});
            pdf_obj* quads = pdf_dict_get(ctx, copy, PDF_NAME(QuadPoints));
            for (int q = 0; q + 1 < pdf_array_len(ctx, quads); q += 2) {
                const QPointF p = mapped(m, pdf_array_get_real(ctx, quads, q), pdf_array_get_real(ctx, quads, q + 1));
                putNumber(ctx, quads, q, p.x());
                putNumber(ctx, quads, q + 1, p.y());
            }
            pdf_dict_put(ctx, copy, PDF_NAME(P), targetPage);
            pdf_obj* list = pdf_dict_get(ctx, targetPage, PDF_NAME(Annots));
            if (!pdf_is_array(ctx, list))
                list = pdf_dict_put_array(ctx, targetPage, PDF_NAME(Annots), 4);
            pdf_array_push(ctx, list, copy);
        }
        fz_always(ctx) { pdf_drop_obj(ctx, copy); }
        fz_catch(ctx) { fz_rethrow(ctx); }
    }
}

} // namespace

PdfStatus carry(const PdfDocument& source, PdfDocument& target, const QList<DrawnPage>& pages)
{
    const auto& from = PdfObjectAccess::doc(source);
    const auto& to = PdfObjectAccess::doc(target);
    if (!from || !to || from == to || from->locked || to->locked)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("two unlocked documents")));
    for (const DrawnPage& page : pages) {
        const auto& s = PdfObjectAccess::page(page.source);
        const auto& t = PdfObjectAccess::page(page.target);
        if (!s || !t || s->doc != from || t->doc != to)
            return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("page of another document")));
    }
    std::scoped_lock lock(from->mutex, to->mutex);
    fz_context* ctx = mu::context();
    Copier c{ctx, from->doc, to->doc, {}, {}, {}};
    for (const DrawnPage& page : pages) {
        const int num = pdf_to_num(ctx, PdfObjectAccess::page(page.source)->obj);
        c.copied[num] = pdf_to_num(ctx, PdfObjectAccess::page(page.target)->obj);
        c.placements[num] = &page.toTarget;
    }
    mu::Caught caught = mu::guarded(ctx, [&] {
        carryCatalog(c);
        for (const DrawnPage& page : pages)
            carryAnnotations(c, PdfObjectAccess::page(page.source)->obj, PdfObjectAccess::page(page.target)->obj,
                             page.toTarget);
        drain(c);
    });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

} // namespace davu::PdfDocumentParts
