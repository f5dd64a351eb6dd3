#include "PdfObjectSalvage.h"
#include "PdfDamagedFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "PdfByteClasses.h"
#include "PdfHeaderScan.h"
#include "PdfSalvagedNodeCheck.h"
#include "platform/pdf/base/PdfDocumentState.h"
#include "platform/pdf/base/PdfStreamBytes.h"
#include "platform/pdf/base/PdfTreeWalk.h"
#include "platform/core/Deflate.h"

namespace davu::detail {

namespace {

constexpr int maxNesting = 64; // deeper values are damaged or hostile
struct Header {
    int num = 0;
    int gen = 0;
    int64_t offset = 0; // of the object number's first digit
};

// Every object header in the file, the last one for each number.
std::vector<Header> findHeaders(fz_context* ctx, const PdfDocumentState& state)
{
    const PdfHeaderScan scan = scanObjectHeaders(ctx, state);
    std::vector<Header> headers;
    headers.reserve(scan.headers.size());
    for (const auto& [num, found] : scan.headers)
        headers.push_back(Header{num, found.gen, found.offset});
    return headers;
}

// Whether MuPDF loads object `num`, and its stream's bytes when it has one.
bool loads(fz_context* ctx, pdf_document* doc, int num)
{
    int ok = 0;
    fz_buffer* raw = nullptr;
    pdf_obj* obj = nullptr;
    mu::guarded(ctx, [&] {
        if (num >= pdf_xref_len(ctx, doc))
            return;
        obj = pdf_load_object(ctx, doc, num);
        if (pdf_is_null(ctx, obj))
            return;
        if (pdf_obj_num_is_stream(ctx, doc, num))
            raw = loadRawStream(ctx, doc, num);
        ok = 1;
    });
    mu::guarded(ctx, [&] {
        fz_drop_buffer(ctx, raw);
        pdf_drop_obj(ctx, obj);
    });
    return ok;
}

// One token, with its value when it has one.
struct Lexed {
    pdf_token tok = PDF_TOK_EOF;
    int64_t number = 0;
    float real = 0;
    pdf_obj* obj = nullptr; // a name, a string, or a keyword's text as a string (kept)
};

// The lenient reader of one object. Plain C-style: every member is
// trivially destructible, and what it holds is dropped by release().
struct Reader {
    fz_context* ctx;
    pdf_document* doc;
    fz_stream* file;
    pdf_lexbuf* buf;
    Lexed ahead[4];
    int pending = 0;
    int damage = 0; // tokens dropped or taken as strings

    Lexed next()
    {
        if (pending > 0) {
            const Lexed t = ahead[0];
            for (int i = 1; i < pending; ++i)
                ahead[i - 1] = ahead[i];
            --pending;
            return t;
        }
        Lexed t;
        t.tok = pdf_lex(ctx, file, buf);
        switch (t.tok) {
        case PDF_TOK_INT:
            t.number = buf->i;
            break;
        case PDF_TOK_REAL:
            t.real = buf->f;
            break;
        case PDF_TOK_NAME:
            t.obj = pdf_new_name(ctx, buf->scratch);
            break;
        case PDF_TOK_STRING:
            t.obj = pdf_new_string(ctx, buf->scratch, buf->len);
            break;
        case PDF_TOK_KEYWORD:
            t.obj = pdf_new_string(ctx, buf->scratch, buf->len);
            break;
        default:
            break;
        }
        return t;
    }
    // The next token as a number; a token of another kind is dropped.
    bool nextInt(int64_t& value)
    {
        const Lexed t = next();
        pdf_drop_obj(ctx, t.obj);
        value = t.number;
        return t.tok == PDF_TOK_INT;
    }
    void unread(const Lexed& t)
    {
        if (pending == 4) {
            pdf_drop_obj(ctx, t.obj); // never: at most two tokens are looked ahead
            return;
        }
        for (int i = pending; i > 0; --i)
            ahead[i] = ahead[i - 1];
        ahead[0] = t;
        ++pending;
    }
    void release()
    {
        for (int i = 0; i < pending; ++i)
            pdf_drop_obj(ctx, ahead[i].obj);
        pending = 0;
    }
    static bool endsObject(pdf_token tok)
    {
        return tok == PDF_TOK_EOF || tok == PDF_TOK_ENDOBJ || tok == PDF_TOK_STREAM || tok == PDF_TOK_ENDSTREAM
               || tok == PDF_TOK_OBJ || tok == PDF_TOK_XREF || tok == PDF_TOK_TRAILER || tok == PDF_TOK_STARTXREF;
    }

