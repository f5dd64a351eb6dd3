#include "PdfDocumentParts.h"

#include "PdfObjectCopier.h"
#include "PdfObjectState.h"
#include "base/PdfTreePages.h"
#include "base/PdfTreeWalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace davu::PdfDocumentParts {

namespace {

using detail::PdfObjectCopier;

void putNumber(fz_context* ctx, pdf_obj* array, int index, double value)
{
    pdf_array_put_drop(ctx, array, index, pdf_new_real(ctx, float(value)));
}

QPointF mapped(const QTransform& m, double x, double y)
{
    return QPointF(m.m11() * x + m.m21() * y + m.dx(), m.m12() * x + m.m22() * y + m.dy());
}

// `value` copied, or null when it nests deeper than any sound file does:
// one damaged entry does not cost the copy everything else.
pdf_obj* copyOrNull(fz_context* ctx, PdfObjectCopier& copier, pdf_obj* value)
{
    pdf_obj* copy = nullptr;
    fz_var(copy);
    fz_try(ctx) { copy = copier.copy(value); }
    fz_catch(ctx)
    {
        if (fz_caught(ctx) == FZ_ERROR_MEMORY)
            fz_rethrow(ctx);
        copy = PDF_NULL;
    }
    return copy;
}

// The leaf entries (key, value) of the name tree under `root`, in order.
void collectNames(fz_context* ctx, pdf_obj* root, std::vector<std::pair<pdf_obj*, pdf_obj*>>& entries)
{
    detail::forEachTreeEntry(ctx, root, PDF_NAME(Names), [&](pdf_obj* key, pdf_obj* value) {
        if (pdf_is_string(ctx, key))
            entries.emplace_back(key, value);
    });
}

// The source's name dictionary (only its attached files with `filesOnly`),
// its attached files as one leaf of an object of its own: the editor's
// attached files are appended to the written copy later, and that
// appending can merge only into such a leaf.
pdf_obj* copyNames(fz_context* ctx, PdfObjectCopier& copier, pdf_document* dst, pdf_obj* names, bool filesOnly = false)
{
    pdf_obj* out = pdf_new_dict(ctx, dst, pdf_dict_len(ctx, names));
    pdf_obj* leaf = nullptr;
    fz_var(leaf);
    fz_try(ctx)
    {
        for (int i = 0; i < pdf_dict_len(ctx, names) && !filesOnly; ++i) {
            pdf_obj* key = pdf_dict_get_key(ctx, names, i);
            if (!pdf_name_eq(ctx, key, PDF_NAME(EmbeddedFiles)))
                pdf_dict_put_drop(ctx, out, key, copyOrNull(ctx, copier, pdf_dict_get_val(ctx, names, i)));
        }
        pdf_obj* tree = pdf_dict_get(ctx, names, PDF_NAME(EmbeddedFiles));
        if (pdf_is_dict(ctx, tree)) {
            std::vector<std::pair<pdf_obj*, pdf_obj*>> entries;
            collectNames(ctx, tree, entries);
            leaf = pdf_add_new_dict(ctx, dst, 1);
            pdf_obj* list = pdf_dict_put_array(ctx, leaf, PDF_NAME(Names), int(entries.size()) * 2);
            for (const auto& [key, value] : entries) {
                pdf_array_push(ctx, list, key);
                pdf_array_push_drop(ctx, list, copyOrNull(ctx, copier, value));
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

const char* const carriedCatalogKeys[] = {"Outlines", "Dests",      "Names",      "PageLabels",
                                          "Metadata", "OpenAction", "PageMode",   "PageLayout",
                                          "ViewerPreferences", "Lang", "AF"};

// What leads to no page: the attached files, the XMP metadata and the language.
const char* const documentCatalogKeys[] = {"Names", "Metadata", "Lang"};

// The catalog entries `keys` names and the Info dictionary; of the names
// only the attached files with `filesOnly`.
template <size_t N>
void carryCatalog(fz_context* ctx, PdfObjectCopier& copier, pdf_document* src, pdf_document* dst,
                  const char* const (&keys)[N], bool filesOnly)
{
    pdf_obj* from = pdf_dict_get(ctx, pdf_trailer(ctx, src), PDF_NAME(Root));
    pdf_obj* to = pdf_dict_get(ctx, pdf_trailer(ctx, dst), PDF_NAME(Root));
    for (const char* key : keys) {
        pdf_obj* value = pdf_dict_gets(ctx, from, key);
        if (pdf_is_dict(ctx, value) && std::strcmp(key, "Names") == 0) {
            if (!filesOnly || pdf_dict_get(ctx, value, PDF_NAME(EmbeddedFiles)))
                pdf_dict_puts_drop(ctx, to, key, copyNames(ctx, copier, dst, value, filesOnly));
        } else if (value) {
            pdf_dict_puts_drop(ctx, to, key, copyOrNull(ctx, copier, value));
        }
    }
    pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, src), PDF_NAME(Info));
    if (pdf_is_dict(ctx, info))
        pdf_dict_put_drop(ctx, pdf_trailer(ctx, dst), PDF_NAME(Info), copyOrNull(ctx, copier, info));
}

bool isCarriedAnnotation(fz_context* ctx, pdf_obj* annot)
{
    pdf_obj* subtype = pdf_dict_get(ctx, annot, PDF_NAME(Subtype));
    return pdf_name_eq(ctx, subtype, PDF_NAME(Link)) || pdf_name_eq(ctx, subtype, PDF_NAME(FileAttachment));
}

// Where `annot` (its /Rect `rect`) shows on a drawing of its page placed
// through `m`: its rectangle, or, kept upright (NoRotate) on a page turned
// by `turn`, that rectangle turned back against the page about its top-left
// corner in the page's space, where readers pin it. On the drawing, which
// does not turn, the flag then leaves it there.
QRectF placedRect(fz_context* ctx, pdf_obj* annot, const fz_rect& rect, int turn, const QTransform& m)
{
    const bool upright = turn != 0 && (pdf_dict_get_int(ctx, annot, PDF_NAME(F)) & PDF_ANNOT_IS_NO_ROTATE) != 0;
    const QPointF corner(rect.x0, rect.y1);
    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    for (const QPointF& p : {QPointF(rect.x0, rect.y0), QPointF(rect.x1, rect.y0), QPointF(rect.x0, rect.y1),
                             QPointF(rect.x1, rect.y1)}) {
        const QPointF d = p - corner;
        // Quarter turns counter-clockwise in the page's space, exactly.
        const QPointF turned = !upright     ? p
                               : turn == 90  ? corner + QPointF(-d.y(), d.x())
                               : turn == 180 ? corner - d
                                             : corner + QPointF(d.y(), -d.x());
        const QPointF q = mapped(m, turned.x(), turned.y());
        left = std::min(left, q.x());
        right = std::max(right, q.x());
        bottom = std::min(bottom, q.y());
        top = std::max(top, q.y());
    }
    return QRectF(QPointF(left, bottom), QPointF(right, top));
}

// Links and file attachments of one drawn page onto its drawing, placed as
// the page was; not their popups, replies or structure entries, which the
// copy does not hold.
void carryAnnotations(fz_context* ctx, PdfObjectCopier& copier, pdf_document* dst, pdf_obj* sourcePage,
                      pdf_obj* targetPage, const QTransform& m)
{
    pdf_obj* annots = pdf_dict_get(ctx, sourcePage, PDF_NAME(Annots));
    const int turn = detail::pageRotation(ctx, sourcePage);
    for (int i = 0; i < pdf_array_len(ctx, annots); ++i) {
        pdf_obj* annot = pdf_array_get(ctx, annots, i);
        if (!pdf_is_dict(ctx, annot) || !isCarriedAnnotation(ctx, annot))
            continue;
        pdf_obj* copy = pdf_add_new_dict(ctx, dst, pdf_dict_len(ctx, annot));
        fz_try(ctx)
        {
            for (int k = 0; k < pdf_dict_len(ctx, annot); ++k) {
                pdf_obj* key = pdf_dict_get_key(ctx, annot, k);
                if (pdf_name_eq(ctx, key, PDF_NAME(P)) || pdf_name_eq(ctx, key, PDF_NAME(Popup))
                    || pdf_name_eq(ctx, key, PDF_NAME(Parent)) || pdf_name_eq(ctx, key, PDF_NAME(IRT))
                    || pdf_name_eq(ctx, key, PDF_NAME(StructParent)))
                    continue;
                pdf_dict_put_drop(ctx, copy, key, copyOrNull(ctx, copier, pdf_dict_get_val(ctx, annot, k)));
            }
            const fz_rect rect = pdf_to_rect(ctx, pdf_dict_get(ctx, annot, PDF_NAME(Rect)));
            const QRectF placed = placedRect(ctx, annot, rect, turn, m);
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

PdfStatus twoUnlockedDocuments()
{
    return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("two unlocked documents")));
}

} // namespace

PdfStatus carry(const PdfDocument& source, PdfDocument& target, const QList<DrawnPage>& pages, LiveAnnotations live)
{
    const auto& from = PdfObjectAccess::doc(source);
    const auto& to = PdfObjectAccess::doc(target);
    if (!from || !to || from == to || from->locked || to->locked)
        return twoUnlockedDocuments();
    for (const DrawnPage& page : pages) {
        const auto& s = PdfObjectAccess::page(page.source);
        const auto& t = PdfObjectAccess::page(page.target);
        if (!s || !t || s->doc != from || t->doc != to)
            return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("page of another document")));
    }
    // What the document carries includes how its file is laid out.
    target.takeLayoutOf(source);
    std::scoped_lock lock(from->mutex, to->mutex);
    fz_context* ctx = mu::context();
    PdfObjectCopier copier(ctx, from->doc, to->doc);
    mu::Caught caught = mu::guarded(ctx, [&] {
        // Every reference to a drawn page leads to its drawing; any other
        // page becomes null.
        for (const DrawnPage& page : pages) {
            const int num = pdf_to_num(ctx, PdfObjectAccess::page(page.source)->obj);
            copier.bind(num, pdf_to_num(ctx, PdfObjectAccess::page(page.target)->obj));
            copier.place(num, page.toTarget);
        }
        carryCatalog(ctx, copier, from->doc, to->doc, carriedCatalogKeys, false);
        for (int i = 0; live == LiveAnnotations::LinksAndFiles && i < pages.size(); ++i)
            carryAnnotations(ctx, copier, to->doc, PdfObjectAccess::page(pages[i].source)->obj,
                             PdfObjectAccess::page(pages[i].target)->obj, pages[i].toTarget);
        copier.drain();
    });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

PdfStatus carryDocument(const PdfDocument& source, PdfDocument& target)
{
    const auto& from = PdfObjectAccess::doc(source);
    const auto& to = PdfObjectAccess::doc(target);
    if (!from || !to || from == to || from->locked || to->locked)
        return twoUnlockedDocuments();
    target.takeLayoutOf(source);
    std::scoped_lock lock(from->mutex, to->mutex);
    fz_context* ctx = mu::context();
    // No page is bound: whatever leads to one leads nowhere.
    PdfObjectCopier copier(ctx, from->doc, to->doc);
    mu::Caught caught = mu::guarded(ctx, [&] {
        carryCatalog(ctx, copier, from->doc, to->doc, documentCatalogKeys, true);
        copier.drain();
    });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    return {};
}

} // namespace davu::PdfDocumentParts
