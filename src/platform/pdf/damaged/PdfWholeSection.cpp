// A section that lists every object, written in place of the one MuPDF
// wrote for an update (PdfWholeSection.h).
#include "PdfWholeSection.h"

#include <QByteArray>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "PdfHeaderScan.h"
#include "PdfSectionChain.h"
#include "PdfSourceBytes.h"
#include "platform/pdf/base/PdfDocumentState.h"
#include "platform/pdf/base/PdfObjectFromValue.h"
#include "platform/pdf/base/PdfObjectReader.h"
#include "platform/pdf/base/PdfObjectStreamWriter.h"
#include "platform/pdf/base/PdfRepairFlagHeld.h"
#include "platform/pdf/base/PdfTokenizer.h"
#include "platform/pdf/base/PdfUpdateFaults.h"

namespace davu::detail {

namespace {

using Row = PdfSectionRow;
using SectionRows = PdfSectionRows;


// Puts in `rows` the rows of the table MuPDF wrote at `at` of `back`;
// false where none parses there.
bool readWrittenRows(fz_context* ctx, pdf_document* doc, fz_stream* back, int64_t at, SectionRows* rows)
{
    int64_t prev = -1;
    bool stream = false;
    return readSection(ctx, doc, back, at, &prev, &stream, rows) && !stream;
}

// The rows the file's own sections give, each object's from the last
// section in the file that lists it, as updates are appended: every
// section found that parses, whether or not a chain of them leads there.
std::map<int, Row> fileOwnRows(fz_context* ctx, const PdfDocumentState& state)
{
    std::map<int, Row> own;
    const std::vector<int64_t> places = scanSectionPlaces(ctx, state);
    if (places.empty())
        return own;
    // Out of the bodies: a section that does not parse longjmps out of them.
    SectionRows rows;
    PdfSectionChain chain(ctx, state);
    if (chain.opened()) {
        const RepairFlagHeld unrepaired(state.doc);
        for (const int64_t at : places) {
            rows.clear();
            if (!chain.readsSectionAt(at, &rows))
                continue;
            for (const auto& [num, row] : rows)
                own[num] = row;
        }
    }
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
    // The decoded data's first bytes, enough for its header's pairs: what
    // decodes before an error is kept.
    QByteArray header;
    int count = 0;
    const RepairFlagHeld unrepaired(doc);
    PdfTokenizer objectTokens = streamTokens(ctx, file);
    std::optional<PdfObjectReader::Indirect> object = PdfObjectReader(objectTokens).readIndirect(at);
    if (!object || !object->value.is(PdfObjectReader::Value::Type::dictionary))
        return members;
    const int streamNum = object->header.num;
    const int streamGen = object->header.gen;
    const int64_t dataAt = object->dataAt;
    mu::guarded(ctx, [&] {
        dict = newObjectFromValue(ctx, doc, object->value);
        count = pdf_dict_get_int(ctx, dict, PDF_NAME(N));
        const int length = pdf_dict_get_int(ctx, dict, PDF_NAME(Length));
        if (!pdf_name_eq(ctx, pdf_dict_get(ctx, dict, PDF_NAME(Type)), PDF_NAME(ObjStm)) || dataAt <= 0
            || count <= 0 || count > maxTableEntries || length <= 0) {
            count = 0;
            return;
        }
        data = fz_open_null_filter(ctx, file, uint64_t(length), dataAt);
        if (doc->crypt) {
            fz_stream* clear = pdf_open_crypt(ctx, data, doc->crypt, streamNum, streamGen);
            fz_drop_stream(ctx, data);
            data = clear;
        }
        decoded = pdf_open_inline_stream(ctx, doc, dict, length, data, nullptr);
    });
    constexpr qint64 pairReach = 48; // two numbers and the blanks between them
    const qint64 want = std::min<qint64>(qint64(count) * pairReach + 64, 16 << 20);
    unsigned char piece[4096];
    for (size_t n = 1; decoded && header.size() < want && n > 0;) {
        n = 0;
        mu::guarded(ctx, [&] {
            n = fz_read(ctx, decoded, piece, size_t(std::min<qint64>(sizeof piece, want - header.size())));
        });
        header.append(reinterpret_cast<const char*>(piece), qsizetype(n));
    }
    PdfTokenizer tokens{QByteArrayView(header)};
    for (int i = 0; i < count; ++i) {
        const PdfTokenizer::Token num = tokens.next();
        if (num.kind != PdfTokenizer::Kind::integer || num.end() >= header.size())
            break;
        members.push_back(int(num.value));
        const PdfTokenizer::Token offset = tokens.next();
        if (offset.kind != PdfTokenizer::Kind::integer || offset.end() >= header.size())
            break;
    }
    mu::guarded(ctx, [&] {
        fz_drop_stream(ctx, decoded);
        fz_drop_stream(ctx, data);
        pdf_drop_obj(ctx, dict);
    });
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
    PdfTokenizer tokens = sourceTokens(ctx, state, 4096);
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
            const int64_t at = place.type == 1 ? objectHeaderAt(tokens, headerAt + place.field2, num, &gen) : -1;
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
                if (const int64_t at = objectHeaderAt(tokens, headerAt + place.field2, num, &gen); at >= 0) {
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
// Plain C-style.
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
    mu::Caught caught = mu::guarded(ctx, [&] { back = fz_stream_from_output(ctx, update); });
    if (!caught.failed() && !readWrittenRows(ctx, doc, back, headerAt + sectionAt, &writtenRows))
        caught = mu::guarded(
            ctx, [&] { fz_throw(ctx, FZ_ERROR_GENERIC, "the update's table is not where it was written"); });
    if (!caught.failed())
        caught = mu::guarded(ctx, [&] { appendTrailerEntries(ctx, doc, &trailer); });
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

} // namespace davu::detail
