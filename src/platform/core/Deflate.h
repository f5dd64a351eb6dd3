#pragma once

#include "Result.h"

#include <QByteArray>

namespace davu {

enum class DeflateError {
    CorruptData,    // not valid deflate (or zlib) data
    TruncatedData,  // the data ends before the end of the compressed stream
    OutputTooLarge, // the output would pass the caller's cap
    Failed,         // the compressor could not run (out of memory)
};

// Deflate compression over zlib. "Raw" is RFC 1951 data with no header or
// checksum; callers that need the zlib wrapper add the header and Adler-32
// themselves or use inflateZlib to read one.
class Deflate {
public:
    // Output larger than this is refused unless the caller passes its own cap.
    static constexpr qsizetype defaultOutputCap = qsizetype(256) * 1024 * 1024;

    // level: 0 (store) to 9 (smallest); -1 is zlib's default.
    static Result<QByteArray, DeflateError> deflateRaw(const QByteArray& input, int level = -1);

    // Decodes raw deflate data up to the end of its stream (bytes after it are
    // ignored). Corrupt or truncated data, or output beyond outputCap bytes,
    // gives an error; memory grows with the output only up to the cap.
    static Result<QByteArray, DeflateError> inflateRaw(const QByteArray& input,
                                                       qsizetype outputCap = defaultOutputCap);
    // The same for zlib-format data: the two-byte header must be valid (no
    // preset dictionary); the Adler-32 trailer is not checked.
    static Result<QByteArray, DeflateError> inflateZlib(const QByteArray& input,
                                                        qsizetype outputCap = defaultOutputCap);

    // As much of damaged zlib-format data as zlib reads before its first
    // error (or the end of the input), at most outputCap bytes: the part
    // every reader of it reads alike. Empty without a valid header.
    static QByteArray inflateZlibUntilError(const QByteArray& input, qsizetype outputCap = defaultOutputCap);

    // As much of damaged zlib-format (or, without a valid header, raw)
    // data as can be read, as lenient readers take it: a distance reaching
    // before the start of the output reads zeros (a flipped bit in one
    // code otherwise stops zlib with every byte after it lost), and what
    // came out before an error or the end of the input is kept. At most
    // outputCap bytes.
    static QByteArray inflateDamaged(const QByteArray& input, qsizetype outputCap = defaultOutputCap);

    // The RFC 1950 checksum of bytes.
    static quint32 adler32(const QByteArray& bytes);
};

} // namespace davu
