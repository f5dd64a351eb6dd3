#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace davu {

// A complete zlib stream (header 78 9C, raw deflate, big-endian Adler-32) of
// the input; none when the encoder fails.
std::optional<QByteArray> zlibCompress(const QByteArray& data);

// The Adler-32 checksum of RFC 1950.
uint32_t adler32(const QByteArray& data);

} // namespace davu