    // The value `first` starts, or null for a token that starts none (the
    // caller skips it). A reference is two numbers and R.
    pdf_obj* value(Lexed first, int depth)
    {
        switch (first.tok) {
        case PDF_TOK_OPEN_DICT:
            return depth < maxNesting ? dict(depth + 1) : PDF_NULL;
        case PDF_TOK_OPEN_ARRAY:
            return depth < maxNesting ? array(depth + 1) : PDF_NULL;
        case PDF_TOK_KEYWORD:
            ++damage;
            return first.obj;
        case PDF_TOK_NAME:
        case PDF_TOK_STRING:
            return first.obj;
        case PDF_TOK_REAL:
            return pdf_new_real(ctx, first.real);
        case PDF_TOK_TRUE:
            return PDF_TRUE;
        case PDF_TOK_FALSE:
            return PDF_FALSE;
        case PDF_TOK_NULL:
            return PDF_NULL;
        case PDF_TOK_INT: {
            const Lexed gen = next();
            if (gen.tok == PDF_TOK_INT) {
                const Lexed r = next();
                if (r.tok == PDF_TOK_R && first.number > 0 && first.number < 8388608)
                    return pdf_new_indirect(ctx, doc, int(first.number), int(gen.number));
                unread(r);
            }
            unread(gen);
            return pdf_new_int(ctx, first.number);
        }
        default:
            ++damage;
            return nullptr;
        }
    }

    pdf_obj* dict(int depth)
    {
        pdf_obj* out = pdf_new_dict(ctx, doc, 8);
        pdf_obj* key = nullptr;
        fz_var(key);
        fz_try(ctx)
        {
            for (;;) {
                const Lexed t = next();
                if (t.tok == PDF_TOK_CLOSE_DICT)
                    break;
                if (endsObject(t.tok)) {
                    unread(t);
                    break;
                }
                if (t.tok != PDF_TOK_NAME) {
                    ++damage;
                    pdf_drop_obj(ctx, value(t, depth)); // no key: what it starts goes
                    continue;
                }
                key = t.obj;
                const Lexed v = next();
                if (v.tok == PDF_TOK_CLOSE_DICT || endsObject(v.tok)) {
                    if (v.tok != PDF_TOK_CLOSE_DICT)
                        unread(v);
                    break;
                }
                if (pdf_obj* val = value(v, depth))
                    pdf_dict_put_drop(ctx, out, key, val);
                pdf_drop_obj(ctx, key);
                key = nullptr;
            }
        }
        fz_always(ctx)
        {
            pdf_drop_obj(ctx, key);
        }
        fz_catch(ctx)
        {
            pdf_drop_obj(ctx, out);
            fz_rethrow(ctx);
        }
        return out;
    }

