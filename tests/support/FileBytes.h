#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>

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

// `bytes` with blank lines after them (which readers pass over) up to the
// size of the file at `path`; as they are where they are not shorter.
inline QByteArray paddedToSizeOf(const QString& path, QByteArray bytes)
{
    const qint64 size = QFile(path).size();
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\n'));
    return bytes;
}

// The file at `path` written over in place to hold `bytes`, its times set
// back to what they were: as a program copying another file over it with
// the times kept leaves it.
inline bool putFileBytesKeepingTime(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    if (::stat(name.constData(), &before) != 0 || !putFileBytes(path, bytes))
        return false;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}

// The file at `path` with the offset its last "startxref" names moved
// `later` bytes on (back where negative); false where it names none or
// cannot be rewritten.
inline bool moveLastStartxref(const QString& path, qint64 later)
{
    QByteArray bytes = fileBytes(path);
    const qsizetype keyword = bytes.lastIndexOf("startxref");
    if (keyword < 0)
        return false;
    qsizetype first = keyword + 9;
    while (first < bytes.size() && !std::isdigit(static_cast<unsigned char>(bytes[first])))
        ++first;
    qsizetype end = first;
    while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end])))
        ++end;
    if (end == first)
        return false;
    const qint64 offset = bytes.mid(first, end - first).toLongLong() + later;
    return offset >= 0 && putFileBytes(path, bytes.replace(first, end - first, QByteArray::number(offset)));
}

} // namespace davu::test
