// A damaged file's cross-reference sections, and an update's section that
// lists every object (PdfFileSections.h).
#include "PdfFileSections.h"

#include <QByteArray>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "PdfSourceBytes.h"
#include "platform/pdf/PdfDocumentState.h"
#include "platform/pdf/PdfFileSource.h"

namespace davu::detail {

namespace {

constexpr int maxSections = 256;                // a longer chain of /Prev is damaged or hostile
constexpr int64_t maxTableEntries = 10'000'000; // more objects than any file holds

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Where the file's last "startxref" stands, its keyword's first byte; -1
// where it has none. Read from the end.
qint64 lastStartXref(fz_context* ctx, const PdfDocumentState& state)
{
    constexpr qint64 chunk = 64 * 1024;
    static const QByteArray keyword = "startxref";
    qint64 found = -1;
    forEachSourceChunk(
        ctx, state, SourceOrder::backToFront, chunk, keyword.size(), [&](qint64 offset, QByteArrayView bytes) {
            const QByteArrayView own = bytes.first(std::min<qsizetype>(bytes.size(), chunk + keyword.size() - 1));
            const qsizetype at = own.lastIndexOf(keyword);
            if (at >= 0)
                found = offset + at;
            return found < 0;
        });
    return found;
}

// The offset the "startxref" at `at` names; -1 for none.
int64_t namedOffset(fz_context* ctx, const PdfDocumentState& state, qint64 at)
{
    char bytes[64];
    const qint64 n = readSource(ctx, state, at + 9, bytes, sizeof bytes);
    qint64 i = 0;
    while (i < n && isSpace(bytes[i]))
        ++i;
    int64_t offset = -1;
    for (int digits = 0; i < n && bytes[i] >= '0' && bytes[i] <= '9' && digits < 18; ++i, ++digits)
        offset = std::max<int64_t>(offset, 0) * 10 + (bytes[i] - '0');
    return offset;
}

// Reads the section at `at` (of the bytes `file` reads, counted from their
// start) as a reader that follows it does: a table whose rows and trailer
// parse, or a cross-reference stream whose data decodes to its rows. Sets
// `prev` to the offset its /Prev names (-1 for none) and `stream`. Plain
// C-style: throws where it is no section.
void readSection(fz_context* ctx, pdf_document* doc, fz_stream* file, pdf_lexbuf* buf, int64_t at, int64_t* prev,
                 bool* stream)
{
    *prev = -1;
    fz_seek(ctx, file, at, SEEK_SET);
    pdf_token tok = pdf_lex(ctx, file, buf);
    pdf_obj* dict = nullptr;
    fz_stream* data = nullptr;
    fz_stream* decoded = nullptr;
    fz_buffer* rows = nullptr;
    fz_var(dict);
    fz_var(data);
    fz_var(decoded);
    fz_var(rows);
    fz_try(ctx)
    {
        if (tok == PDF_TOK_XREF) {
            *stream = false;
            for (tok = pdf_lex(ctx, file, buf); tok != PDF_TOK_TRAILER; tok = pdf_lex(ctx, file, buf)) {
                if (tok != PDF_TOK_INT || buf->i < 0)
                    fz_throw(ctx, FZ_ERROR_GENERIC, "no subsection");
                const int64_t start = buf->i;
                if (pdf_lex(ctx, file, buf) != PDF_TOK_INT || buf->i < 0 || start + buf->i > maxTableEntries)
                    fz_throw(ctx, FZ_ERROR_GENERIC, "no subsection");
                for (int64_t row = buf->i; row > 0; --row) {
                    const bool numbers =
                        pdf_lex(ctx, file, buf) == PDF_TOK_INT && pdf_lex(ctx, file, buf) == PDF_TOK_INT;
                    if (!numbers || pdf_lex(ctx, file, buf) != PDF_TOK_KEYWORD
                        || (strcmp(buf->scratch, "n") != 0 && strcmp(buf->scratch, "f") != 0))
                        fz_throw(ctx, FZ_ERROR_GENERIC, "a row that does not parse");
                }
            }
            if (pdf_lex(ctx, file, buf) != PDF_TOK_OPEN_DICT)
                fz_throw(ctx, FZ_ERROR_GENERIC, "no trailer");
            dict = pdf_parse_dict(ctx, doc, file, buf);
        } else if (tok == PDF_TOK_INT) {
            *stream = true;
            fz_seek(ctx, file, at, SEEK_SET);
            int num = 0, gen = 0, tryRepair = 0;
            int64_t dataAt = 0;
            dict = pdf_parse_ind_obj(ctx, doc, file, &num, &gen, &dataAt, &tryRepair);
            pdf_obj* length = pdf_dict_get(ctx, dict, PDF_NAME(Length));
            if (!pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Type)), PDF_NAME(XRef)) || dataAt <= 0
                || !pdf_is_int(ctx, length) || pdf_is_indirect(ctx, length) || pdf_to_int(ctx, length) < 0)
                fz_throw(ctx, FZ_ERROR_GENERIC, "no cross-reference stream");
            pdf_obj* widths = pdf_dict_get(ctx, dict, PDF_NAME(W));
            int64_t rowSize = 0;
            for (int i = 0; i < 3; ++i)
                rowSize += std::max(0, pdf_array_get_int(ctx, widths, i));
            int64_t count = 0;
            pdf_obj* index = pdf_dict_get(ctx, dict, PDF_NAME(Index));
            if (pdf_is_array(ctx, index)) {
                for (int i = 1; i < pdf_array_len(ctx, index); i += 2)
                    count += std::max(0, pdf_array_get_int(ctx, index, i));
            } else {
                count = pdf_dict_get_int(ctx, dict, PDF_NAME(Size));
            }
            if (pdf_array_len(ctx, widths) != 3 || rowSize <= 0 || count <= 0 || count > maxTableEntries)
                fz_throw(ctx, FZ_ERROR_GENERIC, "a cross-reference stream without rows");
            data = fz_open_null_filter(ctx, file, uint64_t(pdf_to_int(ctx, length)), dataAt);
            decoded = pdf_open_inline_stream(ctx, doc, dict, pdf_to_int(ctx, length), data, nullptr);
            rows = fz_read_best(ctx, decoded, size_t(rowSize * count), nullptr, 0);
            if (int64_t(fz_buffer_storage(ctx, rows, nullptr)) < rowSize * count)
                fz_throw(ctx, FZ_ERROR_GENERIC, "a cross-reference stream's rows do not decode");
        } else {
            fz_throw(ctx, FZ_ERROR_GENERIC, "no section");
        }
        if (!pdf_is_int(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Size))))
            fz_throw(ctx, FZ_ERROR_GENERIC, "a section without /Size");
        if (pdf_obj* before = pdf_dict_get(ctx, dict, PDF_NAME(Prev)))
            *prev = pdf_is_int(ctx, before) ? pdf_to_int64(ctx, before) : -2;
    }
    fz_always(ctx)
    {
        fz_drop_buffer(ctx, rows);
        fz_drop_stream(ctx, decoded);
        fz_drop_stream(ctx, data);
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

} // namespace

