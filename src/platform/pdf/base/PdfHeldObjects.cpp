// The objects a file's bytes hold, read from the bytes alone (PdfHeldObjects.h).
#include "PdfHeldObjects.h"

#include "platform/core/Deflate.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace davu::detail {

using Value = PdfObjectReader::Value;
using Type = Value::Type;

// Headers are scanned first because both later passes start from the places that scan finds.
// Object streams must be read before section streams: readObjectStreams() slices the file at each
// place's header, and the rows readSectionStreams() holds have a header of -1. Without object
// streams, m_places lists just the objects that have a header of their own, and m_streamData stays
// empty.
PdfHeldObjects::PdfHeldObjects(const QByteArray& bytes, bool withObjectStreams) : m_bytes(bytes), m_tokens(bytes)
{
    scanHeaders();
    if (withObjectStreams) {
        readObjectStreams();
        readSectionStreams();
    }
}

const PdfHeldPlace* PdfHeldObjects::place(int num) const
{
    const auto it = m_places.find(num);
    return it == m_places.end() ? nullptr : &it->second;
}

std::optional<PdfHeldObject> PdfHeldObjects::object(int num)
{
    const PdfHeldPlace* at = place(num);
    if (!at)
        return std::nullopt;
    // A stream number of 0 means the object has its own header, so it is read from the file's
    // bytes and not from inflated data.
    if (at->stream == 0)
        return standingAlone(at->header);
    // A place can name a stream with no entry here: a cross-reference row may point at an object
    // that readObjectStreams() did not accept as an object stream. An index past the header list,
    // or an offset past the inflated bytes, also gives nothing, though holds() is true for that
    // number.
    const auto data = m_streamData.find(at->stream);
    if (data == m_streamData.end() || at->index >= int(data->second.offsets.size())
        || data->second.offsets[size_t(at->index)] >= data->second.bytes.size())
        return std::nullopt;
    PdfTokenizer tokens(data->second.bytes);
    tokens.seek(data->second.offsets[size_t(at->index)]);
    PdfObjectReader reader(tokens);
    std::optional<Value> value = reader.read();
    if (!value)
        return std::nullopt;
    // Any position the reader has here counts within the inflated data, not the file, so header
    // stays -1 and the other offsets 0. The PDF format gives objects in object streams generation
    // 0 and lets none of them be a stream.
    return PdfHeldObject{std::move(*value), 0, -1, 0, 0};
}

std::optional<PdfHeldObject> PdfHeldObjects::standingAlone(qint64 header)
{
    PdfObjectReader reader(m_tokens);
    std::optional<PdfObjectReader::Indirect> read = reader.readIndirect(header);
    if (!read)
        return std::nullopt;
    PdfHeldObject held{std::move(read->value), read->header.gen, read->header.offset, 0, read->dataAt};
    // This relies on where readIndirect() leaves the shared tokenizer: just after the value for a
    // plain object, but at the data for a stream. For a stream the end is therefore searched for
    // backwards from the data.
    held.valueEnd = read->dataAt > 0 ? streamKeywordAt(read->header.end, read->dataAt) : m_tokens.position();
    return held;
}

std::optional<QByteArray> PdfHeldObjects::streamData(const PdfHeldObject& held) const
{
    const Value* length = held.value.get("Length");
    // A /Length given as a reference is not an integer here and is not looked up; such a stream
    // goes to the search for "endstream" below.
    if (length && length->is(Type::integer) && length->integer >= 0
        && held.dataAt + length->integer <= m_bytes.size()) {
        // The length is believed only if nothing but white space lies between its end and
        // "endstream". With data at 100 and /Length 10, a line feed at 110 and "endstream" at 111,
        // bytes 100 to 109 are returned.
        qint64 after = held.dataAt + length->integer;
        while (after < m_bytes.size() && PdfTokenizer::isSpace(uchar(m_bytes[after])))
            ++after;
        if (QByteArrayView(m_bytes).sliced(after).startsWith("endstream"))
            return m_bytes.mid(held.dataAt, length->integer);
    }
    const qsizetype end = m_bytes.indexOf("endstream", held.dataAt);
    if (end < 0)
        return std::nullopt;
    // The end of line before "endstream" belongs to the file's syntax, not to the data, so one is
    // taken off: a line feed, a carriage return, or both. "AB\r\n" gives "AB", while "AB\n\n"
    // keeps its first line feed.
    qsizetype last = end;
    if (last > held.dataAt && m_bytes[last - 1] == '\n')
        --last;
    if (last > held.dataAt && m_bytes[last - 1] == '\r')
        --last;
    return m_bytes.mid(held.dataAt, last - held.dataAt);
}

