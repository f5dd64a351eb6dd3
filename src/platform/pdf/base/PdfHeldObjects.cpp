// The objects a file's bytes hold, read from the bytes alone (PdfHeldObjects.h).
#include "PdfHeldObjects.h"

#include "platform/core/Deflate.h"

#include <algorithm>

namespace davu::detail {

using Value = PdfObjectReader::Value;
using Type = Value::Type;

PdfHeldObjects::PdfHeldObjects(const QByteArray& bytes, bool withObjectStreams) : m_bytes(bytes), m_tokens(bytes)
{
    scanHeaders();
    if (withObjectStreams)
        readObjectStreams();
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
    if (at->stream == 0)
        return standingAlone(at->header);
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
    return PdfHeldObject{std::move(*value), 0, -1, 0, 0};
}

std::optional<PdfHeldObject> PdfHeldObjects::standingAlone(qint64 header)
{
    PdfObjectReader reader(m_tokens);
    std::optional<PdfObjectReader::Indirect> read = reader.readIndirect(header);
    if (!read)
        return std::nullopt;
    PdfHeldObject held{std::move(read->value), read->header.gen, read->header.offset, 0, read->dataAt};
    held.valueEnd = read->dataAt > 0 ? streamKeywordAt(read->header.end, read->dataAt) : m_tokens.position();
    return held;
}

std::optional<QByteArray> PdfHeldObjects::streamData(const PdfHeldObject& held) const
{
    const Value* length = held.value.get("Length");
    if (length && length->is(Type::integer) && length->integer >= 0
        && held.dataAt + length->integer <= m_bytes.size()) {
        qint64 after = held.dataAt + length->integer;
        while (after < m_bytes.size() && PdfTokenizer::isSpace(uchar(m_bytes[after])))
            ++after;
        if (QByteArrayView(m_bytes).sliced(after).startsWith("endstream"))
            return m_bytes.mid(held.dataAt, length->integer);
    }
    const qsizetype end = m_bytes.indexOf("endstream", held.dataAt);
    if (end < 0)
        return std::nullopt;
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
    return at >= from ? at : dataAt;
}

void PdfHeldObjects::hold(int num, const PdfHeldPlace& place)
{
    PdfHeldPlace& held = m_places[num];
    if (held.order <= place.order)
        held = place;
}

void PdfHeldObjects::scanHeaders()
{
    for (qsizetype at = m_bytes.indexOf("obj"); at >= 0; at = m_bytes.indexOf("obj", at + 3)) {
        // Back over the generation and the number before it.
        qsizetype i = at;
        const auto spacesBack = [&] {
            const qsizetype from = i;
            while (i > 0 && PdfTokenizer::isSpace(uchar(m_bytes[i - 1])))
                --i;
            return i < from;
        };
        const auto digitsBack = [&] {
            const qsizetype from = i;
            while (i > 0 && PdfTokenizer::isDigit(uchar(m_bytes[i - 1])))
                --i;
            return i < from;
        };
        if (!spacesBack() || !digitsBack() || !spacesBack() || !digitsBack())
            continue;
        const std::optional<PdfTokenizer::ObjectHeader> header = m_tokens.objectHeader(i);
        if (!header || header->end != at + 3)
            continue;
        hold(header->num, PdfHeldPlace{header->offset, 0, 0, header->offset});
    }
}

void PdfHeldObjects::readObjectStreams()
{
    std::vector<std::pair<int, qint64>> streams;
    for (const auto& [num, place] : m_places) {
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
        if (!type || type->text != "ObjStm" || !count || !count->is(Type::integer) || !first
            || !first->is(Type::integer) || held->value.get("DecodeParms"))
            continue;
        const bool flate = filter
                           && ((filter->is(Type::name) && filter->text == "FlateDecode")
                               || (filter->is(Type::array) && filter->items.size() == 1
                                   && filter->items[0].text == "FlateDecode"));
        const std::optional<QByteArray> data = streamData(*held);
        if (!data || (filter && !flate))
            continue;
        StreamData read{flate ? Deflate::inflateZlibUntilError(*data) : *data, {}};
        PdfTokenizer tokens(read.bytes);
        for (int64_t i = 0; i < count->integer && i < 1'000'000; ++i) {
            const PdfTokenizer::Token member = tokens.next();
            const PdfTokenizer::Token offset = tokens.next();
            if (!member.isUnsigned(10) || !offset.isUnsigned(10))
                break;
            // One past the data that inflates is held all the same:
            // readers that read further read it.
            read.offsets.push_back(first->integer + offset.value);
            hold(int(member.value), PdfHeldPlace{-1, num, int(i), header});
        }
        m_streamData[num] = std::move(read);
    }
}
} // namespace davu::detail