std::optional<PdfFileSection> followableLastSection(fz_context* ctx, const PdfDocumentState& state, int64_t headerAt)
{
    const qint64 at = lastStartXref(ctx, state);
    const int64_t first = at >= 0 ? namedOffset(ctx, state, at) : -1;
    if (first < 0)
        return std::nullopt;
    const qint64 size = sourceSize(ctx, state);
    PdfFileSection section{first, false};
    fz_stream* file = nullptr;
    pdf_lexbuf_large lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf.base, PDF_LEXBUF_LARGE);
    bool followable = false;
    // Out here: a section that does not parse longjmps out of the body.
    std::set<int64_t> seen;
    mu::guarded(ctx, [&] {
        file = state.file ? PdfFileSource::openStream(ctx, state.file) : fz_open_buffer(ctx, state.source);
        for (int64_t offset = first; seen.size() < size_t(maxSections);) {
            if (offset < 0 || headerAt + offset >= size || !seen.insert(offset).second)
                return;
            int64_t prev = -1;
            bool stream = false;
            readSection(ctx, state.doc, file, &lexbuf.base, headerAt + offset, &prev, &stream);
            if (offset == first)
                section.stream = stream;
            if (prev == -1) {
                followable = true;
                return;
            }
            offset = prev;
        }
    });
    mu::guarded(ctx, [&] { fz_drop_stream(ctx, file); });
    pdf_lexbuf_fin(ctx, &lexbuf.base);
    if (!followable)
        return std::nullopt;
    return section;
}

