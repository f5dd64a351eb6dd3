#include "Hash.h"

#include <QFile>
#include <QFileInfo>

#include "HashStream.h"

namespace davu {

namespace {
// The key of a file whose bytes cannot be read: the digest of its name.
QString nameDigest(const QString& path)
{
    return Hash::sha256Hex(QFileInfo(path).fileName().toUtf8());
}
} // namespace

QString Hash::sha256Hex(const QByteArray& bytes)
{
    HashStream hash;
    hash.add(bytes);
    return hash.finishHex();
}

QString Hash::sha256HexOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nameDigest(path);

    HashStream hash;
    QByteArray chunk(fileChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), fileChunkSize);
        if (n < 0) // a key of half the bytes would never be found again
            return nameDigest(path);
        if (n == 0)
            break;
        hash.add(chunk.constData(), std::size_t(n));
    }
    return hash.finishHex();
}

} // namespace davu