    pdf_obj* array(int depth)
    {
        pdf_obj* out = pdf_new_array(ctx, doc, 8);
        fz_try(ctx)
        {
            for (;;) {
                const Lexed t = next();
                if (t.tok == PDF_TOK_CLOSE_ARRAY)
                    break;
                // A dictionary's end closes an array left open in it.
                if (t.tok == PDF_TOK_CLOSE_DICT || endsObject(t.tok)) {
                    unread(t);
                    break;
                }
                if (pdf_obj* val = value(t, depth))
                    pdf_array_push_drop(ctx, out, val);
            }
        }
        fz_catch(ctx)
        {
            pdf_drop_obj(ctx, out);
            fz_rethrow(ctx);
        }
        return out;
    }
};

// Reads the object at `header` leniently and puts it into the document.
// Plain C-style.
// Reads the keyword "obj" by hand: MuPDF's lexer refuses it where a
// control character headerAt passes over runs into it, as other readers
// take it.
bool readObjKeyword(fz_context* ctx, fz_stream* file)
{
    int c = fz_read_byte(ctx, file);
    while (c != EOF && isSpace((unsigned char)c))
        c = fz_read_byte(ctx, file);
    if (c != 'o' || fz_read_byte(ctx, file) != 'b' || fz_read_byte(ctx, file) != 'j')
        return false;
    c = fz_peek_byte(ctx, file);
    while (c != EOF && c < 0x20 && !isSpace((unsigned char)c)) {
        fz_read_byte(ctx, file);
        c = fz_peek_byte(ctx, file);
    }
    return c == EOF || isDelimiter((unsigned char)c);
}

// How an object read again goes into the document.
enum class PutBackAs {
    asChange, // as a change of the document's (a copy to be written anew)
    asRead,   // as the file holds it, read by the document as its own: no change
};

// Whether a page-tree node `obj`, read from `from` as object `num`, is
// taken where `tree` (what the tree read so far holds) lists it: where it
// proves its place (PdfSalvagedNodeCheck.h). Every object is taken where
// there is no tree. A page taken adds its holdings. Plain C-style.
bool admits(fz_context* ctx, PdfTreeHoldings* tree, int num, pdf_obj* obj, PdfSalvagedFrom from)
{
    if (!tree)
        return true;
    const auto listed = tree->listedBy.find(num);
    if (listed == tree->listedBy.end() || !provesItsPlace(ctx, *tree, num, obj, listed->second, from))
        return false;
    settleProvenNode(ctx, *tree, obj, num, listed->second);
    notePageHoldings(ctx, *tree, num, obj);
    return true;
}

// `obj` as object `num` of the document as it read its file: nothing the
// document writes counts it as changed. Only where its table names the
// object (MuPDF could not load it there) and nothing changed it since.
// Plain C-style.
void holdAsRead(fz_context* ctx, pdf_document* doc, int num, pdf_obj* obj)
{
    if (num <= 0 || num >= pdf_xref_len(ctx, doc))
        fz_throw(ctx, FZ_ERROR_GENERIC, "object %d is not in the table", num);
    if (doc->num_incremental_sections > 0 && pdf_xref_is_incremental(ctx, doc, num))
        fz_throw(ctx, FZ_ERROR_GENERIC, "object %d was changed", num);
    pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
    if (entry->type != 'n' && entry->type != 'o')
        fz_throw(ctx, FZ_ERROR_GENERIC, "object %d is not in the table", num);
    pdf_drop_obj(ctx, entry->obj);
    entry->obj = pdf_keep_obj(ctx, obj);
    pdf_set_obj_parent(ctx, entry->obj, num);
}

void putBack(fz_context* ctx, pdf_document* doc, const Header& header, PutBackAs placing = PutBackAs::asChange)
{
    pdf_lexbuf_large lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf.base, PDF_LEXBUF_LARGE);
    Reader reader{ctx, doc, doc->file, &lexbuf.base, {}, 0};
    pdf_obj* obj = nullptr;
    pdf_obj* ref = nullptr;
    fz_buffer* bytes = nullptr;
    fz_stream* data = nullptr;
    fz_var(obj);
    fz_var(ref);
    fz_var(bytes);
    fz_var(data);
    fz_try(ctx)
    {
        fz_seek(ctx, doc->file, header.offset, SEEK_SET);
        int64_t num = 0, gen = 0;
        if (!reader.nextInt(num) || !reader.nextInt(gen) || !readObjKeyword(ctx, doc->file))
            fz_throw(ctx, FZ_ERROR_GENERIC, "no object header");
        const Lexed first = reader.next();
        obj = reader.value(first, 0);
        if (!obj) {
            reader.unread(first);
            obj = PDF_NULL;
        }
        int64_t start = -1;
        if (pdf_is_dict(ctx, obj)) {
            const Lexed after = reader.next();
            if (after.tok == PDF_TOK_STREAM) {
                // The bytes start after the end of the line "stream" ends.
                int c = fz_peek_byte(ctx, doc->file);
                if (c == '\r') {
                    fz_read_byte(ctx, doc->file);
                    c = fz_peek_byte(ctx, doc->file);
                }
                if (c == '\n')
                    fz_read_byte(ctx, doc->file);
                start = fz_tell(ctx, doc->file);
            } else {
                reader.unread(after);
            }
        }
        if (start >= 0) {
            data = fz_open_endstream_filter(ctx, doc->file, 0, start);
            bytes = fz_read_all(ctx, data, 0);
        }
        if (placing == PutBackAs::asRead) {
            // Held as read: dictionaries and arrays, never a stream of bytes
            // read past the file's own /Length.
            if (bytes)
                fz_throw(ctx, FZ_ERROR_GENERIC, "object %d is a stream", header.num);
            holdAsRead(ctx, doc, header.num, obj);
        } else {
            while (pdf_xref_len(ctx, doc) <= header.num)
                pdf_create_object(ctx, doc);
            pdf_update_object(ctx, doc, header.num, obj);
        }
        if (bytes) {
            ref = pdf_new_indirect(ctx, doc, header.num, 0);
            pdf_update_stream(ctx, doc, ref, bytes, 1);
        }
    }
    fz_always(ctx)
    {
        reader.release();
        fz_drop_stream(ctx, data);
        fz_drop_buffer(ctx, bytes);
        pdf_drop_obj(ctx, ref);
        pdf_drop_obj(ctx, obj);
        pdf_lexbuf_fin(ctx, &lexbuf.base);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// The bytes of object stream `stream` decoded as Deflate::inflateDamaged
// reads them, when its only filter is Flate (its usual form); empty
// otherwise. MuPDF's inflate stops at a flipped bit's first bad distance,
// losing every object after it.
QByteArray inflatedDamaged(fz_context* ctx, pdf_document* doc, int stream)
{
    QByteArray stored;
    const mu::Caught caught = mu::guarded(ctx, [&] { stored = flateOnlyStoredBytes(ctx, doc, stream); });
    if (caught.failed() || stored.isEmpty())
        return {};
    return Deflate::inflateDamaged(stored);
}

// The objects `wanted` of the object stream `stream`, read from as much of
// its bytes as still inflates (`damaged`, Deflate::inflateDamaged's reading,
// where that reads more than MuPDF), and put into the document. Plain
// C-style.
int putBackFromStream(fz_context* ctx, pdf_document* doc, int stream, const std::vector<int>& wanted,
                      const QByteArray& damaged, PutBackAs placing = PutBackAs::asChange, PdfTreeHoldings* tree = nullptr,
                      std::map<int, PdfSalvagedFrom>* taken = nullptr)
{
    pdf_lexbuf_large lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf.base, PDF_LEXBUF_LARGE);
    fz_stream* decoded = nullptr;
    fz_buffer* bytes = nullptr;
    fz_stream* memory = nullptr;
    pdf_obj* dict = nullptr;
    pdf_obj* obj = nullptr;
    Reader reader{ctx, doc, nullptr, &lexbuf.base, {}, 0};
    int count = 0;
    fz_var(decoded);
    fz_var(bytes);
    fz_var(memory);
    fz_var(dict);
    fz_var(obj);
    fz_try(ctx)
    {
        dict = pdf_load_object(ctx, doc, stream);
        const int first = pdf_dict_get_int(ctx, dict, PDF_NAME(First));
        const int pairs = pdf_dict_get_int(ctx, dict, PDF_NAME(N));
        decoded = pdf_open_stream_number(ctx, doc, stream);
        int truncated = 0;
        bytes = fz_read_best(ctx, decoded, 0, &truncated, 0);
        // Past where MuPDF's read ends (quietly, at an error) a longer
        // reading reads on. A bad copy there may have put the codes out of
        // step, making text no object held: only objects that parse
        // cleanly are taken from that part.
        const size_t readByMuPdf = fz_buffer_storage(ctx, bytes, nullptr);
        if (size_t(damaged.size()) > readByMuPdf) {
            fz_drop_buffer(ctx, bytes);
            bytes = nullptr;
            bytes = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(damaged.constData()),
                                                   size_t(damaged.size()));
        }
        memory = fz_open_buffer(ctx, bytes);
        reader.file = memory;
        const size_t size = fz_buffer_storage(ctx, bytes, nullptr);
        int64_t header = 0; // where the next pair of the header starts
        for (int i = 0; i < pairs; ++i) {
            fz_seek(ctx, memory, header, SEEK_SET);
            int64_t num = 0, offset = 0;
            const bool pair = reader.nextInt(num) && reader.nextInt(offset);
            reader.release();
            if (!pair)
                break; // the header ends early
            header = fz_tell(ctx, memory);
            if (std::find(wanted.begin(), wanted.end(), int(num)) == wanted.end() || first < 0 || offset < 0
                || uint64_t(first) + uint64_t(offset) >= size)
                continue;
            fz_seek(ctx, memory, int64_t(first) + offset, SEEK_SET);
            reader.damage = 0;
            const Lexed start = reader.next();
            obj = reader.value(start, 0);
            reader.release();
            // What reaches past the end of MuPDF's reading was read from the
            // part a bad copy may have made.
            const PdfSalvagedFrom from = uint64_t(fz_tell(ctx, memory)) > readByMuPdf ? PdfSalvagedFrom::pastTheDamage
                                                                                      : PdfSalvagedFrom::decodedPart;
            if (obj && reader.damage > 0 && uint64_t(first) + uint64_t(offset) >= readByMuPdf) {
                pdf_drop_obj(ctx, obj);
                obj = nullptr;
            }
            if (!obj || !admits(ctx, tree, int(num), obj, from)) {
                pdf_drop_obj(ctx, obj);
                obj = nullptr;
                continue;
            }
            if (placing == PutBackAs::asRead)
                holdAsRead(ctx, doc, int(num), obj);
            else
                pdf_update_object(ctx, doc, int(num), obj);
            pdf_drop_obj(ctx, obj);
            obj = nullptr;
            ++count;
            if (taken)
                taken->insert_or_assign(int(num), from);
        }
    }
    fz_always(ctx)
    {
        reader.release();
        pdf_drop_obj(ctx, obj);
        fz_drop_stream(ctx, memory);
        fz_drop_buffer(ctx, bytes);
        fz_drop_stream(ctx, decoded);
        pdf_drop_obj(ctx, dict);
        pdf_lexbuf_fin(ctx, &lexbuf.base);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
    return count;
}

// Objects kept in object streams that MuPDF cannot load, by the stream
// that holds them: a stream whose compressed bytes are damaged part-way
// inflates no further, and MuPDF then loads none of its objects.
std::map<int, std::vector<int>> lostFromStreams(fz_context* ctx, pdf_document* doc)
{
    std::map<int, std::vector<int>> lost;
    int objects = 0;
    if (mu::guarded(ctx, [&] { objects = pdf_xref_len(ctx, doc); }).failed())
        return lost;
    for (int num = 1; num < objects; ++num) {
        int stream = 0;
        mu::guarded(ctx, [&] {
            const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
            if (entry->type == 'o' && !entry->obj)
                stream = int(entry->ofs);
        });
        if (stream > 0 && !loads(ctx, doc, num))
            lost[stream].push_back(num);
    }
    return lost;
}

// Where the tree lists the objects of `salvaged` that it reaches, by the
// node listing each, and what the rest of the tree holds. Plain C-style.
void placesOfSalvaged(fz_context* ctx, pdf_document* doc, const std::map<int, PdfSalvagedFrom>& salvaged,
                      std::vector<std::pair<int, int>>& places, PdfTreeHoldings& holdings)
{
    walkPageTree(ctx, pageTreeRoot(ctx, doc), [&](const TreeStep& step) {
        const bool page = step.kind == TreeStep::Page;
        const int num = nodeNumber(ctx, page ? step.kid : step.node);
        if (page && salvaged.count(num))
            places.emplace_back(num, nodeNumber(ctx, step.node));
        else if (step.kind == TreeStep::Leave && step.parent && salvaged.count(num))
            places.emplace_back(num, nodeNumber(ctx, step.parent));
        else
            noteTreeStep(ctx, holdings, step);
        return true;
    });
}

// Puts back the null MuPDF read for each page-tree node of `salvaged` (read
// from damaged object streams) that does not prove its place
// (PdfSalvagedNodeCheck.h), in the tree or, for a page it does not reach,
// as a page placed by its /Parent: a page read as another page's, or with
// keys no page has, is then one nothing is left of. Returns how many.
int dropUnprovenNodes(fz_context* ctx, pdf_document* doc, const std::map<int, PdfSalvagedFrom>& salvaged)
{
    std::vector<std::pair<int, int>> places;
    PdfTreeHoldings holdings;
    if (salvaged.empty() || mu::guarded(ctx, [&] { placesOfSalvaged(ctx, doc, salvaged, places, holdings); }).failed())
        return 0;
    for (const auto& taken : salvaged) {
        const int num = taken.first;
        bool page = false;
        mu::guarded(ctx, [&] {
            pdf_obj* obj = pdf_load_object(ctx, doc, num);
            page = pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(Type)), PDF_NAME(Page));
            pdf_drop_obj(ctx, obj);
        });
        if (page && std::none_of(places.begin(), places.end(), [&](const auto& p) { return p.first == num; }))
            places.emplace_back(num, notListed);
    }
    int dropped = 0;
    for (const auto& place : places) {
        const int num = place.first;
        const PdfSalvagedFrom from = salvaged.at(num);
        bool proven = false;
        mu::guarded(ctx, [&] {
            pdf_obj* obj = pdf_load_object(ctx, doc, num);
            fz_try(ctx)
            {
                proven = provesItsPlace(ctx, holdings, num, obj, place.second, from);
                if (!proven) {
                    pdf_update_object(ctx, doc, num, PDF_NULL);
                } else {
                    settleProvenNode(ctx, holdings, obj, num, place.second);
                    notePageHoldings(ctx, holdings, num, obj);
                }
            }
            fz_always(ctx)
            {
                pdf_drop_obj(ctx, obj);
            }
            fz_catch(ctx)
            {
                fz_rethrow(ctx);
            }
        });
        dropped += proven ? 0 : 1;
    }
    return dropped;
}

} // namespace

