/*
 * Carries objects from one MuPDF document into another in two stages. Translating a value copies
 * its direct parts at once, but gives each indirect reference only a number in the target and
 * queues the object behind it; draining the queue then fills those numbers, which may queue more.
 * The map from source to target numbers is shared by both stages and settles each object when it
 * is first reached, so bindings, left-behind numbers and placements have to be set before copying
 * starts. Streams are borrowed by file offset where possible, otherwise loaded raw.
 */
#include "PdfObjectCopier.h"

#include "base/PdfStreamBytes.h"

#include <algorithm>

namespace davu::detail {

namespace {

constexpr int maxNesting = 100; // direct objects nested deeper are damaged or hostile

bool isPageTreeNode(fz_context* ctx, pdf_obj* obj)
{
    pdf_obj* type = pdf_dict_get(ctx, obj, PDF_NAME(Type));
    return pdf_name_eq(ctx, type, PDF_NAME(Pages)) || pdf_name_eq(ctx, type, PDF_NAME(Page));
}

QPointF mapped(const QTransform& m, double x, double y)
{
    // Only the affine part of the matrix is used. Scale 2 with shift (10, 20) takes (3, 4) to (16,
    // 28).
    return QPointF(m.m11() * x + m.m21() * y + m.dx(), m.m12() * x + m.m22() * y + m.dy());
}

void putNumber(fz_context* ctx, pdf_obj* array, int index, double value)
{
    pdf_array_put_drop(ctx, array, index, pdf_new_real(ctx, float(value)));
}

} // namespace

void PdfObjectCopier::placeDestination(pdf_obj* source, pdf_obj* out)
{
    fz_context* ctx = m_ctx;
    pdf_obj* page = pdf_array_get(ctx, source, 0);
    // Every copied array comes through here, so these tests pick out destinations. The page is
    // looked up in the source array because placements are keyed by source numbers, while `out`
    // already holds the target's reference or null.
    if (pdf_array_len(ctx, out) < 3 || !pdf_is_indirect(ctx, page))
        return;
    const auto found = m_placements.find(pdf_to_num(ctx, page));
    if (found == m_placements.end())
        return;
    const QTransform& m = found->second;
    pdf_obj* kind = pdf_array_get(ctx, out, 1);
    const int n = pdf_array_len(ctx, out);
    const auto number = [&](int i) { return i < n && pdf_is_number(ctx, pdf_array_get(ctx, out, i)); };
    const auto value = [&](int i) { return double(pdf_to_real(ctx, pdf_array_get(ctx, out, i))); };
    // Both coordinates are mapped together since a rotation mixes them; a missing one counts as 0
    // for the other. With x' = 800 - y and y' = x, the point 50 700 becomes 100 50.
    if (pdf_name_eq(ctx, kind, PDF_NAME(XYZ))) {
        // A missing or null coordinate keeps the viewer's: it stays so.
        const QPointF p = mapped(m, number(2) ? value(2) : 0, number(3) ? value(3) : 0);
        if (number(2))
            putNumber(ctx, out, 2, p.x());
        if (number(3))
            putNumber(ctx, out, 3, p.y());
    } else if ((pdf_name_eq(ctx, kind, PDF_NAME(FitH)) || pdf_name_eq(ctx, kind, PDF_NAME(FitBH))) && number(2)) {
        putNumber(ctx, out, 2, mapped(m, 0, value(2)).y());
    } else if ((pdf_name_eq(ctx, kind, PDF_NAME(FitV)) || pdf_name_eq(ctx, kind, PDF_NAME(FitBV))) && number(2)) {
        putNumber(ctx, out, 2, mapped(m, value(2), 0).x());
    } else if (pdf_name_eq(ctx, kind, PDF_NAME(FitR)) && n >= 6) {
        // The box around the mapped corners.
        const QPointF corners[] = {mapped(m, value(2), value(3)), mapped(m, value(4), value(3)),
                                   mapped(m, value(2), value(5)), mapped(m, value(4), value(5))};
        double left = corners[0].x(), right = left, top = corners[0].y(), bottom = top;
        for (const QPointF& c : corners) {
            left = std::min(left, c.x());
            right = std::max(right, c.x());
            top = std::min(top, c.y());
            bottom = std::max(bottom, c.y());
        }
        // QRectF's top is the smaller y, which is what PDF's left, bottom, right, top order wants
        // at index 3. Under the same turn, 10 20 110 70 becomes 730 10 780 110.
        const QRectF r(QPointF(left, top), QPointF(right, bottom));
        putNumber(ctx, out, 2, r.left());
        putNumber(ctx, out, 3, r.top());
        putNumber(ctx, out, 4, r.right());
        putNumber(ctx, out, 5, r.bottom());
    }
}

int PdfObjectCopier::boundTo(int num) const
{
    // The map is asked first, so a binding overrides the left-behind table: a number bound to -1
    // returns -1 here and is copied.
    if (const auto it = m_map.find(num); it != m_map.end())
        return it->second;
    return m_leftBehind && m_leftBehind->count(num) ? 0 : -1;
}

pdf_obj* PdfObjectCopier::copy(pdf_obj* obj)
{
    // References in the result point at objects that stay unfilled until drain() has run.
    return copyValue(obj, 0);
}

pdf_obj* PdfObjectCopier::copyValue(pdf_obj* obj, int depth)
{
    // Counts direct nesting only, as a reference returns below without descending. Depth 100 still
    // passes, 101 throws.
    if (depth > maxNesting)
        fz_throw(m_ctx, FZ_ERROR_GENERIC, "object nested too deeply");
    if (pdf_is_indirect(m_ctx, obj)) {
        const int num = pdf_to_num(m_ctx, obj);
        int bound = boundTo(num);
        if (bound < 0) {
            // A page or tree node reached from elsewhere (a destination, an
            // annotation's /P) that was not bound is not copied.
            bound = isPageTreeNode(m_ctx, obj) ? 0 : pdf_create_object(m_ctx, m_dst);
            // Recorded before the object's content is copied, so a cycle or a second reference
            // finds the number and does not queue it again.
            m_map[num] = bound;
            if (bound > 0)
                m_queue.push_back(num);
        }
        return bound > 0 ? pdf_new_indirect(m_ctx, m_dst, bound, 0) : PDF_NULL;
    }
    if (pdf_is_dict(m_ctx, obj)) {
        const int n = pdf_dict_len(m_ctx, obj);
        pdf_obj* out = pdf_new_dict(m_ctx, m_dst, n);
        fz_try(m_ctx)
        {
            for (int i = 0; i < n; ++i)
                pdf_dict_put_drop(m_ctx, out, pdf_dict_get_key(m_ctx, obj, i),
                                  copyValue(pdf_dict_get_val(m_ctx, obj, i), depth + 1));
        }
        fz_catch(m_ctx)
        {
            pdf_drop_obj(m_ctx, out);
            fz_rethrow(m_ctx);
        }
        return out;
    }
    if (pdf_is_array(m_ctx, obj)) {
        const int n = pdf_array_len(m_ctx, obj);
        pdf_obj* out = pdf_new_array(m_ctx, m_dst, n);
        fz_try(m_ctx)
        {
            for (int i = 0; i < n; ++i)
                pdf_array_push_drop(m_ctx, out, copyValue(pdf_array_get(m_ctx, obj, i), depth + 1));
            // Runs after the elements are copied, because it overwrites numbers in `out` and
            // leaves the source array as it was.
            if (!m_placements.empty())
                placeDestination(obj, out);
        }
        fz_catch(m_ctx)
        {
            pdf_drop_obj(m_ctx, out);
            fz_rethrow(m_ctx);
        }
        return out;
    }
    // Names, numbers, strings, booleans and null belong to no document.
    return pdf_keep_obj(m_ctx, obj);
}

pdf_document* PdfObjectCopier::againFor(int num)
{
    if (!m_readAgain)
        return nullptr;
    // Asked for once; the answer is kept even when its document is null.
    if (!m_again)
        m_again = m_readAgain();
    return m_again->doc && num < m_again->fileObjects ? m_again->doc : nullptr;
}

void PdfObjectCopier::copyObject(int num, int dstNum)
{
    pdf_obj* source = nullptr;
    pdf_obj* made = nullptr;
    pdf_obj* ref = nullptr;
    fz_buffer* raw = nullptr;
    // These change inside fz_try and are read after a possible longjmp; without fz_var their
    // values would be indeterminate there.
    fz_var(source);
    fz_var(made);
    fz_var(ref);
    fz_var(raw);
    // Where the object's text comes from: the source, else its file read again.
    pdf_document* from = m_src;
    fz_var(from);
    fz_try(m_ctx)
    {
        ref = pdf_new_indirect(m_ctx, m_dst, dstNum, 0);
        fz_try(m_ctx)
        {
            source = pdf_load_object(m_ctx, m_src, num);
        }
        fz_catch(m_ctx)
        {
            if (fz_caught(m_ctx) == FZ_ERROR_MEMORY)
                fz_rethrow(m_ctx);
            source = nullptr;
        }
        if ((!source || pdf_is_null(m_ctx, source)) && againFor(num)) {
            pdf_drop_obj(m_ctx, source);
            // Cleared at once: an out-of-memory rethrow from the load below reaches fz_always,
            // which would otherwise drop the old object twice.
            source = nullptr;
            fz_try(m_ctx)
            {
                source = pdf_load_object(m_ctx, againFor(num), num);
                // Set only once the load has succeeded, so the stream bytes come from the same
                // document as the dictionary.
                from = againFor(num);
            }
            fz_catch(m_ctx)
            {
                if (fz_caught(m_ctx) == FZ_ERROR_MEMORY)
                    fz_rethrow(m_ctx);
                source = nullptr;
            }
        }
        // An object nothing can parse is the null every reader takes it for.
        made = source ? copyValue(source, 0) : PDF_NULL;
        // Comes before the stream, whose bytes or offset are attached to the object at `dstNum`.
        pdf_update_object(m_ctx, m_dst, dstNum, made);
        if (pdf_is_dict(m_ctx, made) && pdf_obj_num_is_stream(m_ctx, from, num)
            && (from != m_src || !borrowStream(num, dstNum, made))) {
            // Raw: still compressed as stored (decrypted when the source is).
            fz_try(m_ctx) { raw = loadRawStream(m_ctx, from, num); }
            fz_catch(m_ctx)
            {
                if (fz_caught(m_ctx) == FZ_ERROR_MEMORY)
                    fz_rethrow(m_ctx);
                raw = nullptr;
            }
            // A stream an earlier write took as empty reads again too.
            if ((!raw || fz_buffer_storage(m_ctx, raw, nullptr) == 0) && from == m_src && againFor(num)) {
                fz_drop_buffer(m_ctx, raw);
                raw = nullptr;
                fz_try(m_ctx)
                {
                    if (pdf_obj_num_is_stream(m_ctx, againFor(num), num))
                        raw = loadRawStream(m_ctx, againFor(num), num);
                }
                fz_catch(m_ctx)
                {
                    if (fz_caught(m_ctx) == FZ_ERROR_MEMORY)
                        fz_rethrow(m_ctx);
                    raw = nullptr;
                }
            }
            if (raw) {
                pdf_update_stream(m_ctx, m_dst, ref, raw, 1);
            } else {
                // An empty buffer passed as uncompressed, so that no filter is left to decode zero
                // bytes.
                raw = fz_new_buffer(m_ctx, 1);
                pdf_update_stream(m_ctx, m_dst, ref, raw, 0);
            }
        }
    }
    fz_always(m_ctx)
    {
        fz_drop_buffer(m_ctx, raw);
        pdf_drop_obj(m_ctx, made);
        pdf_drop_obj(m_ctx, source);
        pdf_drop_obj(m_ctx, ref);
    }
    fz_catch(m_ctx) { fz_rethrow(m_ctx); }
}

bool PdfObjectCopier::borrowStream(int num, int dstNum, pdf_obj* made)
{
    // A negative offset means borrowing is off. Encrypted bytes could not be used as stored.
    if (m_borrowedAt < 0 || m_src->crypt)
        return false;
    pdf_xref_entry* from = pdf_get_xref_entry_no_null(m_ctx, m_src, num);
    // Bytes held in a buffer have replaced those in the file, and without a positive offset there
    // is no stream there to point to.
    if (from->type != 'n' || from->stm_buf || from->stm_ofs <= 0)
        return false;
    // The bytes as stored: /Length of the source's own dictionary, which a
    // repair of the source has already set right.
    pdf_obj* stored = from->obj;
    pdf_obj* length = pdf_dict_get(m_ctx, stored, PDF_NAME(Length));
    const int64_t bytes = pdf_is_int(m_ctx, pdf_resolve_indirect(m_ctx, length))
        ? pdf_to_int64(m_ctx, pdf_resolve_indirect(m_ctx, length))
        : -1;
    // Subtracting avoids overflow in offset plus length. In a file of 1000 bytes, a stream of 200
    // may start at 800 but not at 801.
    if (bytes < 0 || from->stm_ofs > m_src->file_size - bytes)
        return false;
    // Replaces the copied entry, which may be a reference, with the checked number.
    pdf_dict_put_int(m_ctx, made, PDF_NAME(Length), bytes);
    pdf_xref_entry* to = pdf_get_xref_entry_no_null(m_ctx, m_dst, dstNum);
    // If the source begins at 5000 in the copy's file, its stream at 300 is read from 5300.
    to->stm_ofs = m_borrowedAt + from->stm_ofs;
    return true;
}

void PdfObjectCopier::drain()
{
    while (!m_queue.empty()) {
        const int num = m_queue.back();
        // Popped before copying, since copyObject may push further numbers. The order is free
        // because target numbers are already fixed, but a queued number must stay in the map: once
        // unbound, the lookup below would give 0.
        m_queue.pop_back();
        copyObject(num, m_map[num]);
    }
}

} // namespace davu::detail
