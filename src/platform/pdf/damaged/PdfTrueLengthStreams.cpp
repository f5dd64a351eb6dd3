// Streams carried in an update with their true length (PdfTrueLengthStreams.h).
#include "PdfTrueLengthStreams.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "PdfCarriedStreamObjects.h"
#include "platform/pdf/base/PdfRepairFlagHeld.h"
#include "platform/pdf/base/PdfStreamBytes.h"
#include "platform/pdf/base/PdfTokenizer.h"

namespace davu::detail {

namespace {

// The tokens of the document's file, read through its stream.
PdfTokenizer fileTokens(fz_context* ctx, fz_stream* file)
{
    int64_t size = 0;
    mu::guarded(ctx, [&] {
        fz_seek(ctx, file, 0, SEEK_END);
        size = fz_tell(ctx, file);
    });
    return PdfTokenizer(
        [ctx, file](qint64 offset, char* into, qint64 length) {
            size_t n = 0;
            if (mu::guarded(ctx, [&] {
                    fz_seek(ctx, file, offset, SEEK_SET);
                    n = fz_read(ctx, file, reinterpret_cast<unsigned char*>(into), size_t(length));
                }).failed())
                return qint64(-1);
            return qint64(n);
        },
        size, 4096);
}

// The number object `num` holds; -1 where it holds none. Plain C-style.
int64_t numberHeldBy(fz_context* ctx, pdf_document* doc, int num, int gen)
{
    pdf_obj* ref = pdf_new_indirect(ctx, doc, num, gen);
    int64_t length = -1;
    fz_try(ctx)
    {
        if (pdf_is_int(ctx, ref))
            length = pdf_to_int64(ctx, ref);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, ref);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return length;
}

// The /Length the file's own bytes give the stream whose header stands at
// `ofs`, a reference followed; -1 where they give no number. Plain C-style.
int64_t lengthTheFileGives(fz_context* ctx, pdf_document* doc, PdfTokenizer& tokens, int64_t ofs)
{
    const WrittenStreamDictionary written = writtenStreamDictionary(tokens, ofs);
    if (written.lengthGeneration < 0)
        return written.length;
    if (written.length <= 0 || written.length >= pdf_xref_len(ctx, doc))
        return -1;
    return numberHeldBy(ctx, doc, int(written.length), written.lengthGeneration);
}

// Object `num` as the update's: a copy of its dictionary `dict`, with the
// file's `length` bytes at `start` as its stored data. Plain C-style.
void carry(fz_context* ctx, pdf_document* doc, int num, pdf_obj* dict, int64_t start, int64_t length)
{
    fz_buffer* bytes = nullptr;
    pdf_obj* copy = nullptr;
    fz_var(bytes);
    fz_var(copy);
    fz_try(ctx)
    {
        bytes = fz_new_buffer(ctx, size_t(std::max<int64_t>(length, 1)));
        fz_seek(ctx, doc->file, start, SEEK_SET);
        const size_t n = fz_read(ctx, doc->file, bytes->data, size_t(length));
        if (int64_t(n) != length)
            fz_throw(ctx, FZ_ERROR_GENERIC, "the stream's bytes cannot be read");
        bytes->len = n;
        copy = pdf_copy_dict(ctx, dict);
        pdf_update_object(ctx, doc, num, copy);
        pdf_update_stream(ctx, doc, copy, bytes, 1);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, copy);
        fz_drop_buffer(ctx, bytes);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

} // namespace

PdfTrueLengthStreams::PdfTrueLengthStreams(fz_context* ctx, pdf_document* doc, int fileLength) : m_ctx(ctx), m_doc(doc)
{
    if (doc->num_incremental_sections == 0 || doc->crypt || !doc->file)
        return;
    // Reading the file's dictionaries again must not make MuPDF rebuild the
    // table the update is about to be written from.
    const RepairFlagHeld unrepaired(doc);
    // The streams the document has read: MuPDF's repair reads each one it
    // measures, and so does drawing a page.
    struct Read {
        int num;
        pdf_obj* dict;
        int64_t ofs;
        int64_t start;
    };
    std::vector<Read> read;
    mu::guarded(ctx, [&] {
        const int count = std::min(fileLength, pdf_xref_len(ctx, doc));
        for (int num = 1; num < count; ++num) {
            if (pdf_xref_is_incremental(ctx, doc, num))
                continue;
            const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
            // Not an object stream, whose objects the update's section names
            // in it where the file holds it (a reader reads nothing past its
            // Flate data's end), nor a cross-reference stream.
            pdf_obj* type = pdf_dict_get(ctx, entry->obj, PDF_NAME(Type));
            if (entry->type == 'n' && entry->obj && entry->stm_ofs > 0 && entry->ofs > 0 && !entry->stm_buf
                && !pdf_name_eq(ctx, type, PDF_NAME(ObjStm)) && !pdf_name_eq(ctx, type, PDF_NAME(XRef)))
                read.push_back({num, entry->obj, entry->ofs, entry->stm_ofs});
        }
    });
    PdfTokenizer tokens = fileTokens(ctx, doc->file);
    for (const Read& stream : read) {
        mu::guarded(ctx, [&] {
            // Only a /Length that runs past the stream's end, or none a
            // reader can take (the stream read up to its "endstream"): one
            // that ends short of the first "endstream" after it is mostly a
            // keyword (or the white space before it) a flipped bit took, and
            // readers that trust it read the stream whole (MuPDF, measuring,
            // may read on into the objects after).
            const int64_t given = lengthTheFileGives(ctx, doc, tokens, stream.ofs);
            const uint64_t asGiven = given >= 0 ? uint64_t(given) : UINT64_MAX;
            const uint64_t read = streamLengthReadersRead(ctx, doc->file, stream.start, asGiven);
            if (read == asGiven)
                return;
            const int64_t length = int64_t(read);
            carry(ctx, doc, stream.num, stream.dict, stream.start, length);
            m_carried.push_back(stream.num);
        });
    }
}

PdfTrueLengthStreams::~PdfTrueLengthStreams()
{
    dropCarriedObjects(m_ctx, m_doc, m_carried);
}

} // namespace davu::detail
