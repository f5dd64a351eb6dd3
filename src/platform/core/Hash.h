#pragma once

#include <QByteArray>
#include <QString>

namespace davu {

// SHA-256 digests as 64 lower-case hexadecimal digits (HashStream takes
// bytes in pieces).
class Hash {
public:
    // Files are read in chunks of this size so memory stays at one chunk.
    static constexpr qint64 fileChunkSize = 524288;

    static QString sha256Hex(const QByteArray& bytes);

    // Digest of the file's bytes. A file that cannot be opened, or whose
    // reading fails part way, gives the digest of the UTF-8 bytes of its file
    // name (last path component), so a missing file still has a stable key.
    static QString sha256HexOfFile(const QString& path);
};

} // namespace davu
