/*
 * Builds a PDF from front to back through a sink that only takes bytes in order, so an object's
 * offset is simply how much has been written when it starts. Direct objects go out at once. Packed
 * ones gather in two groups, become object streams held in a batch, and are compressed in
 * parallel, then sealed and written in sequence. Each number's place is noted in one table, which
 * the end of the file carries as a cross-reference stream. Callers begin, add objects, then
 * finish; a failed write is remembered, and later writes fail too.
 */
#include "PdfObjectStreamWriter.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

#include "platform/core/Dispatch.h"

namespace davu {

// A zlib compressor used again for stream after stream: setting one up
// costs more than compressing an object stream's worth of objects. Reset
// between streams, it compresses each as a new one would.
struct PdfObjectStreamWriter::Compressor {
    // zlib's internal state points back to this struct, so it must keep its address; the owners
    // hold compressors by pointer, which lets their vector grow.
    z_stream zs{};
    bool ready = false;
    ~Compressor()
    {
        if (ready)
            deflateEnd(&zs);
    }
    // The zlib form /FlateDecode reads (header, deflate data, Adler-32).
    bool compress(const QByteArray& data, QByteArray& out)
    {
        // Half the int range leaves room for the bound, slightly larger than the input, to fit
        // zlib's 32-bit counts.
        if (data.size() > std::numeric_limits<int>::max() / 2)
            return false;
        if (!ready)
            ready = deflateInit(&zs, compressionLevel) == Z_OK;
        else if (deflateReset(&zs) != Z_OK)
            return false;
        if (!ready)
            return false;
        out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))));
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        zs.avail_in = uInt(data.size());
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        // The bound leaves room for all of it in one call.
        if (::deflate(&zs, Z_FINISH) != Z_STREAM_END)
            return false;
        out.resize(qsizetype(zs.total_out));
        return true;
    }
};

// Defined here because destroying the owned compressors needs their complete type.
PdfObjectStreamWriter::~PdfObjectStreamWriter() = default;

// Numbers below `firstNewNumber` are the caller's to add; those from it upward go to the object
// streams and the cross-reference stream. The minimum of 1 keeps slot 0 in the table.
PdfObjectStreamWriter::PdfObjectStreamWriter(Sink out, int firstNewNumber, Seal seal)
    : m_out(std::move(out)), m_seal(std::move(seal)), m_firstNewNumber(std::max(firstNewNumber, 1)),
      m_nextNumber(m_firstNewNumber), m_compressor(std::make_unique<Compressor>())
{
    m_entries.resize(size_t(m_firstNewNumber));
    m_entries[0].field3 = 65535; // the head of the free list
}

// Grows the table on demand, so a reference obtained earlier may dangle after another call.
PdfObjectStreamWriter::Entry& PdfObjectStreamWriter::entry(int num)
{
    if (size_t(num) >= m_entries.size())
        m_entries.resize(size_t(num) + 1);
    return m_entries[size_t(num)];
}

bool PdfObjectStreamWriter::write(const char* data, qsizetype size)
{
    // The assignment yields true, so its negation both records the failure and returns false.
    if (m_failed || !m_out(data, size))
        return !(m_failed = true);
    m_position += size;
    return true;
}

bool PdfObjectStreamWriter::begin(int version)
{
    // Object and cross-reference streams came with PDF 1.5, so a lower version is raised; 17 is
    // written as 1.7.
    version = std::max(version, 15);
    // The comment of bytes above 127 tells transfer programs the file is binary.
    return write("%PDF-" + QByteArray::number(version / 10) + '.' + QByteArray::number(version % 10)
                 + "\n%\xE2\xE3\xCF\xD3\n");
}

// Copies the value into its group; its table entry is set only when the stream closes, since
// stream number and index are not known before.
bool PdfObjectStreamWriter::addPacked(int num, const char* value, qsizetype size, Group group)
{
    if (m_failed || num <= 0 || num >= m_firstNewNumber || size < 0)
        return !(m_failed = true);
    Filling& filling = group == Group::pageTree ? m_pageTree : m_other;
    filling.nums.push_back(num);
    // Taken before the append, relative to the first object: after a 4-byte value and its newline,
    // the next starts at 5.
    filling.starts.push_back(filling.body.size());
    filling.body.append(value, size);
    filling.body.append('\n'); // keeps a number from running into the next object
    return filling.nums.size() < size_t(objectsPerStream) || closeStream(filling);
}