std::optional<QByteArray> PdfHeldObjects::asItStands(int num) const
{
    const PdfHeldPlace* at = place(num);
    if (!at || at->stream != 0)
        return std::nullopt;
    const qsizetype end = m_bytes.indexOf("endobj", at->header);
    if (end < 0)
        return std::nullopt;
    // The 6 is the length of "endobj", so the copy includes the keyword.
    return m_bytes.mid(at->header, end + 6 - at->header);
}

int PdfHeldObjects::generation(int num)
{
    const PdfHeldPlace* at = place(num);
    if (!at || at->stream != 0)
        return at ? 0 : -1;
    const std::optional<PdfTokenizer::ObjectHeader> header = m_tokens.objectHeader(at->header);
    return header ? header->gen : -1;
}

qint64 PdfHeldObjects::streamKeywordAt(qint64 from, qint64 dataAt) const
{
    const qsizetype at = m_bytes.lastIndexOf("stream", dataAt);
    // A match before `from` would belong to something ahead of this object's value, so the data's
    // own start is given instead. For "stream" at 200 with a line feed after it, the data is at
    // 207 and the result is 200.
    return at >= from ? at : dataAt;
}

void PdfHeldObjects::hold(int num, const PdfHeldPlace& place)
{
    // A new entry starts with order -1, so the first real place replaces it. On equal order the
    // later call wins: if an object stream lists a number twice, the second listing is kept.
    PdfHeldPlace& held = m_places[num];
    if (held.order <= place.order)
        held = place;
}

void PdfHeldObjects::scanHeaders()
{
    // The raw bytes are searched without following any table, so damage to one object doesn't hide
    // those after it. The header's offset serves as the order, which makes the last header of a
    // number win.
    for (qsizetype at = m_bytes.indexOf("obj"); at >= 0; at = m_bytes.indexOf("obj", at + 3)) {
        const std::optional<PdfTokenizer::ObjectHeader> header = m_tokens.objectHeaderEndingAt(at);
        if (!header)
            continue;
        hold(header->num, PdfHeldPlace{header->offset, 0, 0, header->offset});
    }
}

