/*
 * Builds a ZIP archive in memory and saves it to disk. One pass over the entries fills two
 * buffers: local headers followed by their data in `archive`, and the matching directory records
 * in `central`. The directory is appended after the last entry, followed by the end record that
 * tells where it starts. Sizes are checked before they are narrowed to the format's fields, so a
 * value that does not fit ends in an error, not a truncated number.
 */
#include "pdfraw/MiniZip.h"

#include <QSaveFile>
#include <array>

namespace davu {

namespace {

// Each slot holds the result of pushing one byte value through eight shifts of the reflected
// CRC-32 polynomial, so crc32() needs one lookup per byte instead of eight steps.
const std::array<uint32_t, 256>& crcTable()
{
    // Function-local static: built once, thread-safe, read-only afterwards.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

constexpr uint16_t kVersion = 20;
constexpr uint16_t kUtf8Flag = 0x0800;
// A DOS date packs (year - 1980) << 9 | month << 5 | day, so 33 = 1 << 5 | 1 is 1 January 1980.
// With the time fixed at 0 as well, equal entries give equal archive bytes.
constexpr uint16_t kDosDate1980 = 33;

} // namespace

// The register starts with all bits set and is inverted at the end, as ZIP's CRC requires; empty
// data therefore gives 0.
uint32_t crc32(const QByteArray& data)
{
    const auto& table = crcTable();
    uint32_t reg = 0xFFFFFFFFu;
    // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended.
    for (char c : data)
        reg = table[(reg ^ static_cast<unsigned char>(c)) & 0xFF] ^ (reg >> 8);
    return reg ^ 0xFFFFFFFFu;
}

void appendUInt16LE(uint32_t value, QByteArray& out)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// The low half goes first: 0x04034B50 becomes 50 4B 03 04, the "PK" signature of a local header.
void appendUInt32LE(uint32_t value, QByteArray& out)
{
    appendUInt16LE(value & 0xFFFF, out);
    appendUInt16LE(value >> 16, out);
}

Result<QByteArray, QString> MiniZip::archive(const std::vector<Entry>& entries)
{
    using R = Result<QByteArray, QString>;
    constexpr qint64 kMax32 = 0xFFFFFFFFll;
    if (entries.size() > 0xFFFF)
        return R::failure(QStringLiteral("too many entries for a ZIP archive without ZIP64"));
    QByteArray archive;
    QByteArray central;
    for (const Entry& entry : entries) {
        const QByteArray name = entry.path.toUtf8();
        if (name.size() > 0xFFFF)
            return R::failure(QStringLiteral("entry name too long for a ZIP archive"));
        // `archive.size()` is where this entry's header will start, so it must fit 32 bits just
        // like the data size.
        if (entry.data.size() > kMax32 || archive.size() > kMax32)
            return R::failure(QStringLiteral("entry too large for a ZIP archive without ZIP64"));
        const uint32_t crc = crc32(entry.data);
        const auto size = uint32_t(entry.data.size());
        const auto localOffset = uint32_t(archive.size());

        appendUInt32LE(0x04034B50, archive);
        appendUInt16LE(kVersion, archive);
        appendUInt16LE(kUtf8Flag, archive);
        appendUInt16LE(0, archive); // stored
        appendUInt16LE(0, archive); // time
        appendUInt16LE(kDosDate1980, archive);
        appendUInt32LE(crc, archive);
        // Compressed and uncompressed size are the same number because the data is stored as it
        // is.
        appendUInt32LE(size, archive);
        appendUInt32LE(size, archive);
        appendUInt16LE(uint32_t(name.size()), archive);
        appendUInt16LE(0, archive);
        archive.append(name);
        archive.append(entry.data);

        // The directory record repeats the local header's values and adds the offset of that
        // header, by which a reader finds the entry.
        appendUInt32LE(0x02014B50, central);
        appendUInt16LE(kVersion, central);
        appendUInt16LE(kVersion, central);
        appendUInt16LE(kUtf8Flag, central);
        appendUInt16LE(0, central);
        appendUInt16LE(0, central);
        appendUInt16LE(kDosDate1980, central);
        appendUInt32LE(crc, central);
        appendUInt32LE(size, central);
        appendUInt32LE(size, central);
        appendUInt16LE(uint32_t(name.size()), central);
        appendUInt16LE(0, central); // extra
        appendUInt16LE(0, central); // comment
        appendUInt16LE(0, central); // disk
        appendUInt16LE(0, central); // internal attributes
        appendUInt32LE(0, central); // external attributes
        appendUInt32LE(localOffset, central);
        central.append(name);
    }
    // The entry loop checks sizes only before appending, so the last entry can still push the
    // total past the limit; this check covers the two casts below.
    if (archive.size() > kMax32 || central.size() > kMax32 || archive.size() + central.size() > kMax32)
        return R::failure(QStringLiteral("archive too large for ZIP without ZIP64"));
    const auto centralOffset = uint32_t(archive.size());
    const auto centralSize = uint32_t(central.size());
    archive.append(central);
    appendUInt32LE(0x06054B50, archive);
    appendUInt16LE(0, archive);
    appendUInt16LE(0, archive);
    // The count appears twice: entries on this disk and entries in total, equal in a single-part
    // archive.
    appendUInt16LE(uint32_t(entries.size()), archive);
    appendUInt16LE(uint32_t(entries.size()), archive);
    appendUInt32LE(centralSize, archive);
    appendUInt32LE(centralOffset, archive);
    appendUInt16LE(0, archive);
    return archive;
}

Status<QString> MiniZip::write(const std::vector<Entry>& entries, const QString& destination)
{
    auto bytes = archive(entries);
    if (!bytes.ok())
        return Status<QString>::failure(bytes.error());
    // A return before commit() destroys the QSaveFile, which discards its temporary file and
    // leaves an existing destination as it was.
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly))
        return Status<QString>::failure(file.errorString());
    if (file.write(bytes.value()) != bytes.value().size())
        return Status<QString>::failure(file.errorString());
    if (!file.commit())
        return Status<QString>::failure(file.errorString());
    return {};
}

} // namespace davu
