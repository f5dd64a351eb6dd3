#pragma once

// Internal to src/platform/pdf: the bytes of a PDF file whose objects other
// than streams travel in object streams, indexed by a cross-reference stream
// (PDF 1.5), the compact form pdfTeX and qpdf write. It knows nothing of
// what the objects mean: they come in as PDF syntax.

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace davu {

// Objects go in one at a time and out as they come (those to be packed a
// few object streams' worth at a time), so only that much is held in
// memory. The object streams of such a batch are compressed side by side on
// the background pool and written in the order they were filled: the bytes
// are the same however many threads the pool has. Every call returns false
// once writing to `out` or compressing has failed; the file is then unusable.
class PdfObjectStreamWriter {
public:
    // Objects per object stream: large enough for Flate to find the repeats
    // between them, small enough that a reader reaching one object decodes
    // little else.
    static constexpr int objectsPerStream = 200;
    // Full object streams held back to be compressed together: enough to
    // keep several processors busy, little memory (16 streams of 200 objects).
    static constexpr int streamsPerBatch = 16;
    // The zlib level of everything this writer compresses. Objects' syntax
    // is repetitive: level 3 takes half the default's time for object
    // streams about a tenth larger, under 1 % of a whole file (as large as
    // qpdf's packing of the same objects).
    static constexpr int compressionLevel = 3;

    // Where the bytes go, in order; false when they could not be written.
    using Sink = std::function<bool(const char* data, qsizetype size)>;
    // Makes the bytes of a stream the writer makes itself (an object stream)
    // what the file stores: for a protected file, encrypted under the
    // stream's number. Without one they are stored as they are.
    using Seal = std::function<bool(int num, QByteArray& data)>;

    // `firstNewNumber` is the first object number the file does not use:
    // the object streams and the cross-reference stream are numbered from it.
    PdfObjectStreamWriter(Sink out, int firstNewNumber, Seal seal = {});
    ~PdfObjectStreamWriter();
    PdfObjectStreamWriter(const PdfObjectStreamWriter&) = delete;
    PdfObjectStreamWriter& operator=(const PdfObjectStreamWriter&) = delete;

    // The header, for a PDF `version` (15 for 1.5); at least 1.5 is written.
    bool begin(int version);
    // Which object streams a packed object shares. The page tree's nodes
    // and pages go into streams of their own: a reader finding its pages
    // then decodes those, not the whole file.
    enum class Group { other, pageTree };
    // An object of generation 0 other than a stream, as PDF syntax: it goes
    // into an object stream of its group.
    bool addPacked(int num, const QByteArray& value, Group group = Group::other)
    {
        return addPacked(num, value.constData(), value.size(), group);
    }
    // The same from `size` bytes at `value`, copied once into the stream.
    bool addPacked(int num, const char* value, qsizetype size, Group group = Group::other);
    // An object written as an object of its own: a stream (`value` is its
    // dictionary, whose /Length must fit `streamData`, copied as it is), or
    // one of another generation (`streamData` null).
    bool addObject(int num, int gen, const QByteArray& value, const QByteArray* streamData);
    // A free number, with the generation its next use would take.
    void addFree(int num, int gen);
    // `data` in the zlib form /FlateDecode reads, with the compressor the
    // object streams use.
    bool deflate(const QByteArray& data, QByteArray& out);
    // What is left packed, then the cross-reference stream with
    // `trailerEntries` (PDF syntax of /Root, /Info, /ID and any others, no
    // brackets) and the end of the file.
    bool finish(const QByteArray& trailerEntries);

    // One row of the cross-reference stream, as PDF numbers its types.
    struct Entry {
        enum Type : uint8_t { free = 0, direct = 1, packed = 2 };
        uint8_t type = free;
        int64_t field2 = 0; // a direct object's offset; a packed one's object stream
        int64_t field3 = 0; // a direct or free object's generation; a packed one's index
        bool operator==(const Entry&) const = default;
    };
    // The bytes a field of a cross-reference stream takes to hold every
    // number up to `largest`: at least one, at most eight. Every writer of
    // such a stream sizes its /W by it.
    static int fieldWidth(int64_t largest);
    // `rows` as a cross-reference stream's data before it is deflated: each
    // field in its width (a third field wider than its width as the widest
    // it holds), each row after a tag byte as the difference from the row
    // before it (PNG's Up predictor, /Predictor 12). Rows of neighbouring
    // numbers mostly differ in their last bytes, which then deflate well.
    static QByteArray packedRows(const std::vector<Entry>& rows, int offsetWidth, int thirdWidth);
    // Bytes written so far.
    int64_t position() const { return m_position; }
    // After finish: by object number, what the cross-reference stream says
    // (its /Size is their count).
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    struct Compressor;
    // The objects of one object stream being filled: their syntax one after
    // another, and where each starts.
    struct Filling {
        QByteArray body;
        std::vector<int> nums;
        std::vector<qsizetype> starts;
    };
    // A full object stream not written yet: its number, its dictionary
    // (without /Length) and its bytes, plain until compressed.
    struct Held {
        int num = 0;
        QByteArray dictionary;
        QByteArray data;
        bool compressed = false;
    };

    Entry& entry(int num);
    bool write(const char* data, qsizetype size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    bool writeStreamObject(int num, const QByteArray& dictionary, const QByteArray& data);
    bool closeStream(Filling& filling);
    bool writeHeld();

    Sink m_out;
    Seal m_seal;
    int m_firstNewNumber;
    int m_nextNumber;
    int64_t m_position = 0;
    bool m_failed = false;
    std::vector<Entry> m_entries;
    Filling m_other;    // Group::other
    Filling m_pageTree; // Group::pageTree
    std::vector<Held> m_held;
    std::unique_ptr<Compressor> m_compressor;                    // on the calling thread
    std::vector<std::unique_ptr<Compressor>> m_batchCompressors; // one per thread compressing held streams
};

} // namespace davu
