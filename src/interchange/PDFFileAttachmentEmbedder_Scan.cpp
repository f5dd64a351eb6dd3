// Finding the trailer and the cross-reference entries.
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/RawTextScan.h"

#include <limits>
#include <set>

namespace davu {

using namespace rawtext;

namespace {

// Locates the newest trailer of a PDF held in memory and folds its chain of cross-reference tables
// into one map from object number to byte offset. readTrailer comes first: the start offset it
// returns is where collectXref begins its own walk. From there each section is parsed and its
// /Prev leads to the next older one, until the chain ends or a section cannot be read. Only tables
// that begin with the word xref are understood. Both walks remember the offsets they have visited,
// so a /Prev chain that loops still ends.
constexpr qsizetype sectionWindow = 4'000'000;
constexpr qsizetype startxrefWindow = 40;

// The copy is shorter than length near the end of the file. The offset must not be negative, which
// the callers check first.
QByteArray window(const QByteArray& bytes, int64_t offset, qsizetype length)
{
    return bytes.mid(qsizetype(offset), length);
}

} // namespace

std::optional<PDFFileAttachmentEmbedder::Trailer> PDFFileAttachmentEmbedder::readTrailer(const QByteArray& bytes)
{
    const auto sx = findLast(bytes, "startxref");
    if (!sx)
        return std::nullopt;
    // The 9 skips the word startxref itself, so the digits found belong to the offset after it.
    const auto digits = firstMatch(QStringLiteral("\\d+"), window(bytes, *sx + 9, startxrefWindow));
    if (!digits)
        return std::nullopt;
    const auto start = parseInt(digits->captured(0).toLatin1());
    if (!start)
        return std::nullopt;

    // The dictionary text is the newest one, while /Root and /Size may each come from an older
    // trailer when the newer ones lack them.
    std::optional<QByteArray> first;
    std::optional<int64_t> root, size;
    std::set<int64_t> visited;
    int64_t offset = *start;
    while (offset >= 0 && offset < bytes.size() && visited.insert(offset).second) {
        const QByteArray text = window(bytes, offset, sectionWindow);
        const qsizetype t = text.indexOf("trailer");
        // A failed search passes -1 down to close, so one test below covers all three.
        const qsizetype open = t < 0 ? -1 : text.indexOf("<<", t);
        const qsizetype close = open < 0 ? -1 : text.indexOf(">>", open);
        if (close < 0)
            break;
        const QByteArray dictionary = text.mid(open, close + 2 - open);
        if (!first)
            first = dictionary;
        if (!root)
            root = refNumber(QStringLiteral("/Root"), dictionary);
        if (!size)
            size = intValue(QStringLiteral("/Size"), dictionary);
        // The returned offset is the newest section's, not that of the trailer which completed the
        // search. Otherwise collectXref would miss the later updates.
        if (root && size)
            return Trailer{*first, *size, *root, *start};
        const auto prev = intValue(QStringLiteral("/Prev"), dictionary);
        if (!prev)
            break;
        offset = *prev;
    }
    return std::nullopt;
}

// Reads one table, where a header "5 2" gives the next two lines the numbers 5 and 6. A free entry
// is kept without an offset, and a table with no usable entry counts as unreadable.
std::optional<PDFFileAttachmentEmbedder::XrefSection> PDFFileAttachmentEmbedder::parseXrefSection(
    const QByteArray& bytes, int64_t offset)
{
    if (offset < 0 || offset >= bytes.size())
        return std::nullopt;
    const QByteArray text = window(bytes, offset, sectionWindow);
    if (!text.startsWith("xref"))
        return std::nullopt;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2)
        return std::nullopt;

    XrefSection map;
    qsizetype i = 1;
    while (i < lines.size()) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) {
            ++i;
            continue;
        }
        if (line.startsWith("trailer"))
            break;
        const QList<QByteArray> parts = line.split(' ');
        QList<QByteArray> pieces;
        for (const QByteArray& p : parts)
            if (!p.isEmpty())
                pieces.append(p);
        // Only a header has exactly two parts, as an entry has three. Other lines are passed over
        // until a header turns up.
        const auto start = pieces.size() == 2 ? parseInt(pieces[0]) : std::nullopt;
        const auto count = pieces.size() == 2 ? parseInt(pieces[1]) : std::nullopt;
        if (!start || !count) {
            ++i;
            continue;
        }
        ++i;
        // A negative count reads as an empty subsection.
        for (int64_t k = 0; k < *count && i < lines.size(); ++k, ++i) {
            QList<QByteArray> entry;
            for (const QByteArray& p : lines[i].trimmed().split(' '))
                if (!p.isEmpty())
                    entry.append(p);
            // Skipping a bad entry still advances both k and i, so the entries after it keep their
            // right numbers. The second test keeps start + k from overflowing.
            if (entry.size() < 3 || *start > std::numeric_limits<int64_t>::max() - k)
                continue;
            const auto value = parseInt(entry[0]);
            if (!value)
                continue;
            if (entry[2] == "n")
                map[*start + k] = *value;
            else if (entry[2] == "f")
                map[*start + k] = std::nullopt;
        }
        if (i < lines.size() && lines[i].trimmed().startsWith("trailer"))
            break;
    }
    if (map.empty())
        return std::nullopt;
    return map;
}

// Joins a section's entries with the offset of the next older section. Without a /Prev the second
// part is empty, which ends the walk in collectXref.
std::optional<std::pair<PDFFileAttachmentEmbedder::XrefSection, std::optional<int64_t>>>
PDFFileAttachmentEmbedder::readXrefSection(const QByteArray& bytes, int64_t offset)
{
    auto map = parseXrefSection(bytes, offset);
    if (!map)
        return std::nullopt;
    const QByteArray text = window(bytes, offset, sectionWindow);
    std::optional<int64_t> prev;
    const qsizetype t = text.indexOf("trailer");
    const qsizetype close = t < 0 ? -1 : text.indexOf(">>", t);
    if (close >= 0)
        prev = intValue(QStringLiteral("/Prev"), text.mid(t + 7, close + 2 - (t + 7)));
    return std::make_pair(std::move(*map), prev);
}

PDFFileAttachmentEmbedder::XrefMap PDFFileAttachmentEmbedder::collectXref(const QByteArray& bytes,
                                                                          int64_t startOffset)
{
    // Newest section first: the first word on a number wins, and a free
    // entry hides what older sections say about it.
    XrefSection merged;
    std::set<int64_t> visited;
    std::optional<int64_t> offset = startOffset;
    while (offset && visited.insert(*offset).second) {
        auto section = readXrefSection(bytes, *offset);
        if (!section)
            break;
        for (const auto& [num, off] : section->first)
            merged.emplace(num, off);
        offset = section->second;
    }
    // Free entries can go only now. If the newest section frees object 7 and an older one puts it
    // at 1200, the empty entry had to stay in merged to keep 1200 out.
    XrefMap result;
    for (const auto& [num, off] : merged)
        if (off)
            result.emplace(num, *off);
    return result;
}

} // namespace davu
