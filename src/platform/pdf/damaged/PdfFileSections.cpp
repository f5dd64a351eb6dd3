// A damaged file's cross-reference sections, and an update's section that
// lists every object (PdfFileSections.h); whether a written update reads
// as the document where it did not change it (PdfDamagedFile.h).
#include "PdfFileSections.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "PdfByteClasses.h"
#include "PdfDamagedFile.h"
#include "PdfHeaderCountedOutput.h"
#include "PdfLostTreeNodes.h"
#include "PdfSourceBytes.h"
#include "platform/pdf/PdfWriteMending.h"
#include "platform/pdf/PdfDocumentState.h"
#include "platform/pdf/PdfFileSource.h"
#include "platform/pdf/PdfObjectStreamWriter.h"
#include "platform/pdf/PdfTreePages.h"
#include "platform/pdf/PdfTreeWalk.h"
#include "platform/pdf/PdfUpdateFaults.h"

namespace davu::detail {

namespace {

constexpr int maxSections = 256;                // a longer chain of /Prev is damaged or hostile
constexpr int64_t maxTableEntries = 10'000'000; // more objects than any file holds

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

// One row of a section: free (0), standing alone (1) or in an object
// stream (2), as cross-reference streams number them.
struct Row {
    int type = 0;
    int64_t field2 = 0; // offset, or the object stream's number
    int64_t field3 = 0; // generation, or the index in the object stream
};

using SectionRows = std::vector<std::pair<int, Row>>;

// The rows of a cross-reference stream's data `rows`, as its /W and /Index
// (or /Size) lay them out, put in `into`.
void unpackStreamRows(fz_context* ctx, pdf_obj* dict, fz_buffer* rows, SectionRows* into)
{
    int widths[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        widths[i] = std::clamp(pdf_array_get_int(ctx, pdf_dict_get(ctx, dict, PDF_NAME(W)), i), 0, 8);
    std::vector<std::pair<int64_t, int64_t>> ranges;
    pdf_obj* index = pdf_dict_get(ctx, dict, PDF_NAME(Index));
    if (pdf_is_array(ctx, index)) {
        for (int i = 0; i + 1 < pdf_array_len(ctx, index); i += 2)
            ranges.emplace_back(pdf_array_get_int(ctx, index, i), pdf_array_get_int(ctx, index, i + 1));
    } else {
        ranges.emplace_back(0, pdf_dict_get_int(ctx, dict, PDF_NAME(Size)));
    }
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx, rows, &data);
    size_t at = 0;
    const auto field = [&](int width, int64_t absent) {
        if (width == 0)
            return absent;
        int64_t value = 0;
        for (int i = 0; i < width && at < size; ++i)
            value = (value << 8) | data[at++];
        return value;
    };
    const size_t rowSize = size_t(widths[0] + widths[1] + widths[2]);
    for (const auto& [start, count] : ranges) {
        for (int64_t k = 0; k < count && at + rowSize <= size; ++k) {
            Row row;
            row.type = int(field(widths[0], 1));
            row.field2 = field(widths[1], 0);
            row.field3 = field(widths[2], 0);
            if (start + k >= 0 && start + k < PDF_MAX_OBJECT_NUMBER)
                into->emplace_back(int(start + k), row);
        }
    }
}

// Reads the section at `at` (of the bytes `file` reads, counted from their
// start) as a reader that follows it does: a table whose rows and trailer
// parse, or a cross-reference stream whose data decodes to its rows. Sets
// `prev` to the offset its /Prev names (-1 for none) and `stream`, and puts
// its rows in `rows` where that is given. Plain C-style: throws where it is
// no section.
void readSection(fz_context* ctx, pdf_document* doc, fz_stream* file, pdf_lexbuf* buf, int64_t at, int64_t* prev,
                 bool* stream, SectionRows* rows = nullptr)
{
    *prev = -1;
    fz_seek(ctx, file, at, SEEK_SET);
    pdf_token tok = pdf_lex(ctx, file, buf);
    pdf_obj* dict = nullptr;
    fz_stream* data = nullptr;
    fz_stream* decoded = nullptr;
    fz_buffer* packed = nullptr;
    fz_var(dict);
    fz_var(data);
    fz_var(decoded);
    fz_var(packed);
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
                const int64_t end = start + buf->i;
                for (int64_t num = start; num < end; ++num) {
                    Row row;
                    const bool numbers = pdf_lex(ctx, file, buf) == PDF_TOK_INT;
                    row.field2 = buf->i;
                    if (!numbers || pdf_lex(ctx, file, buf) != PDF_TOK_INT)
                        fz_throw(ctx, FZ_ERROR_GENERIC, "a row that does not parse");
                    row.field3 = buf->i;
                    if (pdf_lex(ctx, file, buf) != PDF_TOK_KEYWORD
                        || (strcmp(buf->scratch, "n") != 0 && strcmp(buf->scratch, "f") != 0))
                        fz_throw(ctx, FZ_ERROR_GENERIC, "a row that does not parse");
                    row.type = buf->scratch[0] == 'n' ? 1 : 0;
                    if (rows)
                        rows->emplace_back(int(num), row);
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
            packed = fz_read_best(ctx, decoded, size_t(rowSize * count), nullptr, 0);
            if (int64_t(fz_buffer_storage(ctx, packed, nullptr)) < rowSize * count)
                fz_throw(ctx, FZ_ERROR_GENERIC, "a cross-reference stream's rows do not decode");
            if (rows)
                unpackStreamRows(ctx, dict, packed, rows);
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
        fz_drop_buffer(ctx, packed);
        fz_drop_stream(ctx, decoded);
        fz_drop_stream(ctx, data);
        pdf_drop_obj(ctx, dict);
    }
    fz_catch(ctx)
    {
        fz_rethrow(ctx);
    }
}

Row fileRow(fz_context* ctx, pdf_document* doc, int num, int64_t headerAt);
int64_t headerOf(fz_context* ctx, const PdfDocumentState& state, int64_t at, int num, int* gen);

// How far from where "startxref" points a section may stand and still be
// taken for the one it means: a few bytes lost or gained before it.
constexpr int64_t sectionSlack = 64;

// The newest row of each number in a chain of sections (`rows`, the newest
// section's first), over at least `known` numbers; nothing where a row is
// of no type readers know: a section damaged itself.
std::optional<std::vector<Row>> newestRows(const SectionRows& rows, int known)
{
    int count = known;
    for (const auto& [num, row] : rows) {
        if (row.type < 0 || row.type > 2)
            return std::nullopt;
        count = std::max(count, num + 1);
    }
    std::vector<Row> chain(static_cast<size_t>(count));
    std::vector<char> listed(static_cast<size_t>(count), 0);
    for (const auto& [num, row] : rows) {
        if (!listed[size_t(num)]) {
            listed[size_t(num)] = 1;
            chain[size_t(num)] = row;
        }
    }
    return chain;
}

// Whether `row` sends readers to object `num` where the document read it
// (`read`): the same object-stream place, or an offset whose header is the
// one the document's offset names. Plain C-style.
bool sendsWhereRead(fz_context* ctx, const PdfDocumentState& state, int64_t headerAt, int num, const Row& row,
                    const Row& read)
{
    if (row.type != read.type)
        return false;
    if (row.type == 2 && (row.field2 != read.field2 || row.field3 != read.field3))
        return false;
    if (row.type == 1 && row.field2 != read.field2) {
        int gen = 0;
        const int64_t at = headerOf(ctx, state, headerAt + row.field2, num, &gen);
        if (at < 0 || at != headerOf(ctx, state, headerAt + read.field2, num, &gen))
            return false;
    }
    return true;
}

// Whether the rows of a chain of sections (`rows`, the newest section's
// first) send readers to every object where the document's reading found
// it, and to nothing else: readers that follow the chain then read what
// the document reads. Objects changed since the file was read go in the
// update and are not asked about. Plain C-style.
bool chainReadsAsTheDocument(fz_context* ctx, const PdfDocumentState& state, const SectionRows& rows, int64_t headerAt)
{
    pdf_document* doc = state.doc;
    const int known = pdf_xref_len(ctx, doc);
    const std::optional<std::vector<Row>> chain = newestRows(rows, known);
    if (!chain)
        return false;
    for (int num = 1; num < int(chain->size()); ++num) {
        if (num < known && pdf_xref_is_incremental(ctx, doc, num))
            continue;
        const Row read = num < known ? fileRow(ctx, doc, num, headerAt) : Row();
        if (!sendsWhereRead(ctx, state, headerAt, num, (*chain)[size_t(num)], read))
            return false;
    }
    return true;
}

// Whether `at` of the bytes is no place in the middle of a token, where a
// section named there would start in the middle of a number ("5 0 obj" of
// "1045 0 obj", which parses too): white space before a token (which
// readers pass over), or a token's first byte. With `first`, only the
// latter: a section found near where "startxref" points is named by its
// first byte.
bool startsToken(fz_context* ctx, const PdfDocumentState& state, int64_t at, bool first = false)
{
    char c = ' ';
    if (at < 0 || readSource(ctx, state, at, &c, 1) != 1)
        return false;
    if (isSpace(c))
        return !first;
    return at == 0 || (readSource(ctx, state, at - 1, &c, 1) == 1 && isDelimiter(c));
}

// The file's chain of sections from `start` (counted from "%PDF", which
// stands at `headerAt`), read through `file`: whether each section parses
// and the chain ends, where it has no loop and no more than maxSections.
// Its rows go in `rows` where given (the newest section's first); `stream`
// gets whether its first section is a stream.
bool chainParses(fz_context* ctx, const PdfDocumentState& state, fz_stream* file, pdf_lexbuf* buf, int64_t headerAt,
                 int64_t start, bool* stream, SectionRows* rows)
{
    if (!file || !startsToken(ctx, state, headerAt + start))
        return false;
    const qint64 size = sourceSize(ctx, state);
    // Out here: a section that does not parse longjmps out of the body.
    std::set<int64_t> seen;
    bool ends = false;
    mu::guarded(ctx, [&] {
        for (int64_t offset = start; seen.size() < size_t(maxSections);) {
            if (offset < 0 || headerAt + offset >= size || !seen.insert(offset).second)
                return;
            int64_t prev = -1;
            bool isStream = false;
            readSection(ctx, state.doc, file, buf, headerAt + offset, &prev, &isStream, rows);
            if (offset == start)
                *stream = isStream;
            if (prev == -1) {
                ends = true;
                return;
            }
            offset = prev;
        }
    });
    return ends;
}

// The offset "%PDF" stands at in the bytes.
int64_t headerOffsetOf(fz_context* ctx, const PdfDocumentState& state)
{
    char head[1024];
    const qint64 headSize = readSource(ctx, state, 0, head, sizeof head);
    return PdfHeaderCountedOutput::headerOffset(head, size_t(std::max<qint64>(headSize, 0)));
}

fz_stream* openSourceStream(fz_context* ctx, const PdfDocumentState& state)
{
    fz_stream* file = nullptr;
    mu::guarded(ctx, [&] {
        file = state.file ? PdfFileSource::openStream(ctx, state.file) : fz_open_buffer(ctx, state.source);
    });
    return file;
}

} // namespace

std::optional<PdfFileSection> followableLastSection(fz_context* ctx, const PdfDocumentState& state, int64_t headerAt)
{
    const qint64 at = lastStartXref(ctx, state);
    const int64_t first = at >= 0 ? namedOffset(ctx, state, at) : -1;
    if (first < 0)
        return std::nullopt;
    PdfFileSection section{first, false};
    pdf_lexbuf_large lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf.base, PDF_LEXBUF_LARGE);
    fz_stream* file = openSourceStream(ctx, state);
    bool followable = chainParses(ctx, state, file, &lexbuf.base, headerAt, first, &section.stream, nullptr);
    // Where "startxref" points a few bytes off a section, readers rebuild
    // the table; an update whose /Prev names that section exactly spares
    // them, as long as its chain sends them to every object the document
    // reads, and only there (a section near it that is itself damaged
    // would send them astray: the update then lists every object). Nearest
    // first.
    if (file && !followable) {
        const RepairsHeldOff unrepaired(state.doc);
        SectionRows rows;
        for (int64_t step = 1; step <= sectionSlack && !followable; ++step) {
            for (const int64_t near : {first - step, first + step}) {
                rows.clear();
                section.offset = near;
                if (startsToken(ctx, state, headerAt + near, true)
                    && chainParses(ctx, state, file, &lexbuf.base, headerAt, near, &section.stream, &rows)
                    && !mu::guarded(ctx, [&] { followable = chainReadsAsTheDocument(ctx, state, rows, headerAt); })
                            .failed()
                    && followable)
                    break;
                followable = false;
            }
        }
    }
    mu::guarded(ctx, [&] { fz_drop_stream(ctx, file); });
    pdf_lexbuf_fin(ctx, &lexbuf.base);
    if (!followable)
        return std::nullopt;
    return section;
}

