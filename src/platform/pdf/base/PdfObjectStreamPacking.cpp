#include "PdfObjectStreamPacking.h"

#include <QByteArray>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "PdfClearStreams.h"
#include "PdfDocumentState.h"
#include "PdfObjectStreamWriter.h"
#include "PdfTreeWalk.h"

namespace davu::detail {

// Appends what pdf_encrypt_data hands out to a buffer. Runs under fz_try.
static void appendToBuffer(fz_context* ctx, void* buffer, const unsigned char* data, size_t size)
{
    fz_append_data(ctx, static_cast<fz_buffer*>(buffer), data, size);
}

fz_buffer* encryptedData(fz_context* ctx, pdf_crypt* crypt, int num, int gen, const unsigned char* data, size_t size)
{
    fz_buffer* out = fz_new_buffer(ctx, pdf_encrypted_len(ctx, crypt, num, gen, size) + 16);
    fz_try(ctx)
    {
        pdf_encrypt_data(ctx, crypt, num, gen, appendToBuffer, out, data, size);
    }
    fz_catch(ctx)
    {
        fz_drop_buffer(ctx, out);
        fz_rethrow(ctx);
    }
    return out;
}

namespace {

// The object as tight PDF syntax, its strings encrypted for `num` when
// `crypt` is given. Freed with fz_free. Plain C-style: runs under fz_try.
char* printObject(fz_context* ctx, pdf_obj* obj, pdf_crypt* crypt, int num, int gen, size_t* length)
{
    if (!crypt)
        return pdf_sprint_obj(ctx, nullptr, 0, length, obj, 1, 0);
    fz_buffer* buffer = fz_new_buffer(ctx, 256);
    fz_output* out = nullptr;
    unsigned char* text = nullptr;
    fz_var(out);
    fz_try(ctx)
    {
        out = fz_new_output_with_buffer(ctx, buffer);
        pdf_print_encrypted_obj(ctx, out, obj, 1, 0, crypt, num, gen);
        fz_close_output(ctx, out);
        fz_terminate_buffer(ctx, buffer);
        *length = fz_buffer_extract(ctx, buffer, &text);
    }
    fz_always(ctx)
    {
        fz_drop_output(ctx, out);
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return reinterpret_cast<char*>(text);
}

// What the write reaches from the trailer (its /Root and /Info), each
// object once, by a stack of its own rather than recursion (hostile files
// nest deep). A reference that leads nowhere is put to null in place when
// `mend`; otherwise 0 is returned. Plain C-style: runs under fz_try.
int markReached(fz_context* ctx, pdf_document* doc, std::vector<char>& used, std::vector<pdf_obj*>& pending, int mend)
{
    const int count = pdf_xref_len(ctx, doc);
    used.assign(size_t(count), 0);
    pending.clear();
    pdf_obj* trailer = pdf_trailer(ctx, doc);
    for (pdf_obj* key : {PDF_NAME(Root), PDF_NAME(Info)}) {
        pdf_obj* start = pdf_dict_get(ctx, trailer, key);
        if (start)
            pending.push_back(start);
    }
    // The starting points are members of the trailer, whose other entries
    // are not followed: visited one by one as if each were its own member.
    const auto reach = [&](pdf_obj* value) -> int {
        if (!pdf_is_indirect(ctx, value)) {
            if (pdf_is_dict(ctx, value) || pdf_is_array(ctx, value))
                pending.push_back(value);
            return 1;
        }
        const int num = pdf_to_num(ctx, value);
        if (num > 0 && num < count && used[size_t(num)])
            return 1;
        pdf_obj* target = num > 0 && num < count ? pdf_resolve_indirect(ctx, value) : nullptr;
        if (!target || pdf_is_null(ctx, target))
            return 0;
        used[size_t(num)] = 1;
        if (pdf_is_dict(ctx, target) || pdf_is_array(ctx, target))
            pending.push_back(target);
        return 1;
    };
    std::vector<pdf_obj*> starts;
    starts.swap(pending);
    for (pdf_obj* start : starts) {
        if (!reach(start))
            return 0; // a trailer whose catalog or Info leads nowhere is not written this way
    }
    while (!pending.empty()) {
        pdf_obj* obj = pending.back();
        pending.pop_back();
        const int dict = pdf_is_dict(ctx, obj);
        const int n = dict ? pdf_dict_len(ctx, obj) : pdf_array_len(ctx, obj);
        for (int i = 0; i < n; ++i) {
            pdf_obj* member = dict ? pdf_dict_get_val(ctx, obj, i) : pdf_array_get(ctx, obj, i);
            if (reach(member))
                continue;
            if (!mend)
                return 0;
            if (dict)
                pdf_dict_put_val_null(ctx, obj, i);
            else
                pdf_array_put(ctx, obj, i, PDF_NULL);
        }
    }
    return 1;
}

// One object as the packed file takes it, read under fz_try. Plain data,
// as fz_try needs.
struct PackedObject {
    int gen = 0;
    int stream = 0;
    int deflate = 0;         // a stream without a filter, to be deflated
    int seal = 0;            // its bytes are encrypted
    pdf_obj* dict = nullptr; // a stream's dictionary, copied, its /Length to be set
    fz_buffer* data = nullptr;
    char* text = nullptr; // everything else: its syntax
    size_t length = 0;
    int ownText = 1; // `text` was allocated for it, rather than printed into the scratch
    int direct = 0;  // written on its own rather than packed
};

void dropPacked(fz_context* ctx, PackedObject& o)
{
    pdf_drop_obj(ctx, o.dict);
    fz_drop_buffer(ctx, o.data);
    if (o.ownText)
        fz_free(ctx, o.text);
    o = PackedObject{};
}

// Room the syntax of most objects to be packed fits in, used again for
// each: printing one costs no allocation.
struct Scratch {
    char* bytes = nullptr;
    size_t size = 0;
};

// Plain C-style: runs under fz_try.
void readPacked(fz_context* ctx, pdf_document* doc, int num, const PackedProtection& protection, int encryptNumber,
                const Scratch& scratch, PackedObject& out)
{
    const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
    out.gen = entry->type == 'n' ? entry->gen : 0;
    pdf_obj* obj = pdf_load_object(ctx, doc, num);
    fz_try(ctx)
    {
        out.stream = pdf_obj_num_is_stream(ctx, doc, num);
        if (num == encryptNumber) {
            // The encryption dictionary is read as it is: never encrypted,
            // never in an object stream.
            out.direct = 1;
            out.text = pdf_sprint_obj(ctx, nullptr, 0, &out.length, obj, 1, 0);
        } else if (out.stream) {
            out.direct = 1;
            out.data = pdf_load_raw_stream_number(ctx, doc, num);
            out.dict = pdf_copy_dict(ctx, obj);
            if (!protection.crypt)
                dropIdentityCryptFilter(ctx, out.dict);
            const int metadata = pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(Metadata));
            out.deflate = !pdf_dict_get(ctx, obj, PDF_NAME(Filter))
                          && !(metadata && pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Subtype)), PDF_NAME(XML)));
            out.seal = protection.crypt && !storedInClear(ctx, protection.encrypt, obj);
        } else if (out.gen != 0) {
            out.direct = 1;
            out.text = printObject(ctx, obj, protection.crypt, num, out.gen, &out.length);
        } else {
            // Printed into the scratch when it fits; else MuPDF allocates
            // room of its own, which is then ours to free.
            out.text = pdf_sprint_obj(ctx, scratch.bytes, scratch.size, &out.length, obj, 1, 0);
            out.ownText = out.text != scratch.bytes;
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, obj); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

// A stream's dictionary for `data` as the file stores it: its length, and
// the filter when it was deflated here. Plain C-style: runs under fz_try.
void finishStream(fz_context* ctx, PackedObject& o, int num, const PackedProtection& protection,
                  const QByteArray* deflated)
{
    if (deflated) {
        fz_drop_buffer(ctx, o.data);
        o.data = nullptr;
        o.data = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(deflated->constData()),
                                                size_t(deflated->size()));
        pdf_dict_put(ctx, o.dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        pdf_dict_del(ctx, o.dict, PDF_NAME(DecodeParms));
    }
    if (o.seal && fz_buffer_storage(ctx, o.data, nullptr) == 0) {
        // Encrypted, no bytes would be no stream a reader can decrypt: the
        // deflated form of nothing instead, which reads as no bytes.
        static const unsigned char deflatedNothing[] = {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
        fz_drop_buffer(ctx, o.data);
        o.data = nullptr;
        o.data = fz_new_buffer_from_copied_data(ctx, deflatedNothing, sizeof deflatedNothing);
        pdf_dict_put(ctx, o.dict, PDF_NAME(Filter), PDF_NAME(FlateDecode));
        pdf_dict_del(ctx, o.dict, PDF_NAME(DecodeParms));
        pdf_dict_del(ctx, o.dict, PDF_NAME(DL));
    }
    if (o.seal) {
        unsigned char* bytes = nullptr;
        const size_t size = fz_buffer_storage(ctx, o.data, &bytes);
        fz_buffer* sealed = encryptedData(ctx, protection.crypt, num, o.gen, bytes, size);
        fz_drop_buffer(ctx, o.data);
        o.data = sealed;
    }
    pdf_dict_put_int(ctx, o.dict, PDF_NAME(Length), int64_t(fz_buffer_storage(ctx, o.data, nullptr)));
    o.text = printObject(ctx, o.dict, o.seal ? protection.crypt : nullptr, num, o.gen, &o.length);
}

// The trailer's entries as a packed file's cross-reference stream carries
// them, without brackets; the identifier may be another document's (a new
// protection's). Plain C-style: runs under fz_try.
char* printTrailer(fz_context* ctx, pdf_document* doc, const PackedProtection& protection, int encryptNumber,
                   size_t* length)
{
    pdf_obj* trailer = pdf_trailer(ctx, doc);
    pdf_obj* id = protection.id ? protection.id : pdf_dict_get(ctx, trailer, PDF_NAME(ID));
    fz_buffer* text = fz_new_buffer(ctx, 256);
    fz_output* out = nullptr;
    unsigned char* data = nullptr;
    fz_var(out);
    fz_try(ctx)
    {
        out = fz_new_output_with_buffer(ctx, text);
        for (pdf_obj* key : {PDF_NAME(Root), PDF_NAME(Info)}) {
            if (pdf_obj* value = pdf_dict_get(ctx, trailer, key)) {
                fz_write_printf(ctx, out, "/%s ", pdf_to_name(ctx, key));
                pdf_print_obj(ctx, out, value, 1, 0);
            }
        }
        if (pdf_is_array(ctx, id)) {
            fz_write_string(ctx, out, "/ID");
            pdf_print_obj(ctx, out, id, 1, 0);
        }
        if (encryptNumber > 0)
            fz_write_printf(ctx, out, "/Encrypt %d 0 R", encryptNumber);
        fz_close_output(ctx, out);
        *length = fz_buffer_extract(ctx, text, &data);
    }
    fz_always(ctx)
    {
        fz_drop_output(ctx, out);
        fz_drop_buffer(ctx, text);
    }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return reinterpret_cast<char*>(data);
}

mu::Caught failure(const char* message)
{
    mu::Caught caught;
    caught.code = FZ_ERROR_GENERIC;
    std::snprintf(caught.message, sizeof caught.message, "%s", message);
    return caught;
}

} // namespace

bool keptObjectStreams(fz_context* ctx, PdfDocumentState& state)
{
    if (state.objectStreams)
        return true;
    if (!state.fileKeptObjectStreams) {
        int packed = 0;
        mu::guarded(ctx, [&] {
            const int count = pdf_xref_len(ctx, state.doc);
            for (int num = 1; num < count && !packed; ++num)
                packed = pdf_get_xref_entry_no_null(ctx, state.doc, num)->type == 'o';
        });
        state.fileKeptObjectStreams = packed != 0;
    }
    return *state.fileKeptObjectStreams;
}

mu::Caught writePacked(fz_context* ctx, pdf_document* doc, const PackedProtection& protection, fz_output* out,
                       bool mendReferences)
{
    int count = 0;
    int version = 0;
    int ownEncrypt = 0;
    std::vector<char> used;
    std::vector<pdf_obj*> pending;
    int reached = 0;
    mu::Caught caught = mu::guarded(ctx, [&] {
        count = pdf_xref_len(ctx, doc);
        version = doc->version;
        if (pdf_is_indirect(ctx, protection.encrypt) && pdf_get_indirect_document(ctx, protection.encrypt) == doc)
            ownEncrypt = pdf_to_num(ctx, protection.encrypt);
        reached = markReached(ctx, doc, used, pending, mendReferences);
    });
    if (caught.failed())
        return caught;
    if (!reached)
        return failure("a reference of the document leads to no object");
    // The encryption dictionary: the document's own object, or one of
    // another document's written under the first number this one does not use.
    int encryptNumber = 0;
    if (protection.crypt && protection.encrypt) {
        encryptNumber = ownEncrypt > 0 && ownEncrypt < count ? ownEncrypt : count;
        if (encryptNumber < count)
            used[size_t(encryptNumber)] = 1;
    }
    const int firstNew = encryptNumber == count ? count + 1 : count;
    // The catalog, the page tree's nodes and its pages, packed apart; not
    // in a file of a few object streams, which a reader decodes at little
    // cost and where a stream more costs more than it saves.
    std::vector<char> pageTree(size_t(count), 0);
    mu::guarded(ctx, [&] {
        if (count <= 4 * PdfObjectStreamWriter::objectsPerStream)
            return;
        const auto mark = [&](pdf_obj* obj) {
            const int num = pdf_is_indirect(ctx, obj) ? pdf_to_num(ctx, obj) : 0;
            if (num > 0 && num < count)
                pageTree[size_t(num)] = 1;
        };
        mark(pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)));
        // Each node walked is left once, the root too, as the reference
        // its parent (or the catalog) holds.
        walkPageTree(ctx, pageTreeRoot(ctx, doc), [&](const TreeStep& step) {
            if (step.kind == TreeStep::Leave)
                mark(step.node);
            else if (step.kind == TreeStep::Page)
                mark(step.kid);
            return true;
        });
    });

    const auto sink = [ctx, out](const char* data, qsizetype size) {
        return !mu::guarded(ctx, [&] { fz_write_data(ctx, out, data, size_t(size)); }).failed();
    };
    PdfObjectStreamWriter::Seal seal;
    if (protection.crypt) {
        seal = [ctx, &protection](int num, QByteArray& data) {
            fz_buffer* sealed = nullptr;
            if (mu::guarded(ctx, [&] {
                    sealed = encryptedData(ctx, protection.crypt, num, 0,
                                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
                }).failed())
                return false;
            unsigned char* bytes = nullptr;
            const size_t size = fz_buffer_storage(ctx, sealed, &bytes);
            data = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
            fz_drop_buffer(ctx, sealed);
            return true;
        };
    }
    PdfObjectStreamWriter writer(sink, firstNew, seal);
    if (!writer.begin(version))
        return failure("cannot write");
    std::vector<char> scratchBytes(size_t(64) << 10);
    const Scratch scratch{scratchBytes.data(), scratchBytes.size()};
    for (int num = 1; num < count; ++num) {
        if (!used[size_t(num)]) {
            int gen = 0;
            mu::guarded(ctx, [&] {
                const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
                gen = entry->type == 'f' ? entry->gen : 0;
            });
            writer.addFree(num, gen);
            continue;
        }
        PackedObject o;
        caught = mu::guarded(ctx, [&] { readPacked(ctx, doc, num, protection, encryptNumber, scratch, o); });
        std::optional<QByteArray> deflated;
        if (!caught.failed() && o.stream && o.deflate) {
            unsigned char* bytes = nullptr;
            const size_t size = fz_buffer_storage(ctx, o.data, &bytes);
            deflated.emplace();
            if (!writer.deflate(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size)),
                                *deflated))
                caught = failure("cannot compress a stream");
        }
        if (!caught.failed() && o.stream)
            caught = mu::guarded(ctx, [&] { finishStream(ctx, o, num, protection, deflated ? &*deflated : nullptr); });
        bool fed = !caught.failed();
        if (fed) {
            const QByteArray text = QByteArray::fromRawData(o.text, qsizetype(o.length));
            if (o.stream) {
                unsigned char* bytes = nullptr;
                const size_t size = fz_buffer_storage(ctx, o.data, &bytes);
                const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(size));
                fed = writer.addObject(num, o.gen, text, &data);
            } else if (o.direct) {
                fed = writer.addObject(num, o.gen, text, nullptr);
            } else {
                fed = writer.addPacked(num, o.text, qsizetype(o.length),
                                       pageTree[size_t(num)] ? PdfObjectStreamWriter::Group::pageTree
                                                             : PdfObjectStreamWriter::Group::other);
            }
        }
        mu::guarded(ctx, [&] { dropPacked(ctx, o); });
        if (caught.failed())
            return caught;
        if (!fed)
            return failure("cannot write");
    }
    if (encryptNumber == count) {
        char* text = nullptr;
        size_t length = 0;
        caught = mu::guarded(ctx, [&] {
            text = pdf_sprint_obj(ctx, nullptr, 0, &length, pdf_resolve_indirect(ctx, protection.encrypt), 1, 0);
        });
        const bool fed =
            !caught.failed() && writer.addObject(encryptNumber, 0, QByteArray(text, qsizetype(length)), nullptr);
        fz_free(ctx, text);
        if (caught.failed())
            return caught;
        if (!fed)
            return failure("cannot write");
    }
    char* trailer = nullptr;
    size_t length = 0;
    caught = mu::guarded(ctx, [&] { trailer = printTrailer(ctx, doc, protection, encryptNumber, &length); });
    if (caught.failed())
        return caught;
    const QByteArray entries(trailer, qsizetype(length));
    fz_free(ctx, trailer);
    if (!writer.finish(entries))
        return failure("cannot write");
    return {};
}

} // namespace davu::detail