bool PdfObjectStreamWriter::addObject(int num, int gen, const QByteArray& value, const QByteArray* streamData)
{
    if (m_failed || num <= 0 || num >= m_firstNewNumber || gen < 0 || gen > 65535)
        return !(m_failed = true);
    // The position must be noted before the header is written, as the entry has to point at the
    // object's number.
    entry(num) = Entry{Entry::direct, m_position, gen};
    if (!write(QByteArray::number(num) + ' ' + QByteArray::number(gen) + " obj\n") || !write(value))
        return false;
    // For a stream, `value` must already carry the /Length of the data; nothing is added to it
    // here.
    if (!streamData)
        return write("\nendobj\n");
    return write("\nstream\n") && write(*streamData) && write("\nendstream\nendobj\n");
}

bool PdfObjectStreamWriter::deflate(const QByteArray& data, QByteArray& out)
{
    return m_compressor->compress(data, out);
}

// Numbers outside the caller's range are ignored rather than failing the write.
void PdfObjectStreamWriter::addFree(int num, int gen)
{
    if (num > 0 && num < m_firstNewNumber)
        entry(num) = Entry{Entry::free, 0, std::clamp(gen, 0, 65535)};
}

// `dictionary` arrives without its closing brackets, so that /Length can be taken from the final
// data, after compression and sealing.
bool PdfObjectStreamWriter::writeStreamObject(int num, const QByteArray& dictionary, const QByteArray& data)
{
    entry(num) = Entry{Entry::direct, m_position, 0};
    return write(QByteArray::number(num) + " 0 obj\n" + dictionary + "/Length " + QByteArray::number(data.size())
                 + ">>\nstream\n")
        && write(data) && write("\nendstream\nendobj\n");
}

bool PdfObjectStreamWriter::closeStream(Filling& filling)
{
    // An empty group makes no stream and uses up no number.
    if (m_failed || filling.nums.empty())
        return !m_failed;
    const int streamNumber = m_nextNumber++;
    const size_t count = filling.nums.size();
    QByteArray offsets;
    offsets.reserve(qsizetype(count) * 14);
    // The stream opens with number and offset pairs. Objects 3 and 7, the first 4 bytes long, give
    // "3 0 7 5 ", so /First is 8.
    for (size_t i = 0; i < count; ++i) {
        offsets += QByteArray::number(filling.nums[i]);
        offsets += ' ';
        offsets += QByteArray::number(filling.starts[i]);
        offsets += ' ';
        entry(filling.nums[i]) = Entry{Entry::packed, streamNumber, int64_t(i)};
    }
    Held held;
    held.num = streamNumber;
    held.dictionary = "<</Type/ObjStm/N " + QByteArray::number(qsizetype(count)) + "/First "
                      + QByteArray::number(offsets.size()) + "/Filter/FlateDecode";
    held.data.reserve(offsets.size() + filling.body.size());
    held.data.append(offsets).append(filling.body);
    filling.body.resize(0); // its room kept for the next stream
    filling.nums.clear();
    filling.starts.clear();
    m_held.push_back(std::move(held));
    return m_held.size() < size_t(streamsPerBatch) || writeHeld();
}

bool PdfObjectStreamWriter::writeHeld()
{
    if (m_failed || m_held.empty())
        return !m_failed;
    // As many compressors as threads can run them, each taking every
    // `lanes`-th stream. A stream is compressed from a reset compressor, as
    // a new one would: what comes out does not depend on which compressor
    // or thread did it.
    const size_t lanes = std::min(m_held.size(), size_t(std::max(1, Dispatch::backgroundPool().maxThreadCount())));
    while (m_batchCompressors.size() < lanes)
        m_batchCompressors.push_back(std::make_unique<Compressor>());
    std::atomic<bool> failed{false};
    // Lanes share no compressor or stream, only the atomic flag. With 3 lanes and 8 streams, lane
    // 1 takes streams 1, 4 and 7. The call must not return before every lane ends, as the batch is
    // swapped away next.
    Dispatch::concurrentFor(lanes, [this, lanes, &failed](size_t lane) {
        for (size_t i = lane; i < m_held.size() && !failed; i += lanes) {
            QByteArray compressed;
            if (!m_batchCompressors[lane]->compress(m_held[i].data, compressed)) {
                failed = true;
                return;
            }
            m_held[i].data.swap(compressed);
            m_held[i].compressed = true;
        }
    });
    std::vector<Held> held;
    held.swap(m_held);
    if (failed)
        return !(m_failed = true);
    // Back in one thread and in batch order, since the seal and the sink are the caller's and each
    // offset depends on what was written before. Sealing follows compression because encrypted
    // bytes hardly shrink.
    for (Held& h : held) {
        if (!h.compressed || (m_seal && !m_seal(h.num, h.data)) || !writeStreamObject(h.num, h.dictionary, h.data))
            return !(m_failed = true);
    }
    return true;
}

