// A file's chain of cross-reference sections followed as readers follow it
// (PdfSectionChain.h).
#include "PdfSectionChain.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <vector>

#include "PdfByteClasses.h"
#include "PdfDamagedFile.h"
#include "PdfHeaderScan.h"
#include "PdfSourceBytes.h"
#include "platform/pdf/base/PdfDocumentState.h"
#include "platform/pdf/base/PdfObjectFromValue.h"
#include "platform/pdf/base/PdfObjectReader.h"
#include "platform/pdf/base/PdfRepairFlagHeld.h"

namespace davu::detail {

namespace {

using Row = PdfSectionRow;
using SectionRows = PdfSectionRows;

constexpr int maxSections = 256; // a longer chain of /Prev is damaged or hostile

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
    PdfTokenizer tokens = sourceTokens(ctx, state, 256);
    tokens.seek(at + 9);
    const PdfTokenizer::Token offset = tokens.next();
    return offset.isUnsigned(18) ? offset.value : -1;
}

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

// How far from where "startxref" points a section may stand and still be
// taken for the one it means: a few bytes lost or gained before it.
constexpr int64_t sectionSlack = 64;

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

// Whether the newest row of some object in a chain of sections (`rows`, the
// newest section's first) sends readers past the end of the file's bytes
// (`size`, with "%PDF" at `headerAt`): a section that parses yet holds
// such a row, which Poppler and MuPDF rebuild the table over and qpdf
// reads astray.
bool sendsPastTheEnd(const SectionRows& rows, int64_t headerAt, qint64 size)
{
    const std::optional<std::vector<Row>> chain = newestRows(rows, 0);
    if (!chain)
        return false;
    for (size_t num = 1; num < chain->size(); ++num) {
        const Row& row = (*chain)[num];
        if (row.type == 1 && (row.field2 < 0 || row.field2 >= size - headerAt))
            return true;
    }
    return false;
}

// Whether `at` of the bytes is no place in the middle of a token, where a
// section named there would start in the middle of a number ("5 0 obj" of
// "1045 0 obj", which parses too): white space before a token (which
// readers pass over), or a token's first byte. With `first`, only the
// latter: a section found near where "startxref" points is named by its
// first byte.
bool startsToken(fz_context* ctx, const PdfDocumentState& state, int64_t at, bool first = false)
{
    PdfTokenizer tokens = sourceTokens(ctx, state, 64);
    const int c = tokens.byteAt(at);
    if (c < 0)
        return false;
    if (isSpace(uchar(c)))
        return !first;
    return tokens.startsToken(at);
}

} // namespace

int64_t startxrefOffset(fz_context* ctx, const PdfDocumentState& state)
{
    const qint64 at = lastStartXref(ctx, state);
    return at >= 0 ? namedOffset(ctx, state, at) : -1;
}

