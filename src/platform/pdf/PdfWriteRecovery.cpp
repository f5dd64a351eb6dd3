#include "PdfWriteRecovery.h"

#include <algorithm>

#include "PdfDocumentCall.h"
#include "PdfObjectCopier.h"
#include "PdfObjectState.h"
#include "PdfPageCopying.h"
#include "PdfStreamBytes.h"
#include "PdfTreeWalk.h"

namespace davu::detail {

namespace {

constexpr int maxNesting = 64; // deeper values are damaged or hostile

// `obj` of the reading as a value of `copy`, references kept by number:
// those to objects the reading made (numbered from `fileObjects` on) name
// nothing in the copy and become null. Plain C-style: runs under fz_try.
pdf_obj* sameNumbers(fz_context* ctx, pdf_document* copy, pdf_obj* obj, int fileObjects, int depth)
{
    if (pdf_is_indirect(ctx, obj)) {
        const int num = pdf_to_num(ctx, obj);
        return num > 0 && num < fileObjects ? pdf_new_indirect(ctx, copy, num, 0) : PDF_NULL;
    }
    if (depth > maxNesting)
        return PDF_NULL;
    if (pdf_is_array(ctx, obj)) {
        const int n = pdf_array_len(ctx, obj);
        pdf_obj* out = pdf_new_array(ctx, copy, n);
        fz_try(ctx)
        {
            for (int i = 0; i < n; ++i)
                pdf_array_push_drop(ctx, out,
                                    sameNumbers(ctx, copy, pdf_array_get(ctx, obj, i), fileObjects, depth + 1));
        }
        fz_catch(ctx)
        {
            pdf_drop_obj(ctx, out);
            fz_rethrow(ctx);
        }
        return out;
    }
    if (pdf_is_dict(ctx, obj)) {
        const int n = pdf_dict_len(ctx, obj);
        pdf_obj* out = pdf_new_dict(ctx, copy, n);
        fz_try(ctx)
        {
            for (int i = 0; i < n; ++i)
                pdf_dict_put_drop(ctx, out, pdf_dict_get_key(ctx, obj, i),
                                  sameNumbers(ctx, copy, pdf_dict_get_val(ctx, obj, i), fileObjects, depth + 1));
        }
        fz_catch(ctx)
        {
            pdf_drop_obj(ctx, out);
            fz_rethrow(ctx);
        }
        return out;
    }
    // Names, numbers, strings and the like belong to no document.
    return pdf_keep_obj(ctx, obj);
}

// Whether `copy` holds object `num` as nothing: an object it cannot read,
// null, or a stream without bytes.
bool heldAsNothing(fz_context* ctx, pdf_document* copy, int num)
{
    bool nothing = false;
    pdf_obj* obj = nullptr;
    fz_buffer* raw = nullptr;
    const mu::Caught caught = mu::guarded(ctx, [&] {
        if (num >= pdf_xref_len(ctx, copy))
            return;
        obj = pdf_load_object(ctx, copy, num);
        if (pdf_is_null(ctx, obj)) {
            nothing = true;
        } else if (pdf_obj_num_is_stream(ctx, copy, num)) {
            raw = loadRawStream(ctx, copy, num);
            nothing = fz_buffer_storage(ctx, raw, nullptr) == 0;
        }
    });
    mu::guarded(ctx, [&] {
        fz_drop_buffer(ctx, raw);
        pdf_drop_obj(ctx, obj);
    });
    return nothing || (caught.failed() && caught.code != FZ_ERROR_MEMORY);
}

// Object `num` of `from` put into `copy` at the same number. Plain C-style.
void putBack(fz_context* ctx, pdf_document* from, pdf_document* copy, int num, int fileObjects)
{
    pdf_obj* obj = pdf_load_object(ctx, from, num);
    pdf_obj* value = nullptr;
    pdf_obj* ref = nullptr;
    fz_buffer* raw = nullptr;
    fz_var(value);
    fz_var(ref);
    fz_var(raw);
    fz_try(ctx)
    {
        if (pdf_is_null(ctx, obj) || isPageTreeBranch(ctx, obj))
            fz_throw(ctx, FZ_ERROR_GENERIC, "nothing to put back");
        const bool stream = pdf_obj_num_is_stream(ctx, from, num);
        if (stream)
            raw = loadRawStream(ctx, from, num);
        value = sameNumbers(ctx, copy, obj, fileObjects, 0);
        pdf_update_object(ctx, copy, num, value);
        if (stream) {
            ref = pdf_new_indirect(ctx, copy, num, 0);
            pdf_update_stream(ctx, copy, ref, raw, 1);
        }
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, raw);
        pdf_drop_obj(ctx, ref);
        pdf_drop_obj(ctx, value);
        pdf_drop_obj(ctx, obj);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

} // namespace

PdfWriteRecovery::PdfWriteRecovery(PdfDocument document) : m_document(std::move(document)) {}

PdfWriteRecovery::~PdfWriteRecovery() = default;

const PdfLenientReading& PdfWriteRecovery::reading()
{
    if (!m_reading)
        m_reading = m_document.lenientReading();
    return *m_reading;
}

int PdfWriteRecovery::putBackObjects(fz_context* ctx, pdf_document* copy, const std::set<int>& numbers)
{
    if (numbers.empty() || reading().document.isNull())
        return 0;
    const PdfLenientReading& read = reading();
    const PdfDocumentCall call(PdfObjectAccess::doc(read.document));
    if (!call)
        return 0;
    pdf_document* from = PdfObjectAccess::doc(read.document)->doc;
    int count = 0;
    for (int num : numbers) {
        if (num <= 0 || num >= read.fileObjects)
            continue;
        if (!heldAsNothing(ctx, copy, num))
            continue;
        if (!mu::guarded(ctx, [&] { putBack(ctx, from, copy, num, read.fileObjects); }).failed())
            ++count;
    }
    return count;
}

std::function<PdfObjectCopier::ReadAgain()> readAgainOf(const std::shared_ptr<PdfDocumentState>& source)
{
    auto kept = std::make_shared<PdfLenientReading>();
    return [source, kept] {
        *kept = PdfObjectAccess::makeDocument(source).lenientReading();
        if (kept->document.isNull())
            return PdfObjectCopier::ReadAgain{};
        return PdfObjectCopier::ReadAgain{PdfObjectAccess::doc(kept->document)->doc, kept->fileObjects};
    };
}

std::vector<int> readingPagesFor(const std::vector<int>& reading, const std::vector<int>& missing,
                                 const std::vector<int>& shown)
{
    std::vector<char> free(reading.size(), 0);
    for (size_t i = 0; i < reading.size(); ++i)
        free[i] =
            reading[i] == 0 || (reading[i] > 0 && std::find(shown.begin(), shown.end(), reading[i]) == shown.end());
    std::vector<int> chosen(missing.size(), -1);
    for (size_t k = 0; k < missing.size(); ++k) {
        const int place = missing[k];
        if (place >= 0 && size_t(place) < free.size() && free[size_t(place)]) {
            chosen[k] = place;
            free[size_t(place)] = 0;
        }
    }
    size_t next = 0;
    for (size_t k = 0; k < missing.size(); ++k) {
        for (; chosen[k] < 0 && next < free.size(); ++next) {
            if (free[next]) {
                chosen[k] = int(next);
                free[next] = 0;
            }
        }
    }
    return chosen;
}

std::vector<int> PdfWriteRecovery::pagesFor(const std::vector<int>& missing, const std::vector<int>& shown)
{
    if (missing.empty() || reading().document.isNull())
        return std::vector<int>(missing.size(), -1);
    return readingPagesFor(reading().pageNumbers(), missing, shown);
}

int PdfWriteRecovery::copyPage(fz_context* ctx, pdf_document* copy, int index)
{
    if (index < 0 || reading().document.isNull())
        return 0;
    const PdfLenientReading& read = reading();
    const PdfPage page = read.document.page(index);
    if (page.isNull())
        return 0;
    const auto& from = PdfObjectAccess::doc(read.document);
    const PdfDocumentCall call(from);
    if (!call)
        return 0;
    const int num = pdf_to_num(ctx, PdfObjectAccess::page(page)->obj);
    if (m_copy != copy) {
        m_copier = std::make_unique<PdfObjectCopier>(ctx, from->doc, copy);
        m_copy = copy;
    }
    int made = 0;
    const mu::Caught caught = mu::guarded(ctx, [&] {
        made = pdf_create_object(ctx, copy);
        m_copier->bind(num, made);
        PdfPageCopy job{pdf_resolve_indirect(ctx, PdfObjectAccess::page(page)->obj), num, made, {}, {}};
        detail::copyPage(ctx, *m_copier, copy, job);
        m_copier->drain();
    });
    return caught.failed() ? 0 : made;
}

void PdfWriteRecovery::doneWith(pdf_document* copy)
{
    if (m_copy != copy)
        return;
    m_copier.reset();
    m_copy = nullptr;
}

} // namespace davu::detail
