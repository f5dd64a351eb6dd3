#include "platform/core/Hash.h"
#include "platform/core/HashStream.h"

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

// A writer hands its bytes over in pieces of any size, across the hash's
// 64-byte blocks; the digest must be that of the bytes as one.
TEST_F(HashTest, StreamOfPiecesGivesTheDigestOfTheWhole)
{
    const QByteArray million(1000000, 'a');
    struct Case {
        QByteArray bytes;
        std::vector<qsizetype> pieces; // sizes fed in turn, cycling until the bytes are used up
        const char* digest;
    };
    const Case cases[] = {
        {"abc", {1, 2}, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         {55, 1},
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, {1, 63, 64, 65, 4095, 100000}, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {{}, {0}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.left(8).constData());
        HashStream stream;
        qsizetype at = 0;
        for (size_t i = 0; at < c.bytes.size(); ++i) {
            const qsizetype n = std::min(c.pieces[i % c.pieces.size()], c.bytes.size() - at);
            stream.add(c.bytes.constData() + at, std::size_t(n));
            at += n;
        }
        EXPECT_EQ(stream.finishHex(), QLatin1String(c.digest));
    }
}

// Finishing starts the stream again empty; a copy goes on from where the
// original was, on its own.
TEST_F(HashTest, StreamStartsAgainAfterFinishAndCopiesGoOnAlone)
{
    HashStream stream;
    stream.add(QByteArrayView("ab"));
    HashStream copy = stream;
    copy.add(QByteArrayView("c"));
    EXPECT_EQ(copy.finishHex(), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    stream.add(QByteArrayView("c"));
    EXPECT_EQ(stream.finish().toHex(), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(stream.finishHex(), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

} // namespace
} // namespace davu