bool readSection(fz_context* ctx, pdf_document* doc, fz_stream* file, int64_t at, int64_t* prev, bool* stream,
                 SectionRows* rows)
{
    using Kind = PdfTokenizer::Kind;
    using Value = PdfObjectReader::Value;
    *prev = -1;
    PdfTokenizer tokens = streamTokens(ctx, file);
    PdfObjectReader objects(tokens);
    tokens.seek(at);
    const PdfTokenizer::Token first = tokens.next();
    std::optional<Value> dict;
    qint64 dataAt = 0;
    if (first.isKeyword("xref")) {
        *stream = false;
        for (PdfTokenizer::Token t = tokens.next(); !t.isKeyword("trailer"); t = tokens.next()) {
            const PdfTokenizer::Token count = tokens.next();
            if (t.kind != Kind::integer || t.value < 0 || count.kind != Kind::integer || count.value < 0
                || t.value > maxTableEntries || count.value > maxTableEntries - t.value)
                return false; // no subsection
            for (int64_t num = t.value; num < t.value + count.value; ++num) {
                const PdfTokenizer::Token offset = tokens.next();
                const PdfTokenizer::Token gen = tokens.next();
                const PdfTokenizer::Token type = tokens.next();
                if (offset.kind != Kind::integer || gen.kind != Kind::integer
                    || !(type.isKeyword("n") || type.isKeyword("f")))
                    return false; // a row that does not parse
                if (rows)
                    rows->emplace_back(int(num), Row{type.text[0] == 'n' ? 1 : 0, offset.value, gen.value});
            }
        }
        dict = objects.read();
    } else if (first.kind == Kind::integer) {
        *stream = true;
        std::optional<PdfObjectReader::Indirect> object = objects.readIndirect(at);
        if (!object)
            return false;
        dict = std::move(object->value);
        dataAt = object->dataAt;
    }
    if (!dict || !dict->is(Value::Type::dictionary))
        return false; // no section, or no trailer
    const bool isStream = *stream;
    pdf_obj* made = nullptr;
    fz_stream* data = nullptr;
    fz_stream* decoded = nullptr;
    fz_buffer* packed = nullptr;
    const mu::Caught caught = mu::guarded(ctx, [&] {
        made = newObjectFromValue(ctx, doc, *dict);
        if (isStream) {
            pdf_obj* length = pdf_dict_get(ctx, made, PDF_NAME(Length));
            if (!pdf_name_eq(ctx, pdf_dict_get(ctx, made, PDF_NAME(Type)), PDF_NAME(XRef)) || dataAt <= 0
                || !pdf_is_int(ctx, length) || pdf_is_indirect(ctx, length) || pdf_to_int(ctx, length) < 0)
                fz_throw(ctx, FZ_ERROR_GENERIC, "no cross-reference stream");
            pdf_obj* widths = pdf_dict_get(ctx, made, PDF_NAME(W));
            int64_t rowSize = 0;
            for (int i = 0; i < 3; ++i)
                rowSize += std::max(0, pdf_array_get_int(ctx, widths, i));
            int64_t count = 0;
            pdf_obj* index = pdf_dict_get(ctx, made, PDF_NAME(Index));
            if (pdf_is_array(ctx, index)) {
                for (int i = 1; i < pdf_array_len(ctx, index); i += 2)
                    count += std::max(0, pdf_array_get_int(ctx, index, i));
            } else {
                count = pdf_dict_get_int(ctx, made, PDF_NAME(Size));
            }
            if (pdf_array_len(ctx, widths) != 3 || rowSize <= 0 || count <= 0 || count > maxTableEntries)
                fz_throw(ctx, FZ_ERROR_GENERIC, "a cross-reference stream without rows");
            data = fz_open_null_filter(ctx, file, uint64_t(pdf_to_int(ctx, length)), dataAt);
            decoded = pdf_open_inline_stream(ctx, doc, made, pdf_to_int(ctx, length), data, nullptr);
            packed = fz_read_best(ctx, decoded, size_t(rowSize * count), nullptr, 0);
            if (int64_t(fz_buffer_storage(ctx, packed, nullptr)) < rowSize * count)
                fz_throw(ctx, FZ_ERROR_GENERIC, "a cross-reference stream's rows do not decode");
            if (rows)
                unpackStreamRows(ctx, made, packed, rows);
        }
        if (!pdf_is_int(ctx, pdf_dict_get(ctx, made, PDF_NAME(Size))))
            fz_throw(ctx, FZ_ERROR_GENERIC, "a section without /Size");
        if (pdf_obj* before = pdf_dict_get(ctx, made, PDF_NAME(Prev)))
            *prev = pdf_is_int(ctx, before) ? pdf_to_int64(ctx, before) : -2;
    });
    mu::guarded(ctx, [&] {
        fz_drop_buffer(ctx, packed);
        fz_drop_stream(ctx, decoded);
        fz_drop_stream(ctx, data);
        pdf_drop_obj(ctx, made);
    });
    return !caught.failed();
}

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

Row fileRow(fz_context* ctx, pdf_document* doc, int num, int64_t headerAt)
{
    const pdf_xref_entry* entry = pdf_get_xref_entry_no_null(ctx, doc, num);
    if (entry->type == 'n' && entry->ofs > headerAt)
        return {1, entry->ofs - headerAt, entry->gen};
    if (entry->type == 'o' && entry->ofs > 0)
        return {2, entry->ofs, entry->gen};
    return {0, 0, num == 0 ? 65535 : 0};
}