std::map<int, PdfSentHeader> headersSentTo(fz_context* ctx, const PdfDocumentState& state, const std::vector<int>& nums)
{
    std::map<int, PdfSentHeader> sent;
    const qint64 at = lastStartXref(ctx, state);
    const int64_t first = at >= 0 ? namedOffset(ctx, state, at) : -1;
    if (first < 0 || nums.empty())
        return sent;
    const int64_t headerAt = headerOffsetOf(ctx, state);
    pdf_lexbuf_large lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf.base, PDF_LEXBUF_LARGE);
    fz_stream* file = openSourceStream(ctx, state);
    SectionRows rows;
    bool stream = false;
    {
        const RepairsHeldOff unrepaired(state.doc);
        bool found = chainParses(ctx, state, file, &lexbuf.base, headerAt, first, &stream, &rows);
        // Nearest first, as the update's section finds it.
        for (int64_t step = 1; step <= sectionSlack && !found; ++step) {
            for (const int64_t near : {first - step, first + step}) {
                rows.clear();
                if (startsToken(ctx, state, headerAt + near, true)
                    && (found = chainParses(ctx, state, file, &lexbuf.base, headerAt, near, &stream, &rows)))
                    break;
            }
        }
        if (!found)
            rows.clear();
    }
    mu::guarded(ctx, [&] { fz_drop_stream(ctx, file); });
    pdf_lexbuf_fin(ctx, &lexbuf.base);
    const std::optional<std::vector<Row>> chain = newestRows(rows, 0);
    if (!chain)
        return sent;
    for (const int num : nums) {
        if (num <= 0 || num >= int(chain->size()) || (*chain)[size_t(num)].type != 1)
            continue;
        int gen = 0;
        const int64_t header = headerOf(ctx, state, headerAt + (*chain)[size_t(num)].field2, num, &gen);
        if (header >= 0)
            sent[num] = {gen, header};
    }
    return sent;
}