void PdfHeldObjects::readObjectStreams()
{
    // Candidates are collected before any is read, because hold() adds to and overwrites m_places
    // below, and the places it writes have no header to slice at.
    std::vector<std::pair<int, qint64>> streams;
    for (const auto& [num, place] : m_places) {
        // A cheap test that spares parsing every object: only one with "ObjStm" in its first 512
        // bytes is a candidate. The real check of /Type follows. The minimum keeps the slice
        // inside the file for an object near its end.
        if (QByteArrayView(m_bytes).sliced(place.header, std::min<qint64>(512, m_bytes.size() - place.header)).contains("ObjStm"))
            streams.emplace_back(num, place.header);
    }
    for (const auto& [num, header] : streams) {
        const std::optional<PdfHeldObject> held = standingAlone(header);
        if (!held || held->dataAt == 0)
            continue;
        const Value* type = held->value.get("Type");
        const Value* filter = held->value.get("Filter");
        const Value* count = held->value.get("N");
        const Value* first = held->value.get("First");
        // /DecodeParms can call for a predictor, which is not undone here, so the inflated bytes
        // could not be read as a header list.
        if (!type || type->text != "ObjStm" || !count || !count->is(Type::integer) || !first
            || !first->is(Type::integer) || held->value.get("DecodeParms"))
            continue;
        const bool flate = filter
                           && ((filter->is(Type::name) && filter->text == "FlateDecode")
                               || (filter->is(Type::array) && filter->items.size() == 1
                                   && filter->items[0].text == "FlateDecode"));
        const std::optional<QByteArray> data = streamData(*held);
        // With a filter other than a single FlateDecode the data cannot be decoded here; with no
        // filter at all it is used as stored.
        if (!data || (filter && !flate))
            continue;
        StreamData read{flate ? Deflate::inflateZlibUntilError(*data) : *data, {}};
        PdfTokenizer tokens(read.bytes);
        // The data opens with /N pairs of object number and offset, the offsets counted from
        // /First. With /First 10, "7 0 8 15" puts object 7 at 10 with index 0 and object 8 at 25
        // with index 1. The first pair that is not two unsigned numbers ends the list, and the cap
        // bounds the work when /N is huge.
        for (int64_t i = 0; i < count->integer && i < 1'000'000; ++i) {
            const PdfTokenizer::Token member = tokens.next();
            const PdfTokenizer::Token offset = tokens.next();
            if (!member.isUnsigned(10) || !offset.isUnsigned(10))
                break;
            // One past the data that inflates is held all the same:
            // readers that read further read it.
            read.offsets.push_back(first->integer + offset.value);
            // Members take the order of their stream's header. A stream at 5000 thus overrides an
            // object 7 standing at 1200, but not one standing at 8000.
            hold(int(member.value), PdfHeldPlace{-1, num, int(i), header});
        }
        m_streamData[num] = std::move(read);
    }
}
} // namespace davu::detail

