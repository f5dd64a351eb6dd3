/*
 * Corrects the ascent and descent stored inside embedded TrueType programs. The walk goes from
 * pages to fonts to descriptors; for each descriptor the program it names is fetched, a corrected
 * copy is made at byte level, and that copy goes into the writer's update under the old object
 * number. One set of object numbers lasts for the whole walk, so a program that several fonts
 * share is handled once. A font that cannot be read or already agrees is passed over without an
 * error.
 */
#include "pdfraw/EmbeddedFontMetrics.h"

#include "pdfraw/PageFonts.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace davu {

namespace {

struct Table {
    qsizetype entry = 0; // where its record in the table directory starts
    qsizetype offset = 0;
    qsizetype length = 0;
};

// Directory records are 16 bytes each after a 12-byte header, so the third (i = 2) starts at 12 +
// 32 = 44. A directory cut short before the tag turns up gives none, and so does a table that runs
// past the end of the font; callers therefore need to check only the table's length before reading
// inside it.
std::optional<Table> findTable(const QByteArray& font, const char* tag)
{
    if (font.size() < 12)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(font.constData());
    const int count = qFromBigEndian<quint16>(bytes + 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 12 + qsizetype(i) * 16;
        if (entry + 16 > font.size())
            return std::nullopt;
        if (std::memcmp(bytes + entry, tag, 4) != 0)
            continue;
        const Table table{entry, qsizetype(qFromBigEndian<quint32>(bytes + entry + 8)),
                          qsizetype(qFromBigEndian<quint32>(bytes + entry + 12))};
        if (table.offset < 0 || table.length < 0 || table.offset + table.length > font.size())
            return std::nullopt;
        return table;
    }
    return std::nullopt;
}

// The sum of the big-endian 32-bit words of bytes [from, from + length),
// the last word padded with zeros.
quint32 checksum(const QByteArray& font, qsizetype from, qsizetype length)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < length; i += 4) {
        quint32 word = 0;
        // The bytes 01 02 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304; a larger sum wraps
        // modulo 2^32.
        for (qsizetype k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < length ? quint8(font[from + i + k]) : 0u);
        sum += word;
    }
    return sum;
}

// Clamps instead of wrapping: 40000 is stored as 32767, not as a negative number. The caller makes
// sure that two bytes exist at `at`.
void putInt16(QByteArray& font, qsizetype at, int value)
{
    qToBigEndian<qint16>(qint16(std::clamp(value, -32768, 32767)), reinterpret_cast<uchar*>(font.data()) + at);
}

void mendDescriptor(const PDFRawFile& file, PDFIncrementalWriter& writer, const PDFRawObject& descriptor,
                    std::set<int64_t>& done)
{
    const PDFRawObject* program = descriptor.get("FontFile2");
    const auto ascent = descriptor.get("Ascent") ? descriptor.get("Ascent")->numberValue() : std::nullopt;
    const auto descent = descriptor.get("Descent") ? descriptor.get("Descent")->numberValue() : std::nullopt;
    if (!program || !program->isReference() || !ascent || !descent)
        return;
    const int64_t objNum = program->reference().objNum;
    // Claimed before the program is read, so the first usable descriptor decides, and a program
    // that fails or needs no change is not tried again.
    if (!done.insert(objNum).second)
        return;
    auto stream = file.object(objNum);
    if (!stream.ok() || !stream.value() || !stream.value()->isStream())
        return;
    const std::optional<QByteArray> data = plainStreamData(*stream.value());
    if (!data)
        return;
    const std::optional<QByteArray> mended = withTrueTypeVerticalMetrics(*data, *ascent, *descent);
    if (!mended)
        return;
    PDFRawDictionary dict = stream.value()->dictionary();
    // These entries describe the old encoded bytes, which are replaced by a fresh Flate encoding.
    // Length1 is the size of the program before compression.
    dict.erase("Filter");
    dict.erase("DecodeParms");
    dict.erase("Length");
    dict.insert_or_assign("Length1", PDFRawObject::makeInteger(mended->size()));
    writer.replaceObject(PDFIncrementalWriter::flateStream(*mended, std::move(dict)), objNum);
}

} // namespace

std::optional<QByteArray> withTrueTypeVerticalMetrics(const QByteArray& font, double ascent, double descent)
{
    const std::optional<Table> head = findTable(font, "head");
    const std::optional<Table> hhea = findTable(font, "hhea");
    // The minimum lengths cover every fixed offset used below, for reading and for writing.
    if (!head || !hhea || head->length < 54 || hhea->length < 36 || !std::isfinite(ascent) || !std::isfinite(descent))
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(font.constData());
    const int unitsPerEm = qFromBigEndian<quint16>(bytes + head->offset + 18);
    if (unitsPerEm < 16)
        return std::nullopt;
    const int oldAscender = qFromBigEndian<qint16>(bytes + hhea->offset + 4);
    const int oldDescender = qFromBigEndian<qint16>(bytes + hhea->offset + 6);
    const int oldLineGap = qFromBigEndian<qint16>(bytes + hhea->offset + 8);
    // With 2048 units per em, an ascent of 905 becomes 905 * 2048 / 1000 = 1853. If the font said
    // 905, a line gap of 33 is scaled below to 33 * 1853 / 905 = 68.
    const int ascender = int(std::lround(ascent * unitsPerEm / 1000));
    const int descender = int(std::lround(descent * unitsPerEm / 1000));
    // One unit of difference may be mere rounding and is not worth a rewrite.
    if (std::abs(ascender - oldAscender) <= 1 && std::abs(descender - oldDescender) <= 1)
        return std::nullopt;
    QByteArray out = font;
    putInt16(out, hhea->offset + 4, ascender);
    putInt16(out, hhea->offset + 6, descender);
    // The line gap was copied on the same wrong scale as the ascender.
    if (oldAscender > 0)
        putInt16(out, hhea->offset + 8, int(std::lround(double(oldLineGap) * ascender / oldAscender)));
    auto* record = reinterpret_cast<uchar*>(out.data());
    // The order matters: hhea's checksum covers the metrics just written, and the whole-font sum
    // below covers this directory record.
    qToBigEndian<quint32>(checksum(out, hhea->offset, hhea->length), record + hhea->entry + 4);
    // The whole font sums to a fixed value through head's adjustment.
    qToBigEndian<quint32>(0, record + head->offset + 8);
    qToBigEndian<quint32>(0xB1B0AFBAu - checksum(out, 0, out.size()), record + head->offset + 8);
    return out;
}

void mendEmbeddedFontMetrics(const PDFRawFile& file, PDFIncrementalWriter& writer)
{
    std::set<int64_t> done;
    for (const PDFRawFile::Page& page : file.pages()) {
        for (const PageFont& pageFont : pageFonts(file, page.dict)) {
            std::optional<PDFRawObject> descendantsHolder, cidHolder, descriptorHolder;
            const PDFRawObject* font = &pageFont.dictionary;
            // A composite font keeps its descriptor with its one descendant.
            if (const PDFRawObject* descendants = resolvedValue(file, font->get("DescendantFonts"), descendantsHolder);
                descendants && descendants->isArray() && !descendants->array().empty())
                font = resolvedValue(file, &descendants->array().front(), cidHolder);
            if (!font || !font->isDictionary())
                continue;
            const PDFRawObject* descriptor = resolvedValue(file, font->get("FontDescriptor"), descriptorHolder);
            if (descriptor && descriptor->isDictionary())
                mendDescriptor(file, writer, *descriptor, done);
        }
    }
}

} // namespace davu
