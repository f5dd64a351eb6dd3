#pragma once
// A large PDF made at test time, and what the process has read, for tests of
// how much of a file opening it costs.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace davu::test {

// Bytes this process has read through read(2) and its kin so far.
inline qint64 bytesReadByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// A two-page PDF holding a stream of `filler` bytes that no page draws (a
// hole in the file, so it costs no disk), with the classic cross-reference
// table at the very end, where readers look first.
inline bool writeLargePdf(const QString& path, qint64 filler)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QList<qint64> offsets;
    auto object = [&](const QByteArray& body) {
        offsets << file.pos();
        file.write(QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n");
    };
    file.write("%PDF-1.4\n");
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 7 0 R >> >> >>");
    const QByteArray text = "BT /F1 48 Tf 72 600 Td (Page one) Tj ET";
    object("<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
           "/Resources << /Font << /F1 7 0 R >> >> >>");
    offsets << file.pos();
    file.write("6 0 obj\n<< /Length " + QByteArray::number(filler) + " >>\nstream\n");
    if (!file.resize(file.pos() + filler) || !file.seek(file.size()))
        return false;
    file.write("\nendstream\nendobj\n");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const qint64 xref = file.pos();
    QByteArray table = "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : offsets)
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file.write(table + "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
               + QByteArray::number(xref) + "\n%%EOF\n");
    return file.error() == QFileDevice::NoError;
}

} // namespace davu::test