bool sendsWhereRead(fz_context* ctx, const PdfDocumentState& state, int64_t headerAt, int num, const Row& row,
                    const Row& read)
{
    if (row.type != read.type)
        return false;
    if (row.type == 2 && (row.field2 != read.field2 || row.field3 != read.field3))
        return false;
    if (row.type == 1 && row.field2 != read.field2) {
        int gen = 0;
        const int64_t at = objectHeaderAt(ctx, state, headerAt + row.field2, num, &gen);
        if (at < 0 || at != objectHeaderAt(ctx, state, headerAt + read.field2, num, &gen))
            return false;
    }
    return true;
}

PdfSectionChain::PdfSectionChain(fz_context* ctx, const PdfDocumentState& state)
    : m_ctx(ctx), m_state(state), m_file(openSourceStream(ctx, state))
{
}

PdfSectionChain::~PdfSectionChain()
{
    mu::guarded(m_ctx, [&] { fz_drop_stream(m_ctx, m_file); });
}

bool PdfSectionChain::readsSectionAt(int64_t at, PdfSectionRows* rows)
{
    int64_t prev = -1;
    bool stream = false;
    return m_file && readSection(m_ctx, m_state.doc, m_file, at, &prev, &stream, rows);
}

bool PdfSectionChain::parses(int64_t headerAt, int64_t start, bool* stream, PdfSectionRows* rows)
{
    fz_context* ctx = m_ctx;
    const PdfDocumentState& state = m_state;
    if (!m_file || !startsToken(ctx, state, headerAt + start))
        return false;
    const qint64 size = sourceSize(ctx, state);
    std::set<int64_t> seen;
    for (int64_t offset = start; seen.size() < size_t(maxSections);) {
        if (offset < 0 || headerAt + offset >= size || !seen.insert(offset).second)
            return false;
        int64_t prev = -1;
        bool isStream = false;
        if (!readSection(ctx, state.doc, m_file, headerAt + offset, &prev, &isStream, rows))
            return false;
        if (offset == start)
            *stream = isStream;
        if (prev == -1)
            return true;
        offset = prev;
    }
    return false;
}

std::optional<PdfFileSection> followableLastSection(fz_context* ctx, const PdfDocumentState& state, int64_t headerAt)
{
    const int64_t first = startxrefOffset(ctx, state);
    if (first < 0)
        return std::nullopt;
    PdfFileSection section{first, false};
    PdfSectionChain chain(ctx, state);
    // A chain with a row past the end of the file is no chain to follow
    // either: the update then lists every object.
    SectionRows named;
    bool followable = chain.parses(headerAt, first, &section.stream, &named)
                      && !sendsPastTheEnd(named, headerAt, sourceSize(ctx, state));
    // Where "startxref" points a few bytes off a section, readers rebuild
    // the table; an update whose /Prev names that section exactly spares
    // them, as long as its chain sends them to every object the document
    // reads, and only there (a section near it that is itself damaged
    // would send them astray: the update then lists every object). Nearest
    // first.
    if (chain.opened() && !followable) {
        const RepairFlagHeld unrepaired(state.doc);
        SectionRows rows;
        for (int64_t step = 1; step <= sectionSlack && !followable; ++step) {
            for (const int64_t near : {first - step, first + step}) {
                rows.clear();
                section.offset = near;
                if (startsToken(ctx, state, headerAt + near, true)
                    && chain.parses(headerAt, near, &section.stream, &rows)
                    && !mu::guarded(ctx, [&] { followable = chainReadsAsTheDocument(ctx, state, rows, headerAt); })
                            .failed()
                    && followable)
                    break;
                followable = false;
            }
        }
    }
    if (!followable)
        return std::nullopt;
    return section;
}

