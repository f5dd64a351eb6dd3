#include "platform/core/Deflate.h"
#include "support/DamagedPdf.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace davu {
namespace {

QByteArray sampleText()
{
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "BT /F1 12 Tf 72 " + QByteArray::number(700 - i % 600) + " Td (Line) Tj ET\n";
    return text;
}

QByteArray noise(qsizetype n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator rng(42);
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = char(rng.bounded(256));
    return bytes;
}

QByteArray zlibWrap(const QByteArray& raw, const QByteArray& original)
{
    const quint32 a = Deflate::adler32(original);
    QByteArray out("\x78\x9c", 2);
    out += raw;
    out += char(a >> 24);
    out += char(a >> 16);
    out += char(a >> 8);
    out += char(a);
    return out;
}

TEST(DeflateTest, RoundTripsAtEveryLevel)
{
    const QByteArray inputs[] = {QByteArray(), QByteArray("a"), sampleText(), noise(300000)};
    for (const QByteArray& input : inputs) {
        for (int level : {-1, 0, 1, 6, 9}) {
            SCOPED_TRACE(testing::Message() << "size " << input.size() << " level " << level);
            auto packed = Deflate::deflateRaw(input, level);
            ASSERT_TRUE(packed);
            auto raw = Deflate::inflateRaw(packed.value());
            ASSERT_TRUE(raw);
            EXPECT_EQ(raw.value(), input);
            auto wrapped = Deflate::inflateZlib(zlibWrap(packed.value(), input));
            ASSERT_TRUE(wrapped);
            EXPECT_EQ(wrapped.value(), input);
        }
    }
    EXPECT_LT(Deflate::deflateRaw(sampleText(), 9).value().size(), sampleText().size() / 5);
    EXPECT_FALSE(Deflate::deflateRaw("abc", 12));
}

TEST(DeflateTest, KnownChecksumAndEmptyStream)
{
    // RFC 1950 test value.
    EXPECT_EQ(Deflate::adler32("Wikipedia"), 0x11E60398u);
    EXPECT_EQ(Deflate::adler32({}), 1u);
    // The empty zlib stream written by other tools.
    auto empty = Deflate::inflateZlib(QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty.value().isEmpty());
}

// Bad input and oversized output end in an error value, never a crash or an
// allocation driven by what the data claims.
TEST(DeflateTest, CorruptTruncatedAndOversizedDataGiveErrors)
{
    const QByteArray text = sampleText();
    const QByteArray packed = Deflate::deflateRaw(text).value();
    // 64 MiB of zeros packs into a few KiB: a classic bomb for a small cap.
    const QByteArray bomb = Deflate::deflateRaw(QByteArray(64 * 1024 * 1024, '\0'), 9).value();
    QByteArray flipped = packed;
    flipped[0] = char(0xff); // block type 3 does not exist

    const struct {
        const char* label;
        QByteArray raw;
        qsizetype cap;
        DeflateError error;
    } cases[] = {
        {"empty input", QByteArray(), Deflate::defaultOutputCap, DeflateError::TruncatedData},
        {"truncated", packed.left(packed.size() / 2), Deflate::defaultOutputCap, DeflateError::TruncatedData},
        {"reserved block type", flipped, Deflate::defaultOutputCap, DeflateError::CorruptData},
        {"output one past the cap", packed, text.size() - 1, DeflateError::OutputTooLarge},
        {"bomb under a small cap", bomb, 1024 * 1024, DeflateError::OutputTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = Deflate::inflateRaw(c.raw, c.cap);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
    }

    // Exactly the cap is allowed; bytes after the end of the stream are ignored.
    auto exact = Deflate::inflateRaw(packed + "trailing garbage", text.size());
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact.value(), text);

    const struct {
        const char* label;
        QByteArray data;
        DeflateError error;
    } zlibCases[] = {
        {"one byte", QByteArray("\x78", 1), DeflateError::TruncatedData},
        {"bad header check", QByteArray("\x78\x9d", 2) + packed, DeflateError::CorruptData},
        {"not deflate", QByteArray("\x79\x9c", 2) + packed, DeflateError::CorruptData},
        {"preset dictionary", QByteArray("\x78\xbb", 2) + packed, DeflateError::CorruptData},
    };
    for (const auto& c : zlibCases) {
        SCOPED_TRACE(c.label);
        auto result = Deflate::inflateZlib(c.data);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.error);
    }
}

// Damaged zlib data reads up to where zlib first fails, and no further:
// the part every reader of it reads alike. Data that does not start as
// zlib data reads as nothing.
TEST(DeflateTest, DamagedDataReadsUpToItsFirstError)
{
    const QByteArray text = sampleText();
    const QByteArray whole = zlibWrap(Deflate::deflateRaw(text).value(), text);
    const struct {
        const char* label;
        QByteArray data;
        QByteArray read;
    } cases[] = {
        {"whole", whole, text},
        {"a copy from before the output", test::flateStoppingAfter("kept text", "past the damage"), "kept text"},
        {"no zlib header", QByteArray("\x78\x9d", 2) + whole.mid(2), QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Deflate::inflateZlibUntilError(c.data), c.read);
    }
    // Cut short: what came out before the end, and at most the cap.
    const QByteArray cut = Deflate::inflateZlibUntilError(whole.left(whole.size() / 2));
    EXPECT_FALSE(cut.isEmpty());
    EXPECT_TRUE(text.startsWith(cut));
    EXPECT_EQ(Deflate::inflateZlibUntilError(whole, 100), text.left(100));
}

} // namespace
} // namespace davu