namespace {

// Puts in `rows` the rows of the table MuPDF wrote at `at` of `back`.
// Plain C-style: `rows` is the caller's, whom an error longjmps to.
void readWrittenRows(fz_context* ctx, pdf_document* doc, fz_stream* back, int64_t at, SectionRows* rows)
{
    pdf_lexbuf_large lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf.base, PDF_LEXBUF_LARGE);
    fz_try(ctx)
    {
        int64_t prev = -1;
        bool stream = false;
        readSection(ctx, doc, back, &lexbuf.base, at, &prev, &stream, rows);
        if (stream)
            fz_throw(ctx, FZ_ERROR_GENERIC, "the update's table is not where it was written");
    }
    fz_always(ctx)
    {
        pdf_lexbuf_fin(ctx, &lexbuf.base);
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

// How far white space and comments before a header are passed over: a
// row naming a place further before its header names no header.
constexpr int64_t headerReach = 64 * 1024;

// Where the header of object `num` stands at `at` of the bytes, white space
// and comments before it passed over as readers pass over them: the offset
// of its number's first digit, and its generation in `gen`; -1 where no
// header of that object stands there.
int64_t headerOf(fz_context* ctx, const PdfDocumentState& state, int64_t at, int num, int* gen)
{
    char bytes[256];
    // The first byte past the white space and comments, read on as far as
    // they go.
    int64_t token = at;
    bool comment = false;
    for (;;) {
        const qint64 n = readSource(ctx, state, token, bytes, sizeof bytes);
        if (n <= 0 || token - at > headerReach)
            return -1;
        qint64 i = 0;
        for (; i < n; ++i) {
            if (comment)
                comment = bytes[i] != '\n' && bytes[i] != '\r';
            else if (bytes[i] == '%')
                comment = true;
            else if (!isSpace(bytes[i]))
                break;
        }
        token += i;
        if (i < n)
            break;
    }
    // Read from the byte before it: the middle of a longer number, or of a
    // word, is no header.
    const int64_t from = std::max<int64_t>(token - 1, 0);
    const qint64 n = readSource(ctx, state, from, bytes, sizeof bytes);
    qint64 i = token - from;
    if (i >= n || (i > 0 && !isDelimiter(bytes[i - 1])))
        return -1;
    const qint64 start = i;
    const auto number = [&](int most) {
        int64_t value = 0;
        const qint64 first = i;
        while (i < n && isDigit(bytes[i]) && i - first < most)
            value = value * 10 + (bytes[i++] - '0');
        return i > first && i < n && isSpace(bytes[i]) ? value : -1;
    };
    if (number(10) != num)
        return -1;
    while (i < n && isSpace(bytes[i]))
        ++i;
    const int64_t generation = number(5);
    if (generation < 0 || generation > 65535)
        return -1;
    while (i < n && isSpace(bytes[i]))
        ++i;
    if (i + 3 > n || std::memcmp(bytes + i, "obj", 3) != 0 || (i + 3 < n && !isDelimiter(bytes[i + 3])))
        return -1;
    *gen = int(generation);
    return from + start;
}

// Where the file's cross-reference sections may stand, in the file's
// order: every "xref" keyword that starts a token, and the header of every
// object whose dictionary names /XRef.
std::vector<int64_t> sectionPlaces(fz_context* ctx, const PdfDocumentState& state)
{
    constexpr qint64 chunk = 1 << 20;
    constexpr qint64 overlap = 16;
    constexpr qint64 headerReach = 4096; // a cross-reference stream's dictionary is shorter
    std::set<int64_t> places;
    const auto byteAt = [&](qint64 offset) {
        char c = '\n';
        return offset < 0 || readSource(ctx, state, offset, &c, 1) == 1 ? c : '\n';
    };
    forEachSourceChunk(ctx, state, SourceOrder::frontToBack, chunk, overlap, [&](qint64 offset, QByteArrayView bytes) {
        for (qsizetype at = bytes.indexOf("xref"); at >= 0 && at < chunk; at = bytes.indexOf("xref", at + 4)) {
            const char before = at > 0 ? bytes[at - 1] : byteAt(offset - 1);
            if (isDelimiter(before) && at + 4 < bytes.size() && isSpace(bytes[at + 4]))
                places.insert(offset + at);
        }
        for (qsizetype at = bytes.indexOf("/XRef"); at >= 0 && at < chunk; at = bytes.indexOf("/XRef", at + 5)) {
            if (at + 5 >= bytes.size() || !isDelimiter(bytes[at + 5]))
                continue;
            const qint64 from = std::max<qint64>(0, offset + at - headerReach);
            QByteArray before(int(offset + at - from), Qt::Uninitialized);
            if (readSource(ctx, state, from, before.data(), before.size()) != before.size())
                continue;
            qsizetype i = before.lastIndexOf("obj");
            const auto back = [&](bool digits) {
                const qsizetype end = i;
                while (i > 0 && (digits ? isDigit(before[i - 1]) : isSpace(before[i - 1])))
                    --i;
                return i < end;
            };
            if (i > 0 && back(false) && back(true) && back(false) && back(true))
                places.insert(from + i);
        }
        return true;
    });
    return {places.begin(), places.end()};
}

// The rows the file's own sections give, each object's from the last
// section in the file that lists it, as updates are appended: every
// section found that parses, whether or not a chain of them leads there.
std::map<int, Row> fileOwnRows(fz_context* ctx, const PdfDocumentState& state)
{
    std::map<int, Row> own;
    const std::vector<int64_t> places = sectionPlaces(ctx, state);
    if (places.empty())
        return own;
    pdf_lexbuf_large lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf.base, PDF_LEXBUF_LARGE);
    // Out of the bodies: a section that does not parse longjmps out of them.
    SectionRows rows;
    fz_stream* file = openSourceStream(ctx, state);
    if (file) {
        const RepairsHeldOff unrepaired(state.doc);
        for (const int64_t at : places) {
            rows.clear();
            int64_t prev = -1;
            bool stream = false;
            if (mu::guarded(ctx, [&] {
                    readSection(ctx, state.doc, file, &lexbuf.base, at, &prev, &stream, &rows);
                }).failed())
                continue;
            for (const auto& [num, row] : rows)
                own[num] = row;
        }
    }
    mu::guarded(ctx, [&] { fz_drop_stream(ctx, file); });
    pdf_lexbuf_fin(ctx, &lexbuf.base);
    return own;
}

// The numbers of the objects an object stream lists in its header, in its
// order, read from its header at `at` of the bytes (under the document's
// protection where it has one); none where it cannot be read.
std::vector<int> objectStreamMembers(fz_context* ctx, const PdfDocumentState& state, fz_stream* file, int64_t at)
{
    std::vector<int> members;
    pdf_document* doc = state.doc;
    pdf_obj* dict = nullptr;
    fz_stream* data = nullptr;
    fz_stream* decoded = nullptr;
    pdf_lexbuf buf;
    pdf_lexbuf_init(ctx, &buf, PDF_LEXBUF_SMALL);
    const RepairsHeldOff unrepaired(doc);
    mu::guarded(ctx, [&] {
        fz_seek(ctx, file, at, SEEK_SET);
        int num = 0, gen = 0, tryRepair = 0;
        int64_t dataAt = 0;
        dict = pdf_parse_ind_obj(ctx, doc, file, &num, &gen, &dataAt, &tryRepair);
        const int count = pdf_dict_get_int(ctx, dict, PDF_NAME(N));
        const int length = pdf_dict_get_int(ctx, dict, PDF_NAME(Length));
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Type)), PDF_NAME(ObjStm)) || dataAt <= 0
            || count <= 0 || count > maxTableEntries || length <= 0)
            return;
        data = fz_open_null_filter(ctx, file, uint64_t(length), dataAt);
        if (doc->crypt) {
            fz_stream* clear = pdf_open_crypt(ctx, data, doc->crypt, num, gen);
            fz_drop_stream(ctx, data);
            data = clear;
        }
        decoded = pdf_open_inline_stream(ctx, doc, dict, length, data, nullptr);
        for (int i = 0; i < count; ++i) {
            if (pdf_lex(ctx, decoded, &buf) != PDF_TOK_INT)
                return;
            members.push_back(int(buf.i));
            if (pdf_lex(ctx, decoded, &buf) != PDF_TOK_INT)
                return;
        }
    });
    mu::guarded(ctx, [&] {
        fz_drop_stream(ctx, decoded);
        fz_drop_stream(ctx, data);
        pdf_drop_obj(ctx, dict);
    });
    pdf_lexbuf_fin(ctx, &buf);
    return members;
}

