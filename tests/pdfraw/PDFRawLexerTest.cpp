/*
 * Checks PDFRawLexer one token at a time on short inputs. Each case starts a lexer at position 0,
 * calls one read method, and compares the value or error and, in most tables, the position
 * afterwards. That position matters because the next read continues from it, so it must be right
 * even when a read finds nothing.
 */
#include "pdfraw/PDFRawLexer.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

PDFRawLexer lexer(const QByteArray& bytes)
{
    return PDFRawLexer{bytes, 0};
}

QString errorOf(const PDFRawError& e)
{
    return e.detail();
}

} // namespace

TEST(PDFRawLexer, SkipWhitespaceAndKeywords)
{
    auto lx = lexer("%note\r\n   /Name");
    lx.skipWhitespace();
    // The comment takes 5 bytes, its line end 2 and the spaces 3, which leaves the position on the
    // slash.
    EXPECT_EQ(lx.position, 10);

    // A keyword matches only if the input ends or a delimiter, white space or comment follows, so
    // "objx" fails and "obj<<" does not.
    const struct {
        QByteArray input;
        bool matches;
        int64_t position; // after the call
    } cases[] = {
        {"objx", false, 0},
        {"obj<<", true, 3},
        {"obj", true, 3},
        {"  obj", true, 5},
        {" ob", false, 1}, // the skip stays even without a match
        {"obj%c", true, 3},
        {"obj\x0B", false, 0}, // VT is not white space
    };
    for (const auto& c : cases) {
        auto k = lexer(c.input);
        EXPECT_EQ(k.consumeKeyword("obj"), c.matches) << c.input.constData();
        EXPECT_EQ(k.position, c.position) << c.input.constData();
    }
}

TEST(PDFRawLexer, ReadName)
{
    // Names come back as UTF-8, while the position counts input bytes: the single byte E9 becomes
    // two. An incomplete or invalid # escape is kept as written, and an escaped space does not end
    // the name.
    const struct {
        QByteArray input;
        std::string name;
        int64_t position;
    } cases[] = {
        {"/A#42", "AB", 5},
        {"/A#4", "A#4", 4},
        {"/A#zz", "A#zz", 5},
        {"/Name/Other", "Name", 5},
        {"/\xE9", "\xC3\xA9", 2},           // ISO Latin-1 when not UTF-8
        {"/\xC3\xA9 x", "\xC3\xA9", 3},     // valid UTF-8 kept
        {"/ x", "", 1},
        {"/", "", 1},
        {"/a\x7E\xFF(", "a\x7E\xC3\xBF", 4}, // 0x7E and above always belong to the name
        {"/A#20B", "A B", 6},
    };
    for (const auto& c : cases) {
        auto lx = lexer(c.input);
        EXPECT_EQ(lx.readName(), c.name) << c.input.constData();
        EXPECT_EQ(lx.position, c.position) << c.input.constData();
    }
}

TEST(PDFRawLexer, ReadLiteralString)
{
    // An octal escape takes at most three digits, so \0053 is byte 5 and then "3". \777 is 511, of
    // which the low eight bits, FF, remain. An escaped line end vanishes, while a bare CR LF is
    // kept unchanged. Expected values with a NUL need an explicit length, or they would stop at
    // it.
    const struct {
        QByteArray input;
        QByteArray bytes;
    } cases[] = {
        {"(a(b)c)", "a(b)c"},
        {"(a\\)b)", "a)b"},
        {"(\\101)", "A"},
        {"(\\0053)", QByteArray("\x05" "3", 2)},
        {"(\\777)", "\xFF"},
        {"(a\\\nb)", "ab"},
        {"(a\\\r\nb)", "ab"},
        {"(a\\\rb)", "ab"},
        {"(\\q)", "q"},
        {"(\\n\\r\\t\\b\\f\\\\)", "\n\r\t\b\f\\"},
        {"(line\r\nend)", "line\r\nend"},
        {"()", ""},
        {"(\\0)", QByteArray("\0", 1)},
    };
    for (const auto& c : cases) {
        auto lx = lexer(c.input);
        auto r = lx.readLiteralString();
        ASSERT_TRUE(r.ok()) << c.input.constData();
        EXPECT_EQ(r.value(), c.bytes) << c.input.constData();
        EXPECT_EQ(lx.position, c.input.size());
    }
    // The input ends in plain text, right after a backslash, and with only the inner parenthesis
    // closed.
    for (const QByteArray& bad : {QByteArray("(abc"), QByteArray("(a\\"), QByteArray("((a)")}) {
        auto lx = lexer(bad);
        auto r = lx.readLiteralString();
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), PDFRawError::malformed(QStringLiteral("literal string không đóng")));
    }
}

