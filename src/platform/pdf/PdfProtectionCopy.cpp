#include "PdfProtectionCopy.h"

#include <algorithm>
#include <cstring>

namespace davu::detail {
namespace {

// Reads every object and every stream's bytes into memory, each marked
// changed so that a write puts all of them, encrypted, into the update that
// follows the plain bytes. Once a document has a crypt, MuPDF decrypts
// whatever it still reads from the file, and an object left there would be
// read decrypted on the way out: its strings garbage (every string with RC4,
// the longer ones with AES). Plain C-style: runs under fz_try; a stream that
// cannot be read stops it.
void holdInMemory(fz_context* ctx, pdf_document* doc)
{
    const int count = pdf_xref_len(ctx, doc);
    for (int num = 1; num < count; ++num) {
        pdf_obj* obj = nullptr;
        fz_buffer* raw = nullptr;
        pdf_obj* ref = nullptr;
        fz_var(obj);
        fz_var(raw);
        fz_var(ref);
        fz_try(ctx)
        {
            obj = pdf_load_object(ctx, doc, num);
            if (pdf_obj_num_is_stream(ctx, doc, num) && !pdf_get_xref_entry_no_null(ctx, doc, num)->stm_buf) {
                raw = pdf_load_raw_stream_number(ctx, doc, num);
                ref = pdf_new_indirect(ctx, doc, num, 0);
                pdf_update_stream(ctx, doc, ref, raw, 1);
            } else if (!pdf_is_null(ctx, obj)) {
                pdf_update_object(ctx, doc, num, obj);
            }
        }
        fz_always(ctx)
        {
            pdf_drop_obj(ctx, ref);
            fz_drop_buffer(ctx, raw);
            pdf_drop_obj(ctx, obj);
        }
        fz_catch(ctx) { fz_rethrow(ctx); }
    }
}

// Plain C-style: runs under fz_try. On success `doc` holds a crypt opened
// with `password` and a trailer naming the copied /Encrypt and /ID.
void takeEncryption(fz_context* ctx, pdf_document* doc, pdf_document* from, const char* password)
{
    pdf_obj* fromTrailer = pdf_trailer(ctx, from);
    pdf_obj* encrypt = pdf_dict_get(ctx, fromTrailer, PDF_NAME(Encrypt));
    pdf_obj* id = pdf_dict_get(ctx, fromTrailer, PDF_NAME(ID));
    if (!pdf_is_dict(ctx, encrypt))
        fz_throw(ctx, FZ_ERROR_GENERIC, "no encryption dictionary");
    pdf_obj* encryptCopy = nullptr;
    pdf_obj* encryptRef = nullptr;
    pdf_obj* idCopy = nullptr;
    fz_var(encryptCopy);
    fz_var(encryptRef);
    fz_var(idCopy);
    fz_try(ctx)
    {
        // Copied into `doc` value by value; the keys' strings stay as stored.
        encryptCopy = pdf_graft_object(ctx, doc, pdf_resolve_indirect(ctx, encrypt));
        idCopy = pdf_is_array(ctx, id) ? pdf_graft_object(ctx, doc, pdf_resolve_indirect(ctx, id)) : nullptr;
        pdf_crypt* crypt = pdf_new_crypt(ctx, encryptCopy, idCopy);
        doc->crypt = crypt;
        if (!pdf_authenticate_password(ctx, doc, password))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the password does not open the copied protection");
        encryptRef = pdf_add_object(ctx, doc, encryptCopy);
        pdf_obj* trailer = pdf_trailer(ctx, doc);
        pdf_dict_put(ctx, trailer, PDF_NAME(Encrypt), encryptRef);
        if (idCopy)
            pdf_dict_put(ctx, trailer, PDF_NAME(ID), idCopy);
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, idCopy);
        pdf_drop_obj(ctx, encryptRef);
        pdf_drop_obj(ctx, encryptCopy);
    }
    fz_catch(ctx)
    {
        pdf_drop_crypt(ctx, doc->crypt);
        doc->crypt = nullptr;
        fz_rethrow(ctx);
    }
}

// Whether two objects (of any documents) hold the same value, dictionaries
// compared key by key whatever their order. MuPDF's own comparison looks up
// a dictionary's object in its document's table, which for an object of
// another document reads and writes out of bounds. Plain C-style: runs
// under fz_try; depth bounds hostile nesting.
bool sameValue(fz_context* ctx, pdf_obj* a, pdf_obj* b, int depth)
{
    a = pdf_resolve_indirect(ctx, a);
    b = pdf_resolve_indirect(ctx, b);
    if (depth > 8)
        return false;
    if (pdf_is_dict(ctx, a) || pdf_is_dict(ctx, b)) {
        if (!pdf_is_dict(ctx, a) || !pdf_is_dict(ctx, b) || pdf_dict_len(ctx, a) != pdf_dict_len(ctx, b))
            return false;
        for (int k = 0; k < pdf_dict_len(ctx, a); ++k) {
            if (!sameValue(ctx, pdf_dict_get_val(ctx, a, k), pdf_dict_get(ctx, b, pdf_dict_get_key(ctx, a, k)), depth + 1))
                return false;
        }
        return true;
    }
    if (pdf_is_array(ctx, a) || pdf_is_array(ctx, b)) {
        if (!pdf_is_array(ctx, a) || !pdf_is_array(ctx, b) || pdf_array_len(ctx, a) != pdf_array_len(ctx, b))
            return false;
        for (int i = 0; i < pdf_array_len(ctx, a); ++i) {
            if (!sameValue(ctx, pdf_array_get(ctx, a, i), pdf_array_get(ctx, b, i), depth + 1))
                return false;
        }
        return true;
    }
    return pdf_objcmp(ctx, a, b) == 0;
}

// Whether two files open under one protection, as MuPDF read each on
// opening: method, revision, key, permissions and the password entries. A
// repaired file's /Encrypt, read again after its key was known, has its
// strings decrypted as any other object's: its dictionary then differs
// from the file's own.
bool sameKeys(fz_context* ctx, pdf_crypt* a, pdf_crypt* b)
{
    const int revision = pdf_crypt_revision(ctx, a);
    const size_t entries = revision >= 5 ? 48 : 32;
    const size_t key = size_t(std::clamp(pdf_crypt_length(ctx, a), 0, 256) / 8);
    return revision == pdf_crypt_revision(ctx, b) && pdf_crypt_version(ctx, a) == pdf_crypt_version(ctx, b)
           && std::strcmp(pdf_crypt_method(ctx, a), pdf_crypt_method(ctx, b)) == 0
           && pdf_crypt_length(ctx, a) == pdf_crypt_length(ctx, b)
           && pdf_crypt_permissions(ctx, a) == pdf_crypt_permissions(ctx, b)
           && pdf_crypt_encrypt_metadata(ctx, a) == pdf_crypt_encrypt_metadata(ctx, b)
           && std::memcmp(pdf_crypt_key(ctx, a), pdf_crypt_key(ctx, b), key) == 0
           && std::memcmp(pdf_crypt_owner_password(ctx, a), pdf_crypt_owner_password(ctx, b), entries) == 0
           && std::memcmp(pdf_crypt_user_password(ctx, a), pdf_crypt_user_password(ctx, b), entries) == 0;
}

} // namespace

