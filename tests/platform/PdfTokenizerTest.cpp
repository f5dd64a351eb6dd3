#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include "platform/pdf/base/PdfTokenizer.h"

using davu::detail::PdfTokenizer;
using Kind = PdfTokenizer::Kind;

namespace {

// Every token of `bytes` as "kind:text@offset", read through windows of
// `window` bytes (0: the bytes in memory).
QStringList tokensOf(const QByteArray& bytes, qint64 window)
{
    const auto read = [&bytes](qint64 offset, char* into, qint64 size) {
        const qint64 n = std::min<qint64>(size, bytes.size() - offset);
        std::copy_n(bytes.constData() + offset, n, into);
        return n;
    };
    PdfTokenizer memory{QByteArrayView(bytes)};
    PdfTokenizer fetched(read, bytes.size(), std::max<qint64>(window, 1));
    PdfTokenizer& tokens = window == 0 ? memory : fetched;
    static const char* const kinds[] = {"end", "int", "real", "kw", "name", "str", "delim"};
    QStringList out;
    for (PdfTokenizer::Token t = tokens.next(); t.kind != Kind::end; t = tokens.next()) {
        QString s = QString::fromLatin1(kinds[int(t.kind)]) + u':' + QString::fromLatin1(t.text);
        if (t.kind == Kind::integer)
            s += u'=' + QString::number(t.value);
        out.append(s + u'@' + QString::number(t.offset));
    }
    return out;
}

QByteArray blanks(qsizetype n, char c = '\0')
{
    return QByteArray(n, c);
}

} // namespace

// Each string of bytes reads as the same tokens whether held in memory or
// fetched a few bytes at a time, so that a number, a keyword or a string
// split by a buffer's end is read whole.
TEST(PdfTokenizer, ReadsTheSameTokensWhereverItsBufferEnds)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList tokens;
    };
    const QList<Case> cases = {
        {"a header", "12 0 obj", {"int:12=12@0", "int:0=0@3", "kw:obj@5"}},
        {"every white-space byte", QByteArray(" \t\r\n\f\0" "7", 7), {"int:7=7@6"}},
        {"a vertical tab is no white space", "1\v2", {"int:1=1@0", "kw:\v2@1"}},
        {"a comment to the end of its line", "%a 1 2\r3 %b\n4", {"int:3=3@7", "int:4=4@12"}},
        {"a comment at the end", "5 % no end of line", {"int:5=5@0"}},
        {"numbers end where their digits do", "0obj 1045abc", {"int:0=0@0", "kw:obj@1", "int:1045=1045@5", "kw:abc@9"}},
        {"signs and points", "-12 +3 4.5 -.5 .", {"int:-12=-12@0", "int:+3=3@4", "real:4.5@7", "real:-.5@11",
                                                     "kw:.@15"}},
        {"a number past 64 bits is held at the largest",
         "99999999999999999999",
         {"int:99999999999999999999=9223372036854775807@0"}},
        {"names, dictionaries and arrays",
         "<</Length 7 0 R/F[/A#20B]>>",
         {"delim:<<@0", "name:Length@2", "int:7=7@10", "int:0=0@12", "kw:R@14", "name:F@15", "delim:[@17",
          "name:A#20B@18", "delim:]@24", "delim:>>@25"}},
        {"strings, nested and escaped",
         "(a (b) \\) c)<4F 4B>x",
         {"str:(a (b) \\) c)@0", "str:<4F 4B>@12", "kw:x@19"}},
        {"keywords of a table", "xref\n0 1\n0000000000 65535 f \ntrailer",
         {"kw:xref@0", "int:0=0@5", "int:1=1@7", "int:0000000000=0@9", "int:65535=65535@20", "kw:f@26",
          "kw:trailer@29"}},
        {"a long run of blanks", blanks(70000) + "9 0 obj", {"int:9=9@70000", "int:0=0@70002", "kw:obj@70004"}},
        {"a long comment", "%" + blanks(70000, 'x') + "\n8", {"int:8=8@70002"}},
    };
    for (const Case& c : cases) {
        for (const qint64 window : {0, 1, 2, 3, 5, 7, 64 * 1024}) {
            EXPECT_EQ(tokensOf(c.bytes, window), c.tokens) << c.name << ", window " << window;
        }
    }
}

