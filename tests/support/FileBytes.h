#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace davu::test {

// What the file at `path` holds; empty when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file at `path` made (or emptied) to hold `bytes`.
inline bool putFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace davu::test
