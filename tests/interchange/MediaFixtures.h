#pragma once
// Hand-laid PDF bytes, and files, for the media tests.

#include "platform/pdf/PdfDocument.h"
#include "support/FileBytes.h"

#include <QDataStream>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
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

// A tenth of a second of a 440 Hz tone as 16-bit mono WAV.
inline QByteArray toneWav()
{
    QByteArray samples;
    QDataStream s(&samples, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < 2205; ++i)
        s << qint16(8000 * std::sin(2 * M_PI * 440 * i / 22050.0));
    QByteArray wav;
    QDataStream w(&wav, QIODevice::WriteOnly);
    w.setByteOrder(QDataStream::LittleEndian);
    w.writeRawData("RIFF", 4);
    w << quint32(36 + samples.size());
    w.writeRawData("WAVEfmt ", 8);
    w << quint32(16) << quint16(1) << quint16(1) << quint32(22050) << quint32(44100) << quint16(2) << quint16(16);
    w.writeRawData("data", 4);
    w << quint32(samples.size());
    w.writeRawData(samples.constData(), int(samples.size()));
    return wav;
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