namespace davu::detail {

namespace {

// Rows of `columns` bytes each after a PNG predictor's tag byte, as
// cross-reference streams store them, undone; nothing for a tag PNG does
// not know.
std::optional<QByteArray> unpredicted(const QByteArray& data, int columns)
{
    QByteArray out;
    // The first row has none above it, so it is predicted from zeros.
    QByteArray previous(columns, '\0');
    // A last row that is cut short is dropped, since its missing bytes cannot be restored.
    for (qsizetype at = 0; at + 1 + columns <= data.size(); at += columns + 1) {
        const int tag = uchar(data[at]);
        QByteArray row = data.mid(at + 1, columns);
        for (int i = 0; i < columns; ++i) {
            // `left` is read from the row being restored, so bytes must be done from left to
            // right. `up` and `upLeft` come from the finished row before it.
            const int left = i > 0 ? uchar(row[i - 1]) : 0;
            const int up = uchar(previous[i]);
            const int upLeft = i > 0 ? uchar(previous[i - 1]) : 0;
            int add = 0;
            switch (tag) {
            case 0: break;
            case 1: add = left; break;
            case 2: add = up; break;
            case 3: add = (left + up) / 2; break;
            case 4: {
                // PNG's Paeth choice: the neighbour nearest to left + up - upLeft, ties going to
                // left, then up. For left 10, up 20 and upLeft 12, p is 18 and the distances are
                // 8, 2 and 6, so up is added.
                const int p = left + up - upLeft;
                const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
                add = (pa <= pb && pa <= pc) ? left : pb <= pc ? up : upLeft;
                break;
            }
            default: return std::nullopt;
            }
            // The sum wraps at 256, as PNG's filters require: 250 plus 10 gives 4.
            row[i] = char(uchar(row[i]) + add);
        }
        out += row;
        previous = row;
    }
    return out;
}

int64_t integerOf(const PdfObjectReader::Value* value, int64_t otherwise)
{
    return value && value->is(PdfObjectReader::Value::Type::integer) ? value->integer : otherwise;
}

} // namespace

// The rows of every cross-reference stream that put an object in an object
// stream: where the stream's own header list is lost to damage, readers
// still find the object there by its row.
void PdfHeldObjects::readSectionStreams()
{
    std::vector<qint64> sections;
    for (const auto& [num, place] : m_places) {
        // By now some places lie in object streams and have a header of -1, which must not reach
        // the slice.
        if (place.stream == 0
            && QByteArrayView(m_bytes).sliced(place.header, std::min<qint64>(512, m_bytes.size() - place.header)).contains("XRef"))
            sections.push_back(place.header);
    }
    for (const qint64 header : sections) {
        const std::optional<PdfHeldObject> held = standingAlone(header);
        if (!held || held->dataAt == 0)
            continue;
        const Value* type = held->value.get("Type");
        const Value* widths = held->value.get("W");
        const Value* filter = held->value.get("Filter");
        if (!type || type->text != "XRef" || !widths || !widths->is(Type::array) || widths->items.size() != 3
            || (filter && !(filter->is(Type::name) && filter->text == "FlateDecode")))
            continue;
        int w[3];
        for (int i = 0; i < 3; ++i)
            w[i] = int(std::clamp<int64_t>(integerOf(&widths->items[size_t(i)], -1), -1, 8));
        // A width that is missing or no integer has become -1 and rules the stream out. Widths
        // that are all 0 would make rows of no bytes, and the row loop would never move through
        // the data.
        if (w[0] < 0 || w[1] < 0 || w[2] < 0 || w[0] + w[1] + w[2] == 0)
            continue;
        const int rowSize = w[0] + w[1] + w[2];
        const std::optional<QByteArray> stored = streamData(*held);
        if (!stored)
            continue;
        std::optional<QByteArray> data = filter ? Deflate::inflateZlibUntilError(*stored) : *stored;
        if (const Value* parms = held->value.get("DecodeParms"); parms && parms->is(Type::dictionary)) {
            const int64_t predictor = integerOf(parms->get("Predictor"), 1);
            // Predictors from 10 up all mean PNG rows, where each row's own tag names the filter,
            // so the exact value doesn't matter. A predictor of 1 means none; the others are not
            // undone here.
            if (predictor >= 10)
                data = unpredicted(*data, int(std::clamp<int64_t>(integerOf(parms->get("Columns"), 1), 1, 64)));
            else if (predictor != 1)
                continue;
        }
        if (!data)
            continue;
        // /Index holds pairs of first number and count: [0 1 20 3] covers objects 0, 20, 21 and
        // 22. Without it the rows run from 0 up to /Size.
        std::vector<std::pair<int64_t, int64_t>> ranges;
        if (const Value* index = held->value.get("Index"); index && index->is(Type::array)) {
            for (size_t i = 0; i + 1 < index->items.size(); i += 2)
                ranges.emplace_back(integerOf(&index->items[i], -1), integerOf(&index->items[i + 1], -1));
        } else {
            ranges.emplace_back(0, integerOf(held->value.get("Size"), 0));
        }
        // Fields are big-endian, so the bytes 01 2C give 300. A field of width 0 takes no bytes
        // and has its default; for the kind that is 1, an object standing alone.
        const auto field = [&](qsizetype at, int width, int64_t otherwise) {
            if (width == 0)
                return otherwise;
            int64_t v = 0;
            for (int i = 0; i < width; ++i)
                v = (v << 8) | uchar((*data)[at + i]);
            return v;
        };
        // The offset runs on across ranges because the rows of all ranges are stored back to back.
        // A bad range ends the reading, as the rows after it could not be matched to numbers.
        qsizetype at = 0;
        for (const auto& [start, count] : ranges) {
            if (start < 0 || count < 0 || count > 10'000'000)
                break;
            for (int64_t n = 0; n < count && at + rowSize <= data->size(); ++n, at += rowSize) {
                const int64_t kind = field(at, w[0], 1);
                const int64_t stream = field(at + w[0], w[1], 0);
                const int64_t index = field(at + w[0] + w[1], w[2], 0);
                // Kind 2 is an object in an object stream. Rows of other kinds are passed over,
                // since scanHeaders() finds objects standing alone by their headers. The order is
                // that of the cross-reference stream: a row in one at 9000 overrides an object 7
                // standing at 7000, even if the object stream it names is at 5000.
                if (kind == 2 && stream > 0 && stream < INT_MAX && index < INT_MAX && start + n < INT_MAX
                    && m_places.contains(int(stream)))
                    hold(int(start + n), PdfHeldPlace{-1, int(stream), int(index), header});
            }
        }
    }
}

} // namespace davu::detail
