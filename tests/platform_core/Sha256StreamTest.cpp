#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "platform/core/Hash.h"
#include "platform/core/Sha256Stream.h"

using namespace davu;

// Bytes handed over in pieces of any size (none, one byte, across the
// blocks the hashing thread takes) hash as the same bytes at once do.
TEST(Sha256Stream, PiecesHashAsTheWhole)
{
    QByteArray bytes(9 << 20, Qt::Uninitialized);
    QRandomGenerator generator(72);
    for (char& b : bytes)
        b = char(generator.bounded(256));
    const qsizetype pieceSizes[] = {0, 1, 7, 64 * 1024, (4 << 20) - 3, 4 << 20, 5 << 20};
    for (const qsizetype size : pieceSizes) {
        SCOPED_TRACE(size);
        Sha256Stream stream;
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype n = std::min<qsizetype>(std::max<qsizetype>(size, 1), bytes.size() - at);
            if (size == 0)
                stream.add(bytes.constData() + at, 0); // nothing, then the rest below
            stream.add(bytes.constData() + at, size_t(n));
            at += n;
        }
        EXPECT_EQ(stream.finishHex(), Hash::sha256Hex(bytes));
    }
    Sha256Stream empty;
    EXPECT_EQ(empty.finishHex(), Hash::sha256Hex({}));
}
