/*
 * Reads code mappings from a CMap in two passes. nextToken() turns the bytes into a flat list of
 * hex strings, integers and keywords; parse() then walks that list, and each section keyword
 * decides which token pattern the entries after it must have. Matching entries go into the result,
 * while anything else is stepped over one token at a time until an end keyword or the end of the
 * list.
 */
#include "pagetext/CMapParser.h"

#include <QString>
#include <charconv>
#include <string>
#include <vector>

namespace davu {

namespace {

struct Token {
    enum class Kind { hex, integer, keyword } kind = Kind::keyword;
    uint64_t value = 0; // hex value or integer bits
    int bytes = 0;      // hex only
    int64_t integer = 0;
    QString keyword;
};

bool isWhite(char c)
{
    return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool isDelimiter(char c)
{
    switch (c) {
    case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

enum class Step { token, skip, end };

// Moves pos past what it read. On token, out is overwritten whole; on skip, pos has still advanced
// but out is untouched, so the caller just calls again. End means only white space was left.
Step nextToken(const QByteArray& data, qsizetype& pos, Token& out)
{
    const qsizetype n = data.size();
    while (pos < n && isWhite(data[pos]))
        ++pos;
    if (pos >= n)
        return Step::end;
    const char c = data[pos];
    if (c == '<') {
        ++pos;
        uint64_t value = 0;
        int digits = 0;
        while (pos < n && data[pos] != '>') {
            const char h = data[pos++];
            int v = -1;
            if (h >= '0' && h <= '9') v = h - '0';
            else if (h >= 'A' && h <= 'F') v = h - 'A' + 10;
            else if (h >= 'a' && h <= 'f') v = h - 'a' + 10;
            // Characters that are not hex digits, such as line breaks inside the brackets, are
            // passed over and not counted.
            if (v >= 0) {
                value = (value << 4) | uint64_t(v);
                ++digits;
            }
        }
        if (pos < n)
            ++pos; // past ">"
        out = Token{};
        out.kind = Token::Kind::hex;
        out.value = value;
        // Rounds digits up to whole bytes: four digits give 2, and an empty string still counts as
        // 1.
        out.bytes = std::max(1, (digits + 1) / 2);
        return Step::token;
    }
    if (c == '%') {
        while (pos < n && data[pos] != '\n' && data[pos] != '\r')
            ++pos;
        return Step::skip;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
        const qsizetype start = pos++;
        while (pos < n && data[pos] >= '0' && data[pos] <= '9')
            ++pos;
        int64_t v = 0;
        const char* first = data.constData() + start;
        const char* last = data.constData() + pos;
        auto [ptr, ec] = std::from_chars(first, last, v);
        // A lone minus sign or a number beyond 64 bits gives no token; pos is already behind it,
        // so scanning goes on.
        if (ec != std::errc() || ptr != last)
            return Step::skip;
        out = Token{};
        out.kind = Token::Kind::integer;
        out.integer = v;
        return Step::token;
    }
    // Only the sign itself is dropped: a name after a slash comes out as a keyword, and array
    // items as ordinary tokens.
    if (isDelimiter(c)) {
        ++pos;
        return Step::skip;
    }
    const qsizetype start = pos;
    while (pos < n && !isWhite(data[pos]) && !isDelimiter(data[pos]))
        ++pos;
    out = Token{};
    out.kind = Token::Kind::keyword;
    out.keyword = QString::fromUtf8(data.constData() + start, pos - start);
    return Step::token;
}

bool isKeyword(const Token& t) { return t.kind == Token::Kind::keyword; }
bool isHex(const Token& t) { return t.kind == Token::Kind::hex; }
bool isInt(const Token& t) { return t.kind == Token::Kind::integer; }

} // namespace

std::optional<CMapRanges> CMapParser::parse(const QByteArray& data)
{
    std::vector<Token> tokens;
    qsizetype pos = 0;
    Token token;
    // Bounds memory on large input; once the limit is reached, parsing goes on with the tokens
    // read so far.
    while (tokens.size() < size_t(maxTokens)) {
        const Step step = nextToken(data, pos, token);
        if (step == Step::end)
            break;
        if (step == Step::token)
            tokens.push_back(std::move(token));
    }
    if (tokens.empty())
        return std::nullopt;

    CMapRanges result;
    // Zero marks that no codespace range has been seen, which the check at the end relies on.
    result.bytesPerCode = 0;
    const size_t count = tokens.size();
    size_t i = 0;
    while (i < count) {
        const Token& t = tokens[i];
        if (!isKeyword(t)) {
            ++i;
            continue;
        }
        if (t.keyword == QLatin1String("begincodespacerange")) {
            size_t j = i + 1;
            while (j + 1 < count) {
                const Token& a = tokens[j];
                if (isKeyword(a) && a.keyword == QLatin1String("endcodespacerange"))
                    break;
                if (isHex(a) && isHex(tokens[j + 1])) {
                    // The widest low bound wins: after <00> <80> and <8140> <9ffc> the result is
                    // 2.
                    result.bytesPerCode = std::max(result.bytesPerCode, a.bytes);
                    j += 2;
                } else {
                    ++j;
                }
            }
            // j rests on the end keyword or near the end of the list; the outer loop passes over
            // an end keyword like any other unknown one.
            i = j;
        } else if (t.keyword == QLatin1String("begincidrange") || t.keyword == QLatin1String("beginbfrange")) {
            size_t j = i + 1;
            while (j + 2 < count) {
                const Token& a = tokens[j];
                if (isKeyword(a) && a.keyword.startsWith(QLatin1String("end")))
                    break;
                const Token& b = tokens[j + 1];
                const Token& c = tokens[j + 2];
                // Requiring b to be no less than a keeps the unsigned subtraction below from
                // wrapping.
                if (isHex(a) && isHex(b) && isInt(c) && b.value >= a.value) {
                    // Caps a range at 70000 codes: <0000> to <ffff> differs by 65535 and is kept,
                    // a wider one is not stored.
                    if (b.value - a.value > 69999) {
                        ++j;
                    } else {
                        result.ranges.push_back({int64_t(a.value), int64_t(b.value), c.integer});
                        j += 3;
                    }
                } else {
                    ++j;
                }
            }
            i = j;
        } else if (t.keyword == QLatin1String("begincidchar") || t.keyword == QLatin1String("beginbfchar")) {
            size_t j = i + 1;
            while (j + 1 < count) {
                const Token& a = tokens[j];
                if (isKeyword(a) && a.keyword.startsWith(QLatin1String("end")))
                    break;
                if (isHex(a) && isInt(tokens[j + 1])) {
                    // A code listed twice keeps its last value.
                    result.singles[int64_t(a.value)] = tokens[j + 1].integer;
                    j += 2;
                } else {
                    ++j;
                }
            }
            i = j;
        } else {
            ++i;
        }
    }
    // Without a codespace range the code width is unknown, so the mappings read are given up too.
    if (result.bytesPerCode < 1)
        return std::nullopt;
    return result;
}

} // namespace davu