void readEncryptionAsStored(fz_context* ctx, pdf_document* doc)
{
    pdf_crypt* crypt = doc->crypt;
    pdf_obj* encrypt =
        crypt ? pdf_resolve_indirect(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Encrypt))) : nullptr;
    if (!pdf_is_dict(ctx, encrypt))
        return;
    // What the crypt took of each entry (pdf_new_crypt): 32 bytes of /O and
    // /U below revision 5, 48 from it, and there /OE and /UE. (It keeps no
    // /Perms, whose 16 bytes are too short to be read as an AES string.)
    const bool aes256 = pdf_crypt_revision(ctx, crypt) >= 5;
    const struct {
        pdf_obj* key;
        const unsigned char* bytes;
        size_t size;
    } entries[] = {
        {PDF_NAME(O), pdf_crypt_owner_password(ctx, crypt), aes256 ? 48u : 32u},
        {PDF_NAME(U), pdf_crypt_user_password(ctx, crypt), aes256 ? 48u : 32u},
        {PDF_NAME(OE), pdf_crypt_owner_encryption(ctx, crypt), aes256 ? 32u : 0u},
        {PDF_NAME(UE), pdf_crypt_user_encryption(ctx, crypt), aes256 ? 32u : 0u},
    };
    // Parentless while mended, as an object being parsed is: MuPDF then
    // files no change of it for the next write.
    const int parent = pdf_obj_parent_num(ctx, encrypt);
    pdf_set_obj_parent(ctx, encrypt, 0);
    fz_try(ctx)
    {
        for (const auto& entry : entries) {
            pdf_obj* stored = pdf_dict_get(ctx, encrypt, entry.key);
            if (entry.size == 0 || !pdf_is_string(ctx, stored))
                continue;
            if (pdf_to_str_len(ctx, stored) >= entry.size
                && std::memcmp(pdf_to_str_buf(ctx, stored), entry.bytes, entry.size) == 0)
                continue;
            pdf_dict_put_string(ctx, encrypt, entry.key, reinterpret_cast<const char*>(entry.bytes), entry.size);
        }
    }
    fz_always(ctx) { pdf_set_obj_parent(ctx, encrypt, parent); }
    fz_catch(ctx) { fz_rethrow(ctx); }
}

