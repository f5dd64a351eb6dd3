#include "PdfUnreadableObjects.h"
#include "PdfDamagedFile.h"

#include <QByteArray>

#include <unordered_map>

#include "PdfPerDocument.h"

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

// The refusals of each document kept, by object number: while no document
// is kept, every read goes straight to MuPDF.
using Refusals = std::unordered_map<int, Refusal>;

PdfPerDocument<Refusals>& kept()
{
    static auto* all = new PdfPerDocument<Refusals>; // read by MuPDF calls until the process ends
    return *all;
}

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
    // MuPDF's reads come here from now on; while nothing is kept, straight
    // on to MuPDF.
    mu::readObjectsThrough(cacheObject);
    kept().keep(doc, {});
}

void forgetUnreadableObjects(pdf_document* doc)
{
    kept().forget(doc);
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
    kept().with(doc, [&](Refusals* refusals) {
        if (!refusals)
            return;
        verdict.kept = true;
        const auto refused = refusals->find(num);
        if (refused == refusals->end())
            return;
        if (!stillRefused(ctx, doc, entry, refused->second)) {
            refusals->erase(refused);
            return;
        }
        verdict.refused = true;
        verdict.code = refused->second.code;
        qstrncpy(verdict.message, refused->second.message.constData(), sizeof verdict.message);
    });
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
    kept().with(doc, [&](Refusals* refusals) {
        if (refusals)
            refusals->insert_or_assign(
                num, Refusal{stream, streamEntry, streamEntry->obj, streamEntry->stm_buf, code, QByteArray(message)});
    });
}

} // namespace

pdf_xref_entry* cacheObject(fz_context* ctx, pdf_document* doc, int num)
{
    if (kept().none() || !doc || !doc->repair_attempted)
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
