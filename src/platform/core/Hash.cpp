#include "Hash.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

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
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString Hash::sha256HexOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nameDigest(path);

    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(fileChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), fileChunkSize);
        if (n < 0) // a key of half the bytes would never be found again
            return nameDigest(path);
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace davu