// A header is read at the first token at or after a place, however many
// blanks and comments stand before it, and only where its number starts a
// token: "45 0 obj" inside "1045 0 obj" is no header, wherever the buffer
// the bytes were fetched through ends.
TEST(PdfTokenizer, ReadsObjectHeadersWhole)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 at;
        int num; // 0: no header there
        int gen;
        qint64 offset;
    };
    const QByteArray across = "x\n" + QByteArray(1000, ' ') + "1045 0 obj";
    const QList<Case> cases = {
        {"at its number", "5 0 obj <<>>", 0, 5, 0, 0},
        {"after blanks and a comment", "\n\n% c\r 5 2 obj", 0, 5, 2, 7},
        {"after 70,000 zero bytes", blanks(70000) + "5 0 obj", 0, 5, 0, 70000},
        {"a generation without a space before obj", "5 0obj", 0, 5, 0, 0},
        {"obj ended by a vertical tab", "5 0 obj\v<<>>", 0, 5, 0, 0},
        {"the whole number across a buffer's end", across, 2, 1045, 0, 1002},
        {"inside a longer number", across, 1004, 0, 0, 0},
        {"inside a word", "a5 0 obj", 1, 0, 0, 0},
        {"a number of eleven digits", "12345678901 0 obj", 0, 0, 0, 0},
        {"a generation past 65535", "5 65536 obj", 0, 0, 0, 0},
        {"a signed number", "+5 0 obj", 0, 0, 0, 0},
        {"obj running on", "5 0 objx", 0, 0, 0, 0},
        {"cut short", "5 0 ob", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (const qint64 window : {3, 1003, 64 * 1024}) {
            const QByteArray& bytes = c.bytes;
            PdfTokenizer tokens(
                [&bytes](qint64 offset, char* into, qint64 size) {
                    const qint64 n = std::min<qint64>(size, bytes.size() - offset);
                    std::copy_n(bytes.constData() + offset, n, into);
                    return n;
                },
                bytes.size(), window);
            const auto header = tokens.objectHeader(c.at);
            ASSERT_EQ(header.has_value(), c.num != 0) << c.name << ", window " << window;
            if (!header)
                continue;
            EXPECT_EQ(header->num, c.num) << c.name;
            EXPECT_EQ(header->gen, c.gen) << c.name;
            EXPECT_EQ(header->offset, c.offset) << c.name;
        }
    }
}

// Walking back over a run (the scan reads a header's numbers back from its
// keyword) reads past where a buffer starts, and stops at the bytes' start.
TEST(PdfTokenizer, RunsAreReadBackPastABuffersStart)
{
    const QByteArray bytes = "ab 123456 obj";
    for (const qint64 window : {2, 4, 64}) {
        PdfTokenizer tokens(
            [&bytes](qint64 offset, char* into, qint64 size) {
                const qint64 n = std::min<qint64>(size, bytes.size() - offset);
                std::copy_n(bytes.constData() + offset, n, into);
                return n;
            },
            bytes.size(), window);
        EXPECT_EQ(tokens.byteAt(12), 'j');
        EXPECT_EQ(tokens.runStart(9, PdfTokenizer::isDigit), 3) << window;
        EXPECT_EQ(tokens.runStart(9, PdfTokenizer::isDigit, 4), 5) << window;
        EXPECT_EQ(tokens.runStart(2, [](unsigned char c) { return c >= 'a'; }), 0) << window;
        EXPECT_TRUE(tokens.startsToken(3));
        EXPECT_FALSE(tokens.startsToken(4));
        EXPECT_TRUE(tokens.startsToken(0));
    }
}
