/*
 * Wraps raw deflate output in a zlib header and a checksum taken over the uncompressed input.
 */
#include "pdfraw/FlateEncoder.h"

#include "platform/core/Deflate.h"

namespace davu {

// The single byte 0x61 gives a = b = 98, so 0x00620062; no bytes at all give 1.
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
    // Empty input is answered here, so an empty result from the encoder can count as failure
    // below.
    if (data.isEmpty())
        return QByteArray("\x78\x9C\x03\x00\x00\x00\x00\x01", 8);
    auto deflated = Deflate::deflateRaw(data);
    if (!deflated.ok() || deflated.value().isEmpty())
        return std::nullopt;
    const QByteArray& raw = deflated.value();
    QByteArray out;
    out.reserve(raw.size() + 6);
    out.append(char(0x78));
    out.append(char(0x9C));
    out.append(raw);
    const uint32_t sum = adler32(data);
    out.append(char(sum >> 24));
    out.append(char(sum >> 16));
    out.append(char(sum >> 8));
    out.append(char(sum));
    return out;
}

} // namespace davu