// One row per number, each field big-endian, each row led by the PNG "Up"
// filter byte with its bytes the difference to the row above: rows that
// differ little compress to almost nothing.
int PdfObjectStreamWriter::fieldWidth(int64_t largest)
{
    int bytes = 1;
    // For 300, one shift by 8 leaves 1 and a shift by 16 leaves 0, so 2 bytes; zero still takes 1.
    while (bytes < 8 && (largest >> (8 * bytes)) != 0)
        ++bytes;
    return bytes;
}

QByteArray PdfObjectStreamWriter::packedRows(const std::vector<Entry>& rows, int offsetWidth, int thirdWidth)
{
    const int columns = 1 + offsetWidth + thirdWidth;
    const int64_t widestThird = thirdWidth >= 8 ? INT64_MAX : (int64_t(1) << (8 * thirdWidth)) - 1;
    QByteArray packed;
    packed.reserve(qsizetype(rows.size()) * (columns + 1));
    std::vector<unsigned char> previous(size_t(columns), 0);
    std::vector<unsigned char> current(size_t(columns), 0);
    for (const Entry& e : rows) {
        const int64_t third = std::min(e.field3, widestThird);
        current[0] = e.type;
        for (int b = 0; b < offsetWidth; ++b)
            current[size_t(1 + b)] = (uint64_t(e.field2) >> (8 * (offsetWidth - 1 - b))) & 0xFF;
        for (int b = 0; b < thirdWidth; ++b)
            current[size_t(1 + offsetWidth + b)] = (uint64_t(third) >> (8 * (thirdWidth - 1 - b))) & 0xFF;
        packed.append(char(2));
        // Differences wrap modulo 256: offset 0x0110 below 0x00F0 gives the bytes 01 20. The first
        // row is taken against zeros.
        for (int c = 0; c < columns; ++c)
            packed.append(char((current[size_t(c)] - previous[size_t(c)]) & 0xFF));
        previous.swap(current);
    }
    return packed;
}

bool PdfObjectStreamWriter::finish(const QByteArray& trailerEntries)
{
    // Every object stream must be out before the table is built, as writing it sets its entry.
    if (!closeStream(m_pageTree) || !closeStream(m_other) || !writeHeld())
        return false;
    const int xrefNumber = m_nextNumber++;
    // Entered before the widths are measured, so that this stream's own offset, the largest in the
    // file, fits its field.
    entry(xrefNumber) = Entry{Entry::direct, m_position, 0};
    int64_t largest = 0;
    int64_t largestThird = 0;
    for (const Entry& e : m_entries) {
        largest = std::max(largest, e.field2);
        largestThird = std::max(largestThird, e.field3);
    }
    const int offsetWidth = fieldWidth(largest);
    const int thirdWidth = fieldWidth(largestThird);
    QByteArray compressed;
    if (!m_compressor->compress(packedRows(m_entries, offsetWidth, thirdWidth), compressed))
        return !(m_failed = true);
    // The cross-reference stream has the highest number, so the table's length is the /Size: 10
    // for one object stream and 11 for this give 12.
    const QByteArray size = QByteArray::number(qsizetype(m_entries.size()));
    const int64_t start = m_position;
    const QByteArray dictionary = "<</Type/XRef/Size " + size + "/Index[0 " + size + "]/W[1 "
        + QByteArray::number(offsetWidth) + ' ' + QByteArray::number(thirdWidth) + ']' + trailerEntries
        + "/Filter/FlateDecode/DecodeParms<</Columns " + QByteArray::number(1 + offsetWidth + thirdWidth)
        + "/Predictor 12>>";
    // Written without the seal, since a reader needs this table to find the encryption dictionary.
    return writeStreamObject(xrefNumber, dictionary, compressed)
        && write("startxref\n" + QByteArray::number(start) + "\n%%EOF\n");
}

} // namespace davu
