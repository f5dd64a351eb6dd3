/*
 * Checks ZIP archives built from named entries, byte by byte and then through Python's zipfile
 * module. Expected offsets come from the fixed sizes of the ZIP records plus the lengths of names
 * and data, so an extra field or compressed data would break them. The same entries go through
 * archive and write, to show that memory and disk get the same bytes.
 */
#include "pdfraw/MiniZip.h"
#include "support/ExternalTools.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace davu;

namespace {

uint32_t u32(const QByteArray& b, qsizetype at)
{
    // Going through uint8_t stops a signed char such as 0xC2 from widening to a negative number.
    // Bytes C2 41 24 35 give 0x352441C2. Four bytes must be left from the given position.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
        | uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t u16(const QByteArray& b, qsizetype at)
{
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

} // namespace

TEST(MiniZip, EmptyArchiveIsTheEndRecord)
{
    const QByteArray zip = MiniZip::archive({}).value();
    EXPECT_EQ(zip, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
}

TEST(MiniZip, OneEntryLayout)
{
    const QByteArray zip = MiniZip::archive({{QStringLiteral("a.txt"), "abc"}}).value();
    // Local header, name and data take 30 + 5 + 3 = 38 bytes, the central record 46 + 5 = 51 and
    // the end record 22. The check is fatal because the reads below rely on this size.
    ASSERT_EQ(zip.size(), 111);
    const uint32_t crc = 0x352441C2; // CRC-32 of "abc"
    EXPECT_EQ(crc32("abc"), crc);
    EXPECT_EQ(crc32(QByteArray()), 0u);
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);

    // Local header.
    EXPECT_EQ(zip.left(4), QByteArray("PK\x03\x04"));
    EXPECT_EQ(u16(zip, 4), 20);
    // Bit 11 marks the name as UTF-8, and is set even for an ASCII name.
    EXPECT_EQ(u16(zip, 6), 0x0800);
    EXPECT_EQ(u16(zip, 8), 0);
    EXPECT_EQ(u16(zip, 10), 0);
    // A fixed DOS date: 1 << 5 | 1 is 1 January 1980.
    EXPECT_EQ(u16(zip, 12), 33);
    EXPECT_EQ(u32(zip, 14), crc);
    EXPECT_EQ(u32(zip, 18), 3u);
    EXPECT_EQ(u32(zip, 22), 3u);
    EXPECT_EQ(u16(zip, 26), 5);
    EXPECT_EQ(u16(zip, 28), 0);
    EXPECT_EQ(zip.mid(30, 8), QByteArray("a.txtabc"));

    // Central directory record at 38.
    EXPECT_EQ(zip.mid(38, 4), QByteArray("PK\x01\x02"));
    EXPECT_EQ(u16(zip, 42), 20);
    EXPECT_EQ(u16(zip, 44), 20);
    EXPECT_EQ(u16(zip, 46), 0x0800);
    EXPECT_EQ(u16(zip, 52), 33);
    EXPECT_EQ(u32(zip, 54), crc);
    EXPECT_EQ(u32(zip, 58), 3u);
    EXPECT_EQ(u32(zip, 62), 3u);
    EXPECT_EQ(u16(zip, 66), 5);
    EXPECT_EQ(zip.mid(68, 12), QByteArray(12, '\0')); // extra, comment, disk, attributes
    EXPECT_EQ(u32(zip, 80), 0u);                      // local header offset
    EXPECT_EQ(zip.mid(84, 5), QByteArray("a.txt"));

    // End record.
    EXPECT_EQ(zip.mid(89, 4), QByteArray("PK\x05\x06"));
    EXPECT_EQ(u16(zip, 97), 1);
    EXPECT_EQ(u16(zip, 99), 1);
    EXPECT_EQ(u32(zip, 101), 51u);
    EXPECT_EQ(u32(zip, 105), 38u);
    EXPECT_EQ(u16(zip, 109), 0);
}

TEST(MiniZip, NamesOffsetsAndOutsideReader)
{
    const std::vector<MiniZip::Entry> entries = {
        {QStringLiteral("tài liệu/bản.pdf"), "%PDF"},
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("word/document.xml"), QByteArray(1000, 'x')},
    };
    const QByteArray zip = MiniZip::archive(entries).value();
    const QByteArray name = QStringLiteral("tài liệu/bản.pdf").toUtf8();
    // The length field counts UTF-8 bytes, not characters.
    EXPECT_EQ(u16(zip, 26), name.size());
    EXPECT_EQ(zip.mid(30, name.size()), name);
    // The empty entry: CRC 0, sizes 0, right after the first entry.
    const qsizetype second = 30 + name.size() + 4;
    EXPECT_EQ(zip.mid(second, 4), QByteArray("PK\x03\x04"));
    EXPECT_EQ(u32(zip, second + 14), 0u);
    EXPECT_EQ(u32(zip, second + 18), 0u);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.zip"));
    QFile old(path);
    old.open(QIODevice::WriteOnly);
    old.write("old contents that are longer than nothing");
    old.close();
    ASSERT_TRUE(MiniZip::write(entries, path).ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Holds only if write replaces the old file rather than appending to it.
    EXPECT_EQ(f.readAll(), zip);

    EXPECT_FALSE(MiniZip::write(entries, dir.filePath(QStringLiteral("missing/folder/out.zip"))).ok());

    DAVU_REQUIRE_TOOLS("python3");
    const QString python = davu::test::findTool(QStringLiteral("python3"));
    QProcess p;
    // testzip returns None only when no member fails its CRC check; otherwise the assert makes the
    // exit code nonzero.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile\n"
                                    "z = zipfile.ZipFile(sys.argv[1])\n"
                                    "assert z.testzip() is None\n"
                                    "print('|'.join(i.filename + ':' + str(i.file_size) for i in z.infolist()))"),
                     path});
    p.waitForFinished(-1);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
              QStringLiteral("tài liệu/bản.pdf:4|empty:0|word/document.xml:1000"));
}

TEST(MiniZip, RefusesWhatTheFormatCannotHold)
{
    // The name length field has 16 bits, so 65535 bytes is its limit.
    EXPECT_FALSE(MiniZip::archive({{QString(70000, QLatin1Char('a')), "x"}}).ok());
    // The entry count has 16 bits too: 65536 is one too many, and 65535 fits after pop_back.
    // Repeated names are accepted.
    std::vector<MiniZip::Entry> many(65536, MiniZip::Entry{QStringLiteral("a"), QByteArray()});
    EXPECT_FALSE(MiniZip::archive(many).ok());
    many.pop_back();
    EXPECT_TRUE(MiniZip::archive(many).ok());
}