void takeProtection(fz_context* ctx, pdf_document* doc, pdf_document* from, const char* password, bool objectsOutside)
{
    if (doc->crypt)
        fz_throw(ctx, FZ_ERROR_GENERIC, "already protected");
    if (objectsOutside)
        holdInMemory(ctx, doc);
    readEncryptionAsStored(ctx, from);
    takeEncryption(ctx, doc, from, password);
}

pdf_document* newProtectionDocument(fz_context* ctx, const char* user, const char* owner)
{
    pdf_document* blank = nullptr;
    pdf_document* made = nullptr;
    fz_buffer* bytes = nullptr;
    fz_output* out = nullptr;
    fz_stream* stream = nullptr;
    pdf_obj* page = nullptr;
    fz_var(blank);
    fz_var(made);
    fz_var(bytes);
    fz_var(out);
    fz_var(stream);
    fz_var(page);
    fz_try(ctx)
    {
        blank = pdf_create_document(ctx);
        page = pdf_add_page(ctx, blank, fz_make_rect(0, 0, 612, 792), 0, nullptr, nullptr);
        pdf_insert_page(ctx, blank, -1, page);
        pdf_write_options options = pdf_default_write_options;
        options.do_encrypt = PDF_ENCRYPT_AES_256;
        options.permissions = -4; // every permission bit set
        fz_strlcpy(options.upwd_utf8, user, sizeof options.upwd_utf8);
        fz_strlcpy(options.opwd_utf8, owner, sizeof options.opwd_utf8);
        bytes = fz_new_buffer(ctx, 4096);
        out = fz_new_output_with_buffer(ctx, bytes);
        pdf_write_document(ctx, blank, out, &options);
        fz_close_output(ctx, out);
        std::memset(options.upwd_utf8, 0, sizeof options.upwd_utf8);
        std::memset(options.opwd_utf8, 0, sizeof options.opwd_utf8);
        stream = fz_open_buffer(ctx, bytes);
        made = pdf_open_document_with_stream(ctx, stream);
        if (!pdf_authenticate_password(ctx, made, owner))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the new protection does not open with its password");
    }
    fz_always(ctx)
    {
        pdf_drop_obj(ctx, page);
        fz_drop_stream(ctx, stream);
        fz_drop_output(ctx, out);
        fz_drop_buffer(ctx, bytes);
        pdf_drop_document(ctx, blank);
    }
    fz_catch(ctx)
    {
        pdf_drop_document(ctx, made);
        fz_rethrow(ctx);
    }
    return made;
}

bool sameEncryption(fz_context* ctx, pdf_document* a, pdf_document* b)
{
    pdf_obj* mine = pdf_dict_get(ctx, pdf_trailer(ctx, a), PDF_NAME(Encrypt));
    pdf_obj* theirs = pdf_dict_get(ctx, pdf_trailer(ctx, b), PDF_NAME(Encrypt));
    if (!pdf_is_dict(ctx, mine))
        return false;
    return sameValue(ctx, mine, theirs, 0) || (a->crypt && b->crypt && sameKeys(ctx, a->crypt, b->crypt));
}

} // namespace davu::detail