namespace {

// One row of a section: free (0), standing alone (1) or in an object
// stream (2), as cross-reference streams number them.
struct Row {
    int type = 0;
    int64_t field2 = 0; // offset, or the object stream's number
    int64_t field3 = 0; // generation, or the index in the object stream
};

// Puts in `rows` the rows of the table MuPDF wrote at `at` of `back`.
// Plain C-style: `rows` is the caller's, whom an error longjmps to.
void readWrittenRows(fz_context* ctx, fz_stream* back, int64_t at, std::map<int, Row>* rows)
{
    pdf_lexbuf buf;
    pdf_lexbuf_init(ctx, &buf, PDF_LEXBUF_SMALL);
    fz_try(ctx)
    {
        fz_seek(ctx, back, at, SEEK_SET);
        if (pdf_lex(ctx, back, &buf) != PDF_TOK_XREF)
            fz_throw(ctx, FZ_ERROR_GENERIC, "the update's table is not where it was written");
        for (pdf_token tok = pdf_lex(ctx, back, &buf); tok != PDF_TOK_TRAILER; tok = pdf_lex(ctx, back, &buf)) {
            if (tok != PDF_TOK_INT)
                fz_throw(ctx, FZ_ERROR_GENERIC, "the update's table does not parse");
            const int start = int(buf.i);
            if (pdf_lex(ctx, back, &buf) != PDF_TOK_INT)
                fz_throw(ctx, FZ_ERROR_GENERIC, "the update's table does not parse");
            const int count = int(buf.i);
            for (int num = start; num < start + count; ++num) {
                Row row;
                if (pdf_lex(ctx, back, &buf) != PDF_TOK_INT)
                    fz_throw(ctx, FZ_ERROR_GENERIC, "the update's table does not parse");
                row.field2 = buf.i;
                if (pdf_lex(ctx, back, &buf) != PDF_TOK_INT)
                    fz_throw(ctx, FZ_ERROR_GENERIC, "the update's table does not parse");
                row.field3 = buf.i;
                if (pdf_lex(ctx, back, &buf) != PDF_TOK_KEYWORD)
                    fz_throw(ctx, FZ_ERROR_GENERIC, "the update's table does not parse");
                row.type = buf.scratch[0] == 'n' ? 1 : 0;
                (*rows)[num] = row;
            }
        }
    }
    fz_always(ctx)
    {
        pdf_lexbuf_fin(ctx, &buf);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

// The row of object `num` as the document read it from its file.
Row fileRow(fz_context* ctx, pdf_document* doc, int num, int64_t headerAt)
{
    const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
    if (entry->type == 'n' && entry->ofs > headerAt)
        return {1, entry->ofs - headerAt, entry->gen};
    if (entry->type == 'o' && entry->ofs > 0)
        return {2, entry->ofs, entry->gen};
    return {0, 0, num == 0 ? 65535 : 0};
}

// Appends to `text` the trailer's entries a reader needs, as PDF syntax.
// Plain C-style, as readWrittenRows.
void appendTrailerEntries(fz_context* ctx, pdf_document* doc, QByteArray* text)
{
    pdf_obj* trailer = pdf_trailer(ctx, doc);
    for (pdf_obj* key : {PDF_NAME(Root), PDF_NAME(Info), PDF_NAME(ID), PDF_NAME(Encrypt)}) {
        pdf_obj* value = pdf_dict_get(ctx, trailer, key);
        if (!value || (key == PDF_NAME(Encrypt) && !doc->crypt))
            continue;
        size_t length = 0;
        char* printed = pdf_sprint_obj(ctx, nullptr, 0, &length, value, 1, 0);
        *text += '/' + QByteArray(pdf_to_name(ctx, key)) + ' ' + QByteArray(printed, qsizetype(length));
        fz_free(ctx, printed);
    }
}

int bytesFor(int64_t value)
{
    int n = 1;
    while (n < 8 && (value >> (8 * n)) != 0)
        ++n;
    return n;
}

// Writes `rows` as a table at the output's position `at`.
void writeTable(fz_context* ctx, fz_output* out, const std::vector<Row>& rows, const QByteArray& trailer, int64_t at)
{
    fz_write_printf(ctx, out, "xref\n0 %d\n", int(rows.size()));
    for (const Row& row : rows)
        fz_write_printf(ctx, out, "%010ld %05d %c \n", long(row.field2), int(row.field3), row.type ? 'n' : 'f');
    fz_write_printf(ctx, out, "trailer\n<</Size %d%s>>\nstartxref\n%ld\n%%%%EOF\n", int(rows.size()),
                    trailer.constData(), long(at));
}

// The rows of a cross-reference stream, its own row (at `at`) the last,
// packed as its data is before it is deflated.
struct PackedRows {
    QByteArray data;
    int count = 0;
    int w2 = 0;
    int w3 = 0;
};

PackedRows packRows(std::vector<Row> rows, int64_t at)
{
    rows.push_back({1, at, 0});
    int64_t most2 = 0, most3 = 0;
    for (const Row& row : rows) {
        most2 = std::max(most2, row.field2);
        most3 = std::max(most3, row.field3);
    }
    PackedRows packed{{}, int(rows.size()), bytesFor(most2), bytesFor(most3)};
    packed.data.reserve(qsizetype(rows.size()) * (1 + packed.w2 + packed.w3));
    for (const Row& row : rows) {
        packed.data.append(char(row.type));
        for (int i = packed.w2 - 1; i >= 0; --i)
            packed.data.append(char((row.field2 >> (8 * i)) & 0xff));
        for (int i = packed.w3 - 1; i >= 0; --i)
            packed.data.append(char((row.field3 >> (8 * i)) & 0xff));
    }
    return packed;
}

// Writes `rows` as a cross-reference stream, the object its last row
// names, at the output's position `at`. Plain C-style.
void writeStream(fz_context* ctx, fz_output* out, const PackedRows& rows, const QByteArray& trailer, int64_t at)
{
    size_t length = 0;
    unsigned char* packed =
        fz_new_deflated_data(ctx, &length, reinterpret_cast<const unsigned char*>(rows.data.constData()),
                             size_t(rows.data.size()), FZ_DEFLATE_DEFAULT);
    fz_try(ctx)
    {
        fz_write_printf(ctx, out,
                        "%d 0 obj\n<</Type/XRef/Size %d/W[1 %d %d]%s/Filter/FlateDecode/Length %d>>\nstream\n",
                        rows.count - 1, rows.count, rows.w2, rows.w3, trailer.constData(), int(length));
        fz_write_data(ctx, out, packed, length);
        fz_write_printf(ctx, out, "\nendstream\nendobj\nstartxref\n%ld\n%%%%EOF\n", long(at));
    }
    fz_always(ctx)
    {
        fz_free(ctx, packed);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

} // namespace

mu::Caught writeWholeSection(fz_context* ctx, PdfDocumentState& state, fz_output* update, int64_t headerAt,
                             int64_t sectionAt, bool stream)
{
    pdf_document* doc = state.doc;
    fz_stream* back = nullptr;
    // Out here, and made out of MuPDF's reach: its errors longjmp out of the
    // bodies, past any destructor there.
    std::map<int, Row> written;
    std::vector<Row> rows;
    QByteArray trailer;
    mu::Caught caught = mu::guarded(ctx, [&] {
        back = fz_stream_from_output(ctx, update);
        readWrittenRows(ctx, back, headerAt + sectionAt, &written);
        const int count = pdf_xref_len(ctx, doc);
        rows.reserve(size_t(count));
        for (int num = 0; num < count; ++num) {
            const auto row = written.find(num);
            rows.push_back(row != written.end() ? row->second : fileRow(ctx, doc, num, headerAt));
            stream = stream || rows.back().type == 2;
        }
        appendTrailerEntries(ctx, doc, &trailer);
    });
    mu::guarded(ctx, [&] { fz_drop_stream(ctx, back); });
    if (caught.failed())
        return caught;
    const PackedRows packed = stream ? packRows(rows, sectionAt) : PackedRows{};
    return mu::guarded(ctx, [&] {
        // In place of MuPDF's table, which names the update's objects alone.
        fz_seek_output(ctx, update, headerAt + sectionAt, SEEK_SET);
        fz_truncate_output(ctx, update);
        if (stream)
            writeStream(ctx, update, packed, trailer, sectionAt);
        else
            writeTable(ctx, update, rows, trailer, sectionAt);
    });
}

} // namespace davu::detail
