/*
 * Moves a cursor over PDF bytes and reads one token at a time. The name and string readers expect
 * the cursor on the opening byte, which they step over without a test, while the keyword and
 * number readers skip leading whitespace themselves. On success the cursor ends right behind the
 * token. Bad syntax comes back as a failed Result, an empty optional or false, and the cursor may
 * have moved by then, so a caller that only tries a token must save the position first.
 */
#include "pdfraw/PDFRawLexer.h"

#include <QByteArrayView>
#include <charconv>
#include <cmath>
#include <cstring>

namespace davu {

namespace {

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A byte from 0x80 up becomes two, for example 0xE9 gives 0xC3 0xA9, so twice the input size is
// the most the result can need.
std::string latin1ToUtf8(const QByteArray& raw)
{
    std::string out;
    out.reserve(size_t(raw.size()) * 2);
    for (char ch : raw) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

// Comments count as whitespace. The inner loop stops on the line end, which the next pass skips
// like other whitespace.
void PDFRawLexer::skipWhitespace()
{
    const int64_t n = size();
    const char* d = bytes.constData();
    while (position < n) {
        auto c = static_cast<unsigned char>(d[position]);
        if (isWhitespace(c)) {
            ++position;
        } else if (c == '%') {
            while (position < n && d[position] != '\n' && d[position] != '\r')
                ++position;
        } else {
            return;
        }
    }
}

bool PDFRawLexer::isTokenBoundary(int64_t index) const
{
    // The end of the data ends a token too, so a keyword in the last bytes still matches.
    if (index >= size())
        return true;
    if (index < 0)
        return false;
    unsigned char c = at(index);
    return isWhitespace(c) || isDelimiter(c);
}

// Matches whole tokens: "obj" is found in "obj<<" but not in "object". On a mismatch the keyword
// is not consumed, but whitespace before it stays skipped.
bool PDFRawLexer::consumeKeyword(std::string_view keyword)
{
    skipWhitespace();
    const auto len = int64_t(keyword.size());
    if (position + len > size())
        return false;
    if (std::memcmp(bytes.constData() + position, keyword.data(), keyword.size()) != 0)
        return false;
    if (!isTokenBoundary(position + len))
        return false;
    position += len;
    return true;
}

std::string PDFRawLexer::readName()
{
    ++position; // the "/"
    const int64_t n = size();
    QByteArray raw;
    bool ascii = true;
    while (position < n) {
        unsigned char c = at(position);
        // Whitespace and delimiters all lie below 0x7E, so higher bytes skip the lookup.
        if (c < 0x7E && (isWhitespace(c) || isDelimiter(c)))
            break;
        // A decoded byte is not tested as a delimiter, so "/A#20B" gives a name with a space in
        // it. A "#" without two hex digits behind it is kept as it stands.
        if (c == '#' && position + 2 < n) {
            int hi = hexValue(at(position + 1));
            int lo = hexValue(at(position + 2));
            if (hi >= 0 && lo >= 0) {
                c = static_cast<unsigned char>(hi * 16 + lo);
                position += 3;
                raw.append(char(c));
                ascii = ascii && c < 0x80;
                continue;
            }
        }
        raw.append(char(c));
        ascii = ascii && c < 0x80;
        ++position;
    }
    // The name is judged as a whole: one invalid byte makes all of it Latin-1, so a valid pair
    // such as 0xC3 0xA9 next to 0xFF is converted as two separate characters.
    if (ascii || QByteArrayView(raw).isValidUtf8())
        return std::string(raw.constData(), size_t(raw.size()));
    return latin1ToUtf8(raw);
}

Result<QByteArray, PDFRawError> PDFRawLexer::readLiteralString()
{
    ++position; // the "("
    const int64_t n = size();
    const char* d = bytes.constData();
    // Counts open parentheses, the outer one included. "(a(b)c)" goes 1, 2, 1, 0 and gives
    // "a(b)c"; escaped parentheses do not count.
    int64_t depth = 1;
    QByteArray out;
    const auto unterminated = [] {
        return Result<QByteArray, PDFRawError>::failure(
            PDFRawError::malformed(QStringLiteral("literal string không đóng")));
    };
    while (position < n) {
        auto b = static_cast<unsigned char>(d[position++]);
        if (b == '(') {
            ++depth;
            out.append('(');
        } else if (b == ')') {
            if (--depth == 0)
                return out;
            out.append(')');
        } else if (b == '\\') {
            if (position >= n)
                return unterminated();
            auto e = static_cast<unsigned char>(d[position++]);
            switch (e) {
            case 'n': out.append('\n'); break;
            case 'r': out.append('\r'); break;
            case 't': out.append('\t'); break;
            case 'b': out.append('\b'); break;
            case 'f': out.append('\f'); break;
            case '(': case ')': case '\\': out.append(char(e)); break;
            // A backslash before a line end joins the lines and adds nothing; CR LF counts as one
            // line end.
            case '\n': break;
            case '\r':
                if (position < n && d[position] == '\n')
                    ++position;
                break;
            default:
                if (e >= '0' && e <= '7') {
                    int value = e - '0';
                    // Takes up to three octal digits: "\101" gives 65, and "\777" is 511, which
                    // the mask cuts to 255.
                    for (int digits = 1; digits < 3 && position < n && d[position] >= '0' && d[position] <= '7'; ++digits)
                        value = value * 8 + (d[position++] - '0');
                    out.append(char(value & 0xFF));
                } else {
                    // An unknown escape loses its backslash and keeps the byte.
                    out.append(char(e));
                }
            }
        } else {
            out.append(char(b));
        }
    }
    return unterminated();
}

Result<QByteArray, PDFRawError> PDFRawLexer::readHexString()
{
    ++position; // the "<"
    const int64_t n = size();
    // First digit of a byte waiting for its second, or -1. One left over at ">" is completed with
    // 0, so "<ABC>" gives 0xAB 0xC0.
    int pending = -1;
    QByteArray out;
    while (position < n) {
        unsigned char b = at(position++);
        if (isWhitespace(b))
            continue;
        if (b == '>') {
            if (pending >= 0)
                out.append(char(pending << 4));
            return out;
        }
        int v = hexValue(b);
        if (v < 0)
            return Result<QByteArray, PDFRawError>::failure(PDFRawError::malformed(QStringLiteral("hex string hỏng")));
        if (pending < 0) {
            pending = v;
        } else {
            out.append(char(pending * 16 + v));
            pending = -1;
        }
    }
    return Result<QByteArray, PDFRawError>::failure(PDFRawError::malformed(QStringLiteral("hex string không đóng")));
}

Result<PDFRawLexer::Number, PDFRawError> PDFRawLexer::readNumber()
{
    skipWhitespace();
    const int64_t start = position;
    const int64_t n = size();
    const char* d = bytes.constData();
    bool negative = false;
    if (position < n && (d[position] == '+' || d[position] == '-')) {
        negative = d[position] == '-';
        ++position;
    }
    const int64_t bodyStart = position;
    int points = 0;
    int digits = 0;
    while (position < n) {
        char c = d[position];
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            break;
        ++position;
    }
    // "5." and ".5" pass; ".", "--5" and "1.2.3" fail.
    if (digits == 0 || points > 1)
        return Result<Number, PDFRawError>::failure(
            PDFRawError::malformed(QStringLiteral("số hỏng tại ") + QString::number(start)));

    Number number;
    number.isInteger = points == 0;
    const int64_t len = position - bodyStart;
    // Eighteen digits stay below 10^18, so the sum cannot overflow.
    if (number.isInteger && len <= 18) {
        // Fast path: exact in 64 bits.
        int64_t v = 0;
        for (int64_t i = bodyStart; i < position; ++i)
            v = v * 10 + (d[i] - '0');
        number.value = double(negative ? -v : v);
        return number;
    }
    // from_chars takes neither a sign nor a trailing point; strip both.
    const char* first = d + bodyStart;
    const char* last = d + position;
    if (last[-1] == '.')
        --last;
    double value = 0;
    if (first == last) {
        value = 0; // only possible for "." which was refused above
    } else {
        auto res = std::from_chars(first, last, value, std::chars_format::fixed);
        if (res.ec == std::errc::result_out_of_range) {
            // Too many integer digits overflows; only zeros before the
            // point means the value underflowed to nothing.
            bool big = false;
            for (const char* p = first; p < last && *p != '.'; ++p)
                big = big || *p != '0';
            // With an infinite value parseScalar keeps the number as a real, and intValue then
            // gives none for it.
            value = big ? HUGE_VAL : 0.0;
        }
        else if (res.ec != std::errc() || res.ptr != last)
            return Result<Number, PDFRawError>::failure(
                PDFRawError::malformed(QStringLiteral("số hỏng tại ") + QString::number(start)));
    }
    number.value = negative ? -value : value;
    return number;
}

// Stays in integers throughout, so the result is exact. It stops at the first byte that is not a
// digit: "12.5" gives 12 with the cursor on the point.
std::optional<int64_t> PDFRawLexer::readInteger()
{
    skipWhitespace();
    const int64_t start = position;
    const int64_t n = size();
    const char* d = bytes.constData();
    bool negative = false;
    if (position < n && (d[position] == '+' || d[position] == '-')) {
        negative = d[position] == '-';
        ++position;
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    int64_t digitsStart = position;
    while (position < n && d[position] >= '0' && d[position] <= '9') {
        unsigned digit = unsigned(d[position] - '0');
        // Tests before multiplying, so nothing wraps. With 922337203685477580 read so far, a 7
        // still fits and gives INT64_MAX, while an 8 lowers the limit to 922337203685477579 and
        // sets the flag. The loop goes on so that the whole digit run is consumed.
        if (magnitude > (uint64_t(INT64_MAX) - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
        ++position;
    }
    // Without digits a sign is given back as well; after an overflow the cursor stays behind the
    // digits.
    if (position == digitsStart) {
        position = start;
        return std::nullopt;
    }
    if (overflow)
        return std::nullopt; // too long to be a valid number: never wrap
    // The magnitude is at most INT64_MAX here, so the negation cannot overflow.
    return negative ? -int64_t(magnitude) : int64_t(magnitude);
}

} // namespace davu
