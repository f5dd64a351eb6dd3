#include "PdfUnreadableObjects.h"

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <unordered_map>

extern "C" pdf_xref_entry* __real_pdf_cache_object(fz_context* ctx, pdf_document* doc, int num);

namespace davu::detail {

namespace {

// A failed read of an object held in object stream `stream`, and what it
// was read from: the stream's table entry as it stood then. A changed
// entry (the object or its stream put back or replaced) is read again.
struct Refusal {
    int stream = 0;
    const pdf_xref_entry* streamEntry = nullptr;
    pdf_obj* streamObj = nullptr;
    fz_buffer* streamBuffer = nullptr;
    int code = FZ_ERROR_GENERIC;
    QByteArray message;
};

struct Kept {
    std::mutex mutex;
    std::unordered_map<const pdf_document*, std::unordered_map<int, Refusal>> documents;
};

Kept& kept()
{
    static Kept* all = new Kept; // read by MuPDF calls until the process ends
    return *all;
}

// Documents kept: while none is, every read goes straight to MuPDF.
std::atomic<int> keptCount{0};

const pdf_xref_entry* entryOf(fz_context* ctx, pdf_document* doc, int num)
{
    if (num <= 0 || num >= pdf_xref_len(ctx, doc))
        return nullptr;
    return pdf_get_xref_entry(ctx, doc, num);
}

bool stillRefused(fz_context* ctx, pdf_document* doc, const pdf_xref_entry* entry, const Refusal& refusal)
{
    if (entry->type != 'o' || entry->obj || entry->ofs != refusal.stream)
        return false;
    const pdf_xref_entry* stream = entryOf(ctx, doc, refusal.stream);
    return stream == refusal.streamEntry && stream->obj == refusal.streamObj && stream->stm_buf == refusal.streamBuffer;
}

} // namespace

void keepUnreadableObjects(pdf_document* doc)
{
    Kept& all = kept();
    const std::lock_guard<std::mutex> lock(all.mutex);
    if (all.documents.try_emplace(doc).second)
        keptCount.fetch_add(1, std::memory_order_relaxed);
}

void forgetUnreadableObjects(pdf_document* doc)
{
    Kept& all = kept();
    const std::lock_guard<std::mutex> lock(all.mutex);
    if (all.documents.erase(doc) > 0)
        keptCount.fetch_sub(1, std::memory_order_relaxed);
}

namespace {

// What a kept document holds for `num`: whether its read is refused again,
// and with which error. Plain data: it crosses MuPDF's throw.
struct Verdict {
    bool kept = false;
    bool refused = false;
    int code = FZ_ERROR_GENERIC;
    char message[256] = {};
};

Verdict verdictFor(fz_context* ctx, pdf_document* doc, int num, const pdf_xref_entry* entry)
{
    Verdict verdict;
    Kept& all = kept();
    const std::lock_guard<std::mutex> lock(all.mutex);
    const auto document = all.documents.find(doc);
    if (document == all.documents.end())
        return verdict;
    verdict.kept = true;
    const auto refused = document->second.find(num);
    if (refused == document->second.end())
        return verdict;
    if (!stillRefused(ctx, doc, entry, refused->second)) {
        document->second.erase(refused);
        return verdict;
    }
    verdict.refused = true;
    verdict.code = refused->second.code;
    qstrncpy(verdict.message, refused->second.message.constData(), sizeof verdict.message);
    return verdict;
}

void keepRefusal(fz_context* ctx, pdf_document* doc, int num, int stream, int code, const char* message)
{
    const pdf_xref_entry* entry = entryOf(ctx, doc, num);
    if (!entry || entry->type != 'o' || entry->obj || entry->ofs != stream)
        return;
    const pdf_xref_entry* streamEntry = entryOf(ctx, doc, stream);
    if (!streamEntry)
        return;
    Kept& all = kept();
    const std::lock_guard<std::mutex> lock(all.mutex);
    const auto document = all.documents.find(doc);
    if (document != all.documents.end())
        document->second.insert_or_assign(
            num, Refusal{stream, streamEntry, streamEntry->obj, streamEntry->stm_buf, code, QByteArray(message)});
}

} // namespace

pdf_xref_entry* cacheObject(fz_context* ctx, pdf_document* doc, int num)
{
    if (keptCount.load(std::memory_order_relaxed) == 0 || !doc || !doc->repair_attempted)
        return __real_pdf_cache_object(ctx, doc, num);
    const pdf_xref_entry* entry = entryOf(ctx, doc, num);
    if (!entry || entry->obj || entry->type != 'o' || entry->ofs <= 0 || entry->ofs >= pdf_xref_len(ctx, doc))
        return __real_pdf_cache_object(ctx, doc, num);
    const Verdict verdict = verdictFor(ctx, doc, num, entry);
    if (verdict.refused)
        fz_throw(ctx, verdict.code, "%s", verdict.message);
    if (!verdict.kept)
        return __real_pdf_cache_object(ctx, doc, num);
    const int stream = int(entry->ofs);
    pdf_xref_entry* read = nullptr;
    fz_var(read);
    fz_try(ctx)
    {
        read = __real_pdf_cache_object(ctx, doc, num);
    }
    fz_catch(ctx)
    {
        // Only a read that fails the same way every time is kept: not one
        // that ran out of memory, was stopped or waits for more bytes.
        const int code = fz_caught(ctx);
        if (code == FZ_ERROR_GENERIC || code == FZ_ERROR_SYNTAX) {
            char message[256];
            qstrncpy(message, fz_caught_message(ctx), sizeof message);
            fz_try(ctx)
            {
                keepRefusal(ctx, doc, num, stream, code, message);
            }
            fz_catch(ctx) {}
            fz_throw(ctx, code, "%s", message);
        }
        fz_rethrow(ctx);
    }
    return read;
}

} // namespace davu::detail
