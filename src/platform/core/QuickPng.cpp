#include "QuickPng.h"

#include <QImage>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace davu {
namespace {

// Rows converted to straight RGBA at a time: Qt's own conversion (the one
// its writer uses), without a copy of the whole picture.
constexpr int kStripRows = 32;

constexpr unsigned char kFilterUp = 2;

// The length, type, data and checksum of a chunk at `at`, whose data is
// in place already.
void closeChunk(unsigned char* at, const char type[4], quint32 length)
{
    qToBigEndian(length, at);
    std::memcpy(at + 4, type, 4);
    qToBigEndian(quint32(crc32(0, at + 4, uInt(length) + 4)), at + 8 + length);
}

constexpr size_t kSignature = 8, kChunkAround = 12, kHeader = 13;

} // namespace

QByteArray QuickPng::encode(const QImage& image)
{
    if (image.isNull())
        return {};
    const int width = image.width(), height = image.height();
    const size_t rowBytes = size_t(width) * 4;

    z_stream z{};
    // Runs only: as quick as zlib's quickest level, and on these rows of
    // repeats, smaller.
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return {};
    // Written in place: the signature, the header chunk, then the data
    // chunk's data straight from zlib, and the end chunk.
    const size_t dataAt = kSignature + kChunkAround + kHeader + 8;
    const size_t bound = deflateBound(&z, uLong((rowBytes + 1) * size_t(height)));
    QByteArray out(qsizetype(dataAt + bound + 4 + kChunkAround), Qt::Uninitialized);
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    z.next_out = bytes + dataAt;
    z.avail_out = uInt(bound);

    std::vector<unsigned char> previous(rowBytes, 0), filtered(rowBytes + 1);
    bool failed = false;
    for (int top = 0; top < height && !failed; top += kStripRows) {
        const int rows = std::min(kStripRows, height - top);
        const QImage strip =
            QImage(image.constScanLine(top), width, rows, image.bytesPerLine(), image.format())
                .convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < rows && !failed; ++y) {
            const unsigned char* row = strip.constScanLine(y);
            // Up: a drawing's rows mostly repeat the one above (empty
            // margins, flat fills), which leaves runs of zeros.
            filtered[0] = kFilterUp;
            for (size_t i = 0; i < rowBytes; ++i)
                filtered[i + 1] = static_cast<unsigned char>(row[i] - previous[i]);
            std::memcpy(previous.data(), row, rowBytes);
            z.next_in = filtered.data();
            z.avail_in = uInt(filtered.size());
            failed = deflate(&z, Z_NO_FLUSH) != Z_OK || z.avail_in != 0;
        }
    }
    failed = failed || deflate(&z, Z_FINISH) != Z_STREAM_END;
    const quint32 dataLength = quint32(z.total_out);
    deflateEnd(&z);
    if (failed)
        return {};

    std::memcpy(bytes, "\x89PNG\r\n\x1a\n", kSignature);
    unsigned char* header = bytes + kSignature + 8;
    qToBigEndian(quint32(width), header);
    qToBigEndian(quint32(height), header + 4);
    header[8] = 8;  // bits per sample
    header[9] = 6;  // RGBA
    header[10] = 0; // deflate
    header[11] = 0; // filtered row by row
    header[12] = 0; // not interlaced
    closeChunk(bytes + kSignature, "IHDR", kHeader);
    closeChunk(bytes + dataAt - 8, "IDAT", dataLength);
    closeChunk(bytes + dataAt + dataLength + 4, "IEND", 0);
    out.truncate(qsizetype(dataAt + dataLength + 4 + kChunkAround));
    return out;
}

} // namespace davu