// The rows a section of every object gives the file's objects: where the
// document read an object at a header of it that parses, that place (of an
// object the file holds twice, the copy the document reads: see
// completeRepairedTable); else where the file's own sections name a header
// of the object, or an object stream that holds it, that place, as readers
// that follow them read it; else the place of the document's reading.
// Never a place that does not hold the object: an offset is that of its
// header's first byte, an object stream's row the index its header gives
// the object. An object no such place holds is free. Rows the update wrote
// are in `written` already.
std::vector<Row> fileRows(fz_context* ctx, PdfDocumentState& state, int64_t headerAt, const std::map<int, Row>& written,
                          int count)
{
    pdf_document* doc = state.doc;
    const std::map<int, Row> own = fileOwnRows(ctx, state);
    std::vector<Row> rows(static_cast<size_t>(count));
    // Objects a place in an object stream may hold, settled once every
    // stream's own row is.
    std::map<int, std::vector<Row>> inStreams;
    for (int num = 0; num < count; ++num) {
        if (const auto row = written.find(num); row != written.end()) {
            rows[size_t(num)] = row->second;
            continue;
        }
        if (num == 0) {
            rows[0] = {0, 0, 65535};
            continue;
        }
        std::vector<Row> places;
        Row read;
        mu::guarded(ctx, [&] { read = fileRow(ctx, doc, num, headerAt); });
        const auto mine = own.find(num);
        if (mine != own.end() && mine->second.type != 0) {
            places.push_back(mine->second);
            if (read.type == 1)
                places.insert(places.begin(), read);
            else
                places.push_back(read);
        } else {
            places.push_back(read);
        }
        Row chosen;
        bool deferred = false;
        for (const Row& place : places) {
            if (place.type == 2) {
                deferred = true;
                break;
            }
            int gen = 0;
            const int64_t at = place.type == 1 ? headerOf(ctx, state, headerAt + place.field2, num, &gen) : -1;
            if (at >= 0) {
                chosen = {1, at - headerAt, gen};
                break;
            }
        }
        if (deferred)
            inStreams.emplace(num, std::move(places));
        rows[size_t(num)] = chosen;
    }
    if (inStreams.empty())
        return rows;
    std::map<int64_t, std::vector<int>> members;
    fz_stream* file = openSourceStream(ctx, state);
    // A stream's own row may wait in `inStreams` too (its file's row names
    // a place in a stream): it is settled first, once.
    std::set<int> settling;
    const std::function<void(int)> settle = [&](int num) {
        const auto pending = inStreams.find(num);
        if (pending == inStreams.end() || !settling.insert(num).second)
            return;
        for (const Row& place : pending->second) {
            int gen = 0;
            if (place.type == 1) {
                if (const int64_t at = headerOf(ctx, state, headerAt + place.field2, num, &gen); at >= 0) {
                    rows[size_t(num)] = {1, at - headerAt, gen};
                    break;
                }
                continue;
            }
            if (place.type != 2 || place.field2 <= 0 || place.field2 >= count || place.field2 == num || !file)
                continue;
            settle(int(place.field2));
            const Row& stream = rows[size_t(place.field2)];
            if (stream.type != 1)
                continue;
            auto listed = members.find(stream.field2);
            if (listed == members.end())
                listed = members.emplace(stream.field2, objectStreamMembers(ctx, state, file, headerAt + stream.field2))
                             .first;
            const std::vector<int>& list = listed->second;
            int64_t index = place.field3;
            if (index < 0 || index >= int64_t(list.size()) || list[size_t(index)] != num)
                index = std::find(list.begin(), list.end(), num) - list.begin();
            if (index < int64_t(list.size())) {
                rows[size_t(num)] = {2, place.field2, index};
                break;
            }
        }
        inStreams.erase(num);
    };
    while (!inStreams.empty())
        settle(inStreams.begin()->first);
    mu::guarded(ctx, [&] { fz_drop_stream(ctx, file); });
    return rows;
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
// packed as its data is before it is deflated
// (PdfObjectStreamWriter::packedRows), each field as narrow as its largest
// value allows.
struct PackedRows {
    QByteArray data;
    int count = 0;
    int w2 = 0;
    int w3 = 0;
};

PackedRows packRows(const std::vector<Row>& rows, int64_t at)
{
    using Entry = PdfObjectStreamWriter::Entry;
    std::vector<Entry> entries;
    entries.reserve(rows.size() + 1);
    int64_t most2 = 0, most3 = 0;
    for (const Row& row : rows) {
        entries.push_back(Entry{uint8_t(row.type), row.field2, row.field3});
        most2 = std::max(most2, row.field2);
        // A free row's generation is the one a new object of its number
        // would take: it is written as the widest the field holds where it
        // is larger (object 0's 65535 as 255), not widen every row.
        if (row.type != 0)
            most3 = std::max(most3, row.field3);
    }
    entries.push_back(Entry{Entry::direct, at, 0});
    most2 = std::max(most2, at);
    const int w2 = PdfObjectStreamWriter::fieldWidth(most2);
    const int w3 = PdfObjectStreamWriter::fieldWidth(most3);
    return PackedRows{PdfObjectStreamWriter::packedRows(entries, w2, w3), int(entries.size()), w2, w3};
}

// Writes `rows` as a cross-reference stream, the object its last row
// names, at the output's position `at`. Plain C-style.
void writeStream(fz_context* ctx, fz_output* out, const PackedRows& rows, const QByteArray& trailer, int64_t at)
{
    size_t length = 0;
    unsigned char* packed =
        fz_new_deflated_data(ctx, &length, reinterpret_cast<const unsigned char*>(rows.data.constData()),
                             size_t(rows.data.size()), FZ_DEFLATE_BEST);
    fz_try(ctx)
    {
        fz_write_printf(ctx, out,
                        "%d 0 obj\n<</Type/XRef/Size %d/W[1 %d %d]%s/Filter/FlateDecode"
                        "/DecodeParms<</Predictor 12/Columns %d>>/Length %d>>\nstream\n",
                        rows.count - 1, rows.count, rows.w2, rows.w3, trailer.constData(), 1 + rows.w2 + rows.w3,
                        int(length));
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
    SectionRows writtenRows;
    std::vector<Row> rows;
    QByteArray trailer;
    mu::Caught caught = mu::guarded(ctx, [&] {
        back = fz_stream_from_output(ctx, update);
        readWrittenRows(ctx, doc, back, headerAt + sectionAt, &writtenRows);
        appendTrailerEntries(ctx, doc, &trailer);
    });
    mu::guarded(ctx, [&] { fz_drop_stream(ctx, back); });
    if (caught.failed())
        return caught;
    const std::map<int, Row> written(writtenRows.begin(), writtenRows.end());
    int count = 0;
    mu::guarded(ctx, [&] { count = pdf_xref_len(ctx, doc); });
    rows = fileRows(ctx, state, headerAt, written, count);
    for (size_t num = 0; PdfUpdateFaults::any() && num < rows.size(); ++num) {
        PdfUpdateFaults::Row row{rows[num].type, rows[num].field2, rows[num].field3};
        PdfUpdateFaults::apply(int(num), row);
        rows[num] = {row.type, row.field2, row.field3};
    }
    for (const Row& row : rows)
        stream = stream || row.type == 2;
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

namespace {

// Whether the first `size` bytes of `written` are those of `document`'s
// source.
bool startsWithSource(fz_context* ctx, const PdfDocumentState& document, const PdfDocumentState& written, qint64 size)
{
    constexpr qint64 chunk = 1 << 20;
    QByteArray mine(int(std::min(chunk, size)), Qt::Uninitialized);
    QByteArray theirs(mine.size(), Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += chunk) {
        const qint64 n = std::min(chunk, size - at);
        if (readSource(ctx, document, at, mine.data(), n) != n || readSource(ctx, written, at, theirs.data(), n) != n
            || std::memcmp(mine.constData(), theirs.constData(), size_t(n)) != 0)
            return false;
    }
    return true;
}

// Whether `rows`, the written file's chain of sections (the newest
// section's first, its own object at `ownAt`), name every object the
// update did not change where the document's reading found it, and
// nothing past the document's objects but the section itself; the
// numbers of the objects the update changed go in `changed`. Plain
// C-style.
bool rowsReadAsTheDocument(fz_context* ctx, const PdfDocumentState& state, const SectionRows& rows, int64_t headerAt,
                           int64_t ownAt, std::vector<int>* changed)
{
    pdf_document* doc = state.doc;
    const int known = pdf_xref_len(ctx, doc);
    const std::optional<std::vector<Row>> chain = newestRows(rows, known);
    if (!chain)
        return false;
    for (int num = 1; num < int(chain->size()); ++num) {
        const Row& row = (*chain)[size_t(num)];
        if (num >= known) {
            if (row.type == 0 || (row.type == 1 && row.field2 == ownAt))
                continue;
            return false;
        }
        if (pdf_xref_is_incremental(ctx, doc, num)) {
            changed->push_back(num);
            continue;
        }
        // An object the document holds with no place in the file is read
        // by no row.
        const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
        if ((entry->type == 'n' && entry->ofs <= headerAt)
            || (entry->type != 'n' && entry->type != 'o' && entry->type != 'f' && entry->type != 0))
            return false;
        if (!sendsWhereRead(ctx, state, headerAt, num, row, fileRow(ctx, doc, num, headerAt)))
            return false;
    }
    return true;
}

// The indices of the document's pages among `changed`, in `pages`; false
// where one of them is the catalog, a node of the page tree, a page the
// tree does not lead to, an object deleted, or one of the file's objects
// that a tree may hold but a page or another dictionary is not (an array
// of kids, a count). Objects made since the file was read are named by
// nothing of the file's. Plain C-style.
bool changedPagesOf(fz_context* ctx, pdf_document* doc, const std::vector<int>& changed, std::vector<int>* pages)
{
    const int root = pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Root)));
    int fileObjects = 0;
    for (int i = doc->num_incremental_sections; i < doc->num_xref_sections; ++i)
        fileObjects = std::max(fileObjects, doc->xref_sections[i].num_objects);
    for (const int num : changed) {
        const char type = pdf_get_xref_entry_no_null(ctx, doc, num)->type;
        if (num == root || type == 'f' || type == 0)
            return false;
        pdf_obj* ref = pdf_new_indirect(ctx, doc, num, 0);
        bool kept = false;
        fz_try(ctx)
        {
            pdf_obj* obj = pdf_resolve_indirect(ctx, ref);
            if (isPageDict(ctx, obj)) {
                const int index = pdf_lookup_page_number(ctx, doc, ref);
                if (index >= 0) {
                    pages->push_back(index);
                    kept = true;
                }
            } else {
                kept = (num >= fileObjects || pdf_is_dict(ctx, obj)) && !isPageTreeBranch(ctx, obj);
            }
        }
        fz_always(ctx)
        {
            pdf_drop_obj(ctx, ref);
        }
        fz_catch(ctx)
        {
            fz_rethrow(ctx);
        }
        if (!kept)
            return false;
    }
    return true;
}

} // namespace

