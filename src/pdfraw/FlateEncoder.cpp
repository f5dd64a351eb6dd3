#include "pdfraw/FlateEncoder.h"

#include <zlib.h>

namespace davu {

uint32_t adler32(const QByteArray& data)
{
    uint32_t a = 1;
    uint32_t b = 0;
    for (char c : data) {
        a = (a + static_cast<unsigned char>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return b * 65536 + a;
}

std::optional<QByteArray> zlibCompress(const QByteArray& data)
{
    if (data.isEmpty())
        return QByteArray("\x78\x9C\x03\x00\x00\x00\x00\x01", 8);
    const qsizetype n = data.size();
    const qsizetype capacity = n + n / 2 + 256;
    QByteArray out(2 + capacity + 4, Qt::Uninitialized);
    out[0] = char(0x78);
    out[1] = char(0x9C);

    // One call over the whole input into a buffer larger than deflate's worst
    // case; negative window bits give raw deflate without zlib's own framing.
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(n);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + 2);
    zs.avail_out = uInt(capacity);
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype written = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END || written == 0)
        return std::nullopt;

    const uint32_t sum = adler32(data);
    char* tail = out.data() + 2 + written;
    tail[0] = char(sum >> 24);
    tail[1] = char(sum >> 16);
    tail[2] = char(sum >> 8);
    tail[3] = char(sum);
    out.truncate(2 + written + 4);
    return out;
}

} // namespace davu
