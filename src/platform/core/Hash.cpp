#include "Hash.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace davu {

QString Hash::sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString Hash::sha256HexOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sha256Hex(QFileInfo(path).fileName().toUtf8());

    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(fileChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), fileChunkSize);
        if (n < 0) // a key of half the bytes would never be found again
            return sha256Hex(QFileInfo(path).fileName().toUtf8());
        if (n == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace davu
