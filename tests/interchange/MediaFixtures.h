#pragma once
// Hand-laid PDF bytes, and files, for the media tests.

#include "platform/pdf/PdfDocument.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace davu::test {

// Appends parts and remembers where each object starts, for tables whose
// offsets must be right.
struct ByteLayout {
    QByteArray bytes = "%PDF-1.4\n";
    std::map<int, qsizetype> offsets;

    ByteLayout& object(int num, const QByteArray& body)
    {
        offsets[num] = bytes.size();
        bytes += QByteArray::number(num) + " 0 obj\n" + body + "\nendobj\n";
        return *this;
    }
    // A section listing the given objects (each its own subsection) and a
    // trailer; returns the section's offset.
    qsizetype section(const std::vector<int>& nums, const QByteArray& trailer)
    {
        const qsizetype at = bytes.size();
        bytes += "xref\n";
        for (int n : nums)
            bytes += QByteArray::number(n) + " 1\n" + QByteArray::number(offsets.at(n)).rightJustified(10, '0')
                + " 00000 n \n";
        bytes += "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(at) + "\n%%EOF\n";
        return at;
    }
};

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The names of a document's attached files, in their order.
inline QStringList embeddedFileNames(const QList<PdfNamedFile>& files)
{
    QStringList out;
    for (const PdfNamedFile& f : files)
        out.append(f.name);
    return out;
}

} // namespace davu::test