std::map<int, PdfSentHeader> headersSentTo(fz_context* ctx, const PdfDocumentState& state, const std::vector<int>& nums)
{
    std::map<int, PdfSentHeader> sent;
    const int64_t first = startxrefOffset(ctx, state);
    if (first < 0 || nums.empty())
        return sent;
    const int64_t headerAt = fileHeaderOffset(ctx, state);
    SectionRows rows;
    bool stream = false;
    {
        PdfSectionChain chain(ctx, state);
        const RepairFlagHeld unrepaired(state.doc);
        bool found = chain.parses(headerAt, first, &stream, &rows);
        // Nearest first, as the update's section finds it.
        for (int64_t step = 1; step <= sectionSlack && !found; ++step) {
            for (const int64_t near : {first - step, first + step}) {
                rows.clear();
                if (startsToken(ctx, state, headerAt + near, true)
                    && (found = chain.parses(headerAt, near, &stream, &rows)))
                    break;
            }
        }
        if (!found)
            rows.clear();
    }
    const std::optional<std::vector<Row>> chain = newestRows(rows, 0);
    if (!chain)
        return sent;
    for (const int num : nums) {
        if (num <= 0 || num >= int(chain->size()) || (*chain)[size_t(num)].type != 1)
            continue;
        int gen = 0;
        const int64_t header = objectHeaderAt(ctx, state, headerAt + (*chain)[size_t(num)].field2, num, &gen);
        if (header >= 0)
            sent[num] = {gen, header};
    }
    return sent;
}

bool readSectionNamedInsideItsHeader(fz_context* ctx, pdf_document* doc)
{
    if (!doc || !doc->file || doc->repair_attempted || doc->startxref <= 0)
        return false;
    // The digits before where "startxref" points, back to the number's
    // first, and the number MuPDF read from there.
    constexpr int64_t widest = 20;
    const int64_t named = doc->startxref;
    const int64_t from = std::max<int64_t>(0, named - widest);
    char bytes[2 * widest];
    int64_t n = 0;
    if (mu::guarded(ctx, [&] {
            fz_seek(ctx, doc->file, from, SEEK_SET);
            n = int64_t(fz_read(ctx, doc->file, reinterpret_cast<unsigned char*>(bytes), sizeof bytes));
        }).failed())
        return false;
    const int64_t at = named - from;
    if (n <= at || !isDigit(bytes[at]))
        return false;
    int64_t start = at;
    while (start > 0 && isDigit(bytes[start - 1]))
        --start;
    if (start == at || (start == 0 && from > 0) || (start > 0 && !isDelimiter(bytes[start - 1])))
        return false;
    int64_t num = 0;
    for (int64_t i = at; i < n && isDigit(bytes[i]) && num < PDF_MAX_OBJECT_NUMBER; ++i)
        num = num * 10 + (bytes[i] - '0');
    // MuPDF took that object for the section it read there.
    pdf_xref_entry* entry = nullptr;
    bool taken = false;
    mu::guarded(ctx, [&] {
        if (num <= 0 || num >= pdf_xref_len(ctx, doc))
            return;
        entry = pdf_get_xref_entry(ctx, doc, int(num));
        taken = entry && entry->type == 'n' && entry->ofs == named && pdf_is_dict(ctx, entry->obj)
                && pdf_name_eq(ctx, pdf_dict_get(ctx, entry->obj, PDF_NAME(Type)), PDF_NAME(XRef));
    });
    if (!taken)
        return false;
    // The section's rows, read from its header.
    SectionRows rows;
    bool read = false;
    {
        const RepairFlagHeld unrepaired(doc);
        int64_t prev = -1;
        bool stream = false;
        read = readSection(ctx, doc, doc->file, from + start, &prev, &stream, &rows);
    }
    if (!read)
        return false;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == num; });
    // As MuPDF enters a section's row; none where the section lists none,
    // so that an older section's row is read.
    char type = 0;
    if (row != rows.end())
        type = row->second.type == 0 ? 'f' : row->second.type == 1 ? 'n' : row->second.type == 2 ? 'o' : 0;
    // Looked up again: reading the section may have moved MuPDF's table.
    const mu::Caught entered = mu::guarded(ctx, [&] {
        entry = pdf_get_xref_entry(ctx, doc, int(num));
        if (!entry || entry->type != 'n' || entry->ofs != named)
            fz_throw(ctx, FZ_ERROR_GENERIC, "the section's object moved");
        pdf_drop_obj(ctx, entry->obj);
        entry->obj = nullptr;
        fz_drop_buffer(ctx, entry->stm_buf);
        entry->stm_buf = nullptr;
        entry->stm_ofs = 0;
        entry->type = type;
        entry->ofs = type ? row->second.field2 : 0;
        entry->gen = type ? int(row->second.field3) : 0;
        entry->num = int(num);
    });
    if (entered.failed())
        return false;
    doc->startxref = from + start;
    return true;
}

} // namespace davu::detail
