#include "platform/core/Hash.h"

#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace davu {
namespace {

QByteArray patternBytes(qint64 n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        bytes[i] = char((i * 31 + 7) % 251);
    return bytes;
}

class HashTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
};

TEST_F(HashTest, BytesGiveLowerCaseHex)
{
    EXPECT_EQ(Hash::sha256Hex("abc"),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(Hash::sha256Hex({}),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

// Sizes around the read chunk: exactly one chunk, one byte more, several.
// Expected digests were computed independently of this code.
TEST_F(HashTest, FileDigestMatchesWholeContentAcrossChunkBoundaries)
{
    struct Case {
        qint64 size;
        const char* digest;
    };
    const Case cases[] = {
        {Hash::fileChunkSize, "e67474777a169f3baada61bb1afc91dcaaf1d72aec0a72635527ea5f4310556b"},
        {Hash::fileChunkSize + 1, "3460acb0d9d7fd77c64e4cfa39ce6761e2ee0bdb1eae8dd036f544978f7d25da"},
        {3 * Hash::fileChunkSize + 7, "abf96cbf14d750299d78f49ec83260336105844289b2b58cc7f7343be8191625"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray bytes = patternBytes(c.size);
        const QString path = QDir(env.root()).filePath(QStringLiteral("doc.pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        EXPECT_EQ(Hash::sha256HexOfFile(path), QLatin1String(c.digest));
        EXPECT_EQ(Hash::sha256Hex(bytes), QLatin1String(c.digest));
    }
}

TEST_F(HashTest, UnopenableFileHashesItsName)
{
    const QString expected = QStringLiteral("73a4673f8999e9891e7813af448bf057789cd433dd61ab916dc87d5f965fd164");
    const QString name = QStringLiteral("báo cáo.pdf");
    EXPECT_EQ(Hash::sha256HexOfFile(env.root() + QStringLiteral("/missing/") + name), expected);
    EXPECT_EQ(Hash::sha256HexOfFile(env.root() + QStringLiteral("/elsewhere/") + name), expected);
}

} // namespace
} // namespace davu
