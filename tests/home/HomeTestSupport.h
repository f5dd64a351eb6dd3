#pragma once
// Small file trees for the library's tests.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>

namespace davu::test {

// Writes a file (creating its folder) with the given bytes; returns its path.
inline QString writeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    return path;
}

inline void setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace davu::test