int salvageObjects(fz_context* ctx, PdfDocumentState& state)
{
    pdf_document* doc = state.doc;
    // Encrypted objects would need their strings and bytes decrypted as
    // MuPDF's reader does; nothing of them is put back.
    if (!doc || !doc->file || doc->crypt)
        return 0;
    const std::vector<Header> headers = findHeaders(ctx, state);
    // A failed load can make MuPDF rebuild its table once; what loaded
    // before may read otherwise after, so the headers are checked again.
    std::vector<Header> lost;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int repaired = doc->repair_attempted;
        lost.clear();
        for (const Header& header : headers) {
            if (!loads(ctx, doc, header.num))
                lost.push_back(header);
        }
        if (doc->repair_attempted == repaired)
            break;
    }
    int putBackCount = 0;
    for (const Header& header : lost) {
        if (!mu::guarded(ctx, [&] { putBack(ctx, doc, header); }).failed())
            ++putBackCount;
    }
    // What damaged object streams gave back of the page tree proves its
    // place, or goes again.
    std::map<int, PdfSalvagedFrom> fromStreams;
    // Named, not bound: clang before 16 does not let a lambda capture a structured binding.
    for (const auto& lostInStream : lostFromStreams(ctx, doc)) {
        const auto& stream = lostInStream.first;
        const auto& nums = lostInStream.second;
        const QByteArray damaged = inflatedDamaged(ctx, doc, stream);
        mu::guarded(
            ctx, [&] { putBackFromStream(ctx, doc, stream, nums, damaged, PutBackAs::asChange, nullptr, &fromStreams); });
    }
    return putBackCount + int(fromStreams.size()) - dropUnprovenNodes(ctx, doc, fromStreams);
}

