// Finding objects, stream data and the page tree.
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/RawTextScan.h"
#include "platform/core/Deflate.h"

#include <set>

namespace davu {

using namespace rawtext;

namespace {

constexpr qsizetype headerWindow = 64;
constexpr int pageTreeDepthLimit = 64;

QByteArray window(const QByteArray& bytes, int64_t offset, qsizetype length)
{
    return bytes.mid(qsizetype(offset), length);
}

// End of the object's header in the window at its offset, 0 when there is
// none. Our objects all have generation 0; a header of another generation
// is still skipped, so a rewritten object never carries an old header inside.
qsizetype headerEnd(int64_t num, const QByteArray& window)
{
    const QByteArray header = QByteArray::number(num) + " 0 obj";
    const qsizetype h = window.indexOf(header);
    if (h >= 0)
        return h + header.size();
    const auto m = firstMatch(QStringLiteral("(?<![0-9])") + QString::number(num) + QStringLiteral("\\s+\\d+\\s+obj"), window);
    return m ? m->capturedEnd(0) : 0;
}

// The keyword "stream" that opens a stream's data: a token of its own,
// followed by a line end. The word inside a name such as
// /application#2Foctet#2Dstream is not it.
std::optional<qsizetype> streamKeyword(const QByteArray& bytes, qsizetype from, qsizetype before)
{
    // Searched only inside the object, so a file of many small objects is
    // not scanned to its end once per object.
    const QByteArrayView range = QByteArrayView(bytes).sliced(from, before - from);
    for (qsizetype i = range.indexOf("stream"); i >= 0; i = range.indexOf("stream", i + 6)) {
        const qsizetype s = from + i;
        const char prev = s > 0 ? bytes[s - 1] : ' ';
        const char next = s + 6 < bytes.size() ? bytes[s + 6] : ' ';
        if ((isPdfWhitespace(prev) || prev == '>') && (next == '\r' || next == '\n'))
            return s;
    }
    return std::nullopt;
}

// Where an object's parts lie in the file. For a stream whose /Length is
// right, the data is taken at exactly that length, so data holding
// "endobj" or "endstream" (an attached PDF) is not cut.
struct ObjectLocation {
    qsizetype start = 0; // after the header
    qsizetype end = 0;   // start of "endobj"
    bool isStream = false;
    qsizetype dictionaryEnd = 0;
    qsizetype dataStart = 0;
    qsizetype dataEnd = 0;
};

std::optional<ObjectLocation> locate(int64_t num, const QByteArray& bytes,
                                     const PDFFileAttachmentEmbedder::XrefMap& map)
{
    const auto it = map.find(num);
    if (it == map.end() || it->second < 0 || it->second >= bytes.size())
        return std::nullopt;
    const qsizetype off = qsizetype(it->second);
    const auto firstEndobj = find(bytes, "endobj", off);
    if (!firstEndobj)
        return std::nullopt;

    ObjectLocation loc;
    loc.start = off + headerEnd(num, window(bytes, off, headerWindow));
    // An offset pointing into the previous object finds that one's
    // "endobj" before our header ends: no object, never a reversed range.
    if (*firstEndobj < loc.start)
        return std::nullopt;
    loc.end = *firstEndobj;

    const auto s = streamKeyword(bytes, loc.start, loc.end);
    if (!s)
        return loc;
    loc.isStream = true;
    loc.dictionaryEnd = *s;
    qsizetype start = *s + 6;
    if (start < bytes.size() && bytes[start] == '\r')
        ++start;
    if (start < bytes.size() && bytes[start] == '\n')
        ++start;
    loc.dataStart = start;

    const QByteArray dict = bytes.mid(loc.start, loc.dictionaryEnd - loc.start);
    const auto length = PDFFileAttachmentEmbedder::streamLength(dict, bytes, map);
    if (length && *length <= bytes.size() - start) {
        // Trust the length only when "endstream" follows it.
        qsizetype after = start + qsizetype(*length);
        qsizetype k = after;
        while (k < bytes.size() && isPdfWhitespace(bytes[k]))
            ++k;
        if (QByteArrayView(bytes).sliced(k).startsWith("endstream")) {
            if (const auto e = find(bytes, "endobj", k + 9)) {
                loc.dataEnd = after;
                loc.end = *e;
                return loc;
            }
        }
    }
    // Without a usable length the data ends at "endstream", inside the object.
    qsizetype end = loc.end;
    if (start > loc.end)
        start = loc.end;
    const qsizetype es = QByteArrayView(bytes).sliced(start, loc.end - start).indexOf("endstream");
    if (es >= 0) {
        end = start + es;
        if (end > start && bytes[end - 1] == '\n')
            --end;
        if (end > start && bytes[end - 1] == '\r')
            --end;
    }
    if (length && *length >= 0 && *length < end - start)
        end = start + qsizetype(*length);
    loc.dataStart = start;
    loc.dataEnd = end;
    return loc;
}

QByteArray trimmedBytes(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    while (from < to && isPdfWhitespace(bytes[from]))
        ++from;
    while (to > from && isPdfWhitespace(bytes[to - 1]))
        --to;
    return bytes.mid(from, to - from);
}

void walkPages(int64_t node, const QByteArray& bytes, const PDFFileAttachmentEmbedder::XrefMap& map,
               std::set<int64_t>& visited, int depth, std::vector<int64_t>& out)
{
    if (depth > pageTreeDepthLimit || !visited.insert(node).second)
        return;
    const auto body = PDFFileAttachmentEmbedder::objectDictionary(node, bytes, map);
    if (!body)
        return;
    if (firstMatch(QStringLiteral("/Type\\s*/Pages"), *body)) {
        const auto kids = PDFFileAttachmentEmbedder::kidNumbers(*body);
        if (!kids)
            return;
        for (const int64_t kid : *kids)
            walkPages(kid, bytes, map, visited, depth + 1, out);
    } else if (firstMatch(QStringLiteral("/Type\\s*/Page\\b"), *body)) {
        out.push_back(node);
    }
}

std::vector<int64_t> referenceNumbers(const QByteArray& text)
{
    std::vector<int64_t> out;
    for (const QString& g : PDFFileAttachmentEmbedder::captures(QStringLiteral("(\\d+)\\s+0\\s+R"), text)) {
        if (const auto n = parseInt(g.toLatin1()))
            out.push_back(*n);
    }
    return out;
}

} // namespace

std::optional<QByteArray> PDFFileAttachmentEmbedder::objectBody(int64_t num, const QByteArray& bytes,
                                                               const XrefMap& map)
{
    const auto loc = locate(num, bytes, map);
    if (!loc)
        return std::nullopt;
    return trimmedBytes(bytes, loc->start, loc->end);
}

std::optional<QByteArray> PDFFileAttachmentEmbedder::objectDictionary(int64_t num, const QByteArray& bytes,
                                                                     const XrefMap& map)
{
    const auto loc = locate(num, bytes, map);
    if (!loc)
        return std::nullopt;
    return trimmedBytes(bytes, loc->start, loc->isStream ? loc->dictionaryEnd : loc->end);
}

std::optional<QByteArray> PDFFileAttachmentEmbedder::streamData(int64_t num, const QByteArray& bytes,
                                                               const XrefMap& map)
{
    const auto loc = locate(num, bytes, map);
    if (!loc || !loc->isStream || loc->dataStart >= loc->dataEnd)
        return std::nullopt;
    const QByteArray data = bytes.mid(loc->dataStart, loc->dataEnd - loc->dataStart);
    const QByteArray dict = bytes.mid(loc->start, loc->dictionaryEnd - loc->start);

    // Only Flate is undone; data under any other filter, or Flate data that
    // does not decode, is no data at all rather than undecoded bytes.
    const auto filter = firstMatch(QStringLiteral("/Filter\\s*(\\[[^\\]]*\\]|/[^\\s/\\[\\]<>()]+)"), dict);
    if (!filter)
        return data;
    const QStringList names = filter->captured(1).split(u'/', Qt::SkipEmptyParts);
    QStringList filters;
    for (QString n : names) {
        n.remove(u'[').remove(u']');
        n = n.trimmed();
        if (!n.isEmpty())
            filters.append(n);
    }
    if (filters.isEmpty())
        return data;
    if (filters.size() != 1 || (filters[0] != u"FlateDecode" && filters[0] != u"Fl"))
        return std::nullopt;
    return inflate(data);
}

std::optional<int64_t> PDFFileAttachmentEmbedder::streamLength(const QByteArray& dictText, const QByteArray& bytes,
                                                              const XrefMap& map)
{
    if (const auto ref = refNumber(QStringLiteral("/Length"), dictText)) {
        // The referenced object is a plain number; reading it must not look
        // for a stream again.
        const auto it = map.find(*ref);
        if (it != map.end() && it->second >= 0 && it->second < bytes.size()) {
            if (const auto e = find(bytes, "endobj", qsizetype(it->second))) {
                const qsizetype start = qsizetype(it->second) + headerEnd(*ref, window(bytes, it->second, headerWindow));
                if (start <= *e)
                    if (const auto n = parseInt(trimmedBytes(bytes, start, *e)))
                        return *n;
            }
        }
        return std::nullopt;
    }
    return intValue(QStringLiteral("/Length"), dictText);
}

std::optional<QByteArray> PDFFileAttachmentEmbedder::inflate(const QByteArray& zlibData)
{
    if (zlibData.size() < 3)
        return std::nullopt;
    // The header's values and the trailing checksum are not tested.
    auto r = Deflate::inflateRaw(zlibData.mid(2), maximumStreamBytes);
    if (!r.ok() || r.value().isEmpty())
        return std::nullopt;
    return std::move(r).value();
}

std::vector<int64_t> PDFFileAttachmentEmbedder::pageObjectNumbers(int64_t node, const QByteArray& bytes,
                                                                  const XrefMap& map)
{
    std::vector<int64_t> out;
    std::set<int64_t> visited;
    walkPages(node, bytes, map, visited, 0, out);
    return out;
}

std::optional<std::vector<int64_t>> PDFFileAttachmentEmbedder::kidNumbers(const QByteArray& text)
{
    const auto m = firstMatch(QStringLiteral("/Kids\\s*\\["), text);
    if (!m)
        return std::nullopt;
    const qsizetype close = text.indexOf(']', m->capturedEnd(0));
    if (close < 0)
        return std::nullopt;
    return referenceNumbers(text.mid(m->capturedEnd(0), close - m->capturedEnd(0)));
}

std::vector<int64_t> PDFFileAttachmentEmbedder::annotNumbers(int64_t page, const QByteArray& bytes,
                                                             const XrefMap& map)
{
    const auto body = objectDictionary(page, bytes, map);
    if (!body)
        return {};
    if (const auto a = refNumber(QStringLiteral("/Annots"), *body)) {
        if (const auto array = objectBody(*a, bytes, map))
            return referenceNumbers(*array);
    }
    if (const auto range = annotsArrayRange(*body))
        return referenceNumbers(body->mid(range->first, range->second - range->first));
    return {};
}

std::optional<std::pair<qsizetype, qsizetype>> PDFFileAttachmentEmbedder::annotsArrayRange(const QByteArray& text)
{
    const auto m = firstMatch(QStringLiteral("/Annots\\s*\\["), text);
    if (!m)
        return std::nullopt;
    const qsizetype close = text.indexOf(']', m->capturedEnd(0));
    if (close < 0)
        return std::nullopt;
    return std::make_pair(m->capturedEnd(0), close);
}

} // namespace davu