bool updateReadsAsTheDocument(fz_context* ctx, const PdfDocumentState& document, const PdfDocumentState& written,
                              std::vector<int>* changedPages)
{
    // A tree the document read leniently (nodes MuPDF gave up, read again
    // from where its table names them) reads so in the written file too:
    // the section names each node, and all a node holds, where the
    // document read it, in the same bytes, and what MuPDF gives up there
    // is read again from those bytes. Not where the document's reading
    // passed over kids (entered by the completion of a repaired table)
    // that the written file's reading would read.
    if (!document.doc || !written.doc || !document.hasSource() || !written.hasSource()
        || written.doc->repair_attempted || written.treeReadLeniently
        || (document.treeReadLeniently && !lostTreeNodesReadWhole(document.doc)))
        return false;
    const qint64 size = sourceSize(ctx, document);
    if (size <= 0 || sourceSize(ctx, written) <= size || !startsWithSource(ctx, document, written, size))
        return false;
    const int64_t headerAt = headerOffsetOf(ctx, document);
    // The update's section, in the update; the sections its /Prev leads
    // to, where it names one, all of them parsing.
    const qint64 keyword = lastStartXref(ctx, written);
    const int64_t first = keyword >= 0 ? namedOffset(ctx, written, keyword) : -1;
    if (first < 0 || headerAt + first < size)
        return false;
    pdf_lexbuf_large lexbuf;
    pdf_lexbuf_init(ctx, &lexbuf.base, PDF_LEXBUF_LARGE);
    // Out here: MuPDF's errors longjmp out of the bodies.
    SectionRows rows;
    std::vector<int> changed;
    bool agrees = false;
    bool stream = false;
    fz_stream* file = openSourceStream(ctx, written);
    const bool followed = chainParses(ctx, written, file, &lexbuf.base, headerAt, first, &stream, &rows);
    mu::guarded(ctx, [&] { fz_drop_stream(ctx, file); });
    pdf_lexbuf_fin(ctx, &lexbuf.base);
    if (!followed)
        return false;
    // Asked of the document, a parent of a changed page that does not parse
    // fails the question rather than have MuPDF rebuild its table.
    const RepairsHeldOff unrepaired(document.doc);
    mu::guarded(ctx, [&] {
        agrees = rowsReadAsTheDocument(ctx, document, rows, headerAt, first, &changed)
                 && pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, written.doc), PDF_NAME(Root)))
                        == pdf_to_num(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, document.doc), PDF_NAME(Root)))
                 && changedPagesOf(ctx, document.doc, changed, changedPages);
    });
    return agrees;
}

} // namespace davu::detail