int readLostPageTreeNodes(fz_context* ctx, PdfDocumentState& state, const std::set<int>& passedOver)
{
    pdf_document* doc = state.doc;
    if (!doc || !doc->file || doc->crypt)
        return 0;
    int read = 0;
    std::set<int> tried = passedOver;
    // Where the tree lists each node, and what its pages hold: a node read
    // again from a damaged object stream proves its place against them.
    PdfTreeHoldings tree;
    // A node read again may name nodes that are lost in turn.
    for (int round = 0; round < treeWalkDepth; ++round) {
        std::vector<int> lost;
        mu::guarded(ctx, [&] {
            walkPageTree(ctx, pageTreeRoot(ctx, doc), [&](const TreeStep& step) {
                noteTreeStep(ctx, tree, step);
                const int num = step.kind == TreeStep::Lost ? pdf_to_num(ctx, step.kid) : 0;
                if (num > 0 && !tried.count(num))
                    lost.push_back(num);
                return true;
            });
        });
        if (lost.empty())
            break;
        std::map<int, std::vector<int>> inStreams;
        int found = 0;
        for (int num : lost) {
            tried.insert(num);
            pdf_xref_entry entry{};
            // A kid numbered past the table names no object: MuPDF looks
            // an entry up only within it.
            if (mu::guarded(ctx, [&] {
                    if (num < pdf_xref_len(ctx, doc))
                        entry = *pdf_get_xref_entry_no_null(ctx, doc, num);
                }).failed())
                continue;
            if (entry.type == 'o')
                inStreams[int(entry.ofs)].push_back(num);
            else if (entry.type == 'n' && !mu::guarded(ctx, [&] {
                                               putBack(ctx, doc, Header{num, entry.gen, entry.ofs}, PutBackAs::asRead);
                                           }).failed())
                ++found;
        }
        for (const auto& lostInStream : inStreams) {
            const int stream = lostInStream.first;
            const std::vector<int>& nums = lostInStream.second;
            const QByteArray damaged = inflatedDamaged(ctx, doc, stream);
            int count = 0;
            mu::guarded(ctx,
                        [&] { count = putBackFromStream(ctx, doc, stream, nums, damaged, PutBackAs::asRead, &tree); });
            found += count;
        }
        if (found == 0)
            break;
        read += found;
    }
    return read;
}

} // namespace davu::detail