TEST(PDFRawLexer, ReadHexString)
{
    // A missing last digit counts as 0, so ABC gives AB C0. White space between digits is skipped,
    // but % does not start a comment here.
    const struct {
        QByteArray input;
        bool ok;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"<48656C6C6F>", true, "Hello", {}},
        {"<48 65\n6c 6C 6f>", true, "Hello", {}},
        {"<ABC>", true, "\xAB\xC0", {}},
        {"<>", true, "", {}},
        {"<4G>", false, {}, QStringLiteral("hex string hỏng")},
        {"<41%>", false, {}, QStringLiteral("hex string hỏng")},
        {"<4142", false, {}, QStringLiteral("hex string không đóng")},
    };
    for (const auto& c : cases) {
        auto lx = lexer(c.input);
        auto r = lx.readHexString();
        ASSERT_EQ(r.ok(), c.ok) << c.input.constData();
        if (c.ok)
            EXPECT_EQ(r.value(), c.bytes);
        else
            EXPECT_EQ(errorOf(r.error()), c.error);
    }
}

TEST(PDFRawLexer, ReadNumber)
{
    // A decimal point makes a number real even if its value is whole, as in "5.". The 24 digits
    // still count as an integer although they exceed 64 bits, so isInteger does not promise that
    // the value fits an int64_t.
    const struct {
        QByteArray input;
        double value;
        bool isInteger;
        int64_t position;
    } cases[] = {
        {"-.5", -0.5, false, 3},
        {"5.", 5.0, false, 2},
        {"007", 7.0, true, 3},
        {"+3", 3.0, true, 2},
        {"  12 0 R", 12.0, true, 4},
        {"1e5", 1.0, true, 1}, // exponents are not number syntax
        {"-17.25]", -17.25, false, 6},
        {"123456789012345678901234", 123456789012345678901234.0, true, 24},
    };
    for (const auto& c : cases) {
        auto lx = lexer(c.input);
        auto r = lx.readNumber();
        ASSERT_TRUE(r.ok()) << c.input.constData();
        EXPECT_DOUBLE_EQ(r.value().value, c.value) << c.input.constData();
        EXPECT_EQ(r.value().isInteger, c.isInteger) << c.input.constData();
        EXPECT_EQ(lx.position, c.position) << c.input.constData();
    }
    // The offset in the message is where the number starts after white space, hence 2 for "  .". A
    // second point spoils the whole number instead of ending it at 1.2.
    const struct {
        QByteArray input;
        QString error;
    } bad[] = {
        {"1.2.3", QStringLiteral("số hỏng tại 0")},
        {"+", QStringLiteral("số hỏng tại 0")},
        {"  .", QStringLiteral("số hỏng tại 2")},
        {"x", QStringLiteral("số hỏng tại 0")},
        {"", QStringLiteral("số hỏng tại 0")},
    };
    for (const auto& c : bad) {
        auto lx = lexer(c.input);
        auto r = lx.readNumber();
        ASSERT_FALSE(r.ok()) << c.input.constData();
        EXPECT_EQ(r.error(), PDFRawError::malformed(c.error));
    }
}

TEST(PDFRawLexer, ReadInteger)
{
    // Reading stops at the point in "12.5" and leaves it for the next read. Digits that overflow
    // are consumed although no value is returned, while a sign without digits stays unread and
    // only the spaces before it are passed.
    const struct {
        QByteArray input;
        std::optional<int64_t> value;
        int64_t position;
    } cases[] = {
        {"12.5", 12, 2},
        {"R", std::nullopt, 0},
        {" -7 ", -7, 3},
        {"  - 7", std::nullopt, 2}, // an orphan sign is not consumed
        {"9223372036854775807", INT64_MAX, 19},
        {"99999999999999999999", std::nullopt, 20}, // too long: never wraps
    };
    for (const auto& c : cases) {
        auto lx = lexer(c.input);
        EXPECT_EQ(lx.readInteger(), c.value) << c.input.constData();
        EXPECT_EQ(lx.position, c.position) << c.input.constData();
    }
}
