// PDF's tokens read from bytes fetched on demand (PdfTokenizer.h).
#include "PdfTokenizer.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace davu::detail {

bool PdfTokenizer::Token::isUnsigned(int most) const
{
    // The first byte must be a digit because next() also gives kind integer to signed numbers:
    // "+5" is an integer but not unsigned. The limit counts bytes, leading zeros included, so
    // "00012" needs `most` to be at least 5.
    return kind == Kind::integer && !text.isEmpty() && text.size() <= most && isDigit(uchar(text[0]));
}

bool PdfTokenizer::isDelimiter(unsigned char c)
{
    return isSpace(c) || (c != 0 && std::strchr("()<>[]{}/%", c) != nullptr);
}

PdfTokenizer::PdfTokenizer(ReadAt read, qint64 size, qint64 window)
    : m_read(std::move(read)), m_size(std::max<qint64>(size, 0)), m_window(std::max<qint64>(window, 1))
{
}

PdfTokenizer::PdfTokenizer(QByteArrayView bytes) : m_size(bytes.size()), m_window(bytes.size()), m_memory(bytes)
{
}

bool PdfTokenizer::load(qint64 at)
{
    // Backwards, the window ends at `at`, so that a walk back over a run
    // reads each byte once; else it starts there.
    qint64 from = at;
    // With a window of 100 and a buffer that starts at 1000, asking for byte 999 loads 900 to 999,
    // while asking for byte 700, more than a window away, loads 700 to 799.
    if (at < m_bufferAt && at + m_window > m_bufferAt)
        from = std::max<qint64>(0, at + 1 - m_window);
    const qint64 length = std::min(m_window, m_size - from);
    m_buffer.resize(qsizetype(length));
    const qint64 n = m_read ? m_read(from, m_buffer.data(), length) : -1;
    m_buffer.resize(qsizetype(std::max<qint64>(n, 0)));
    m_bufferAt = from;
    // A short or failed read can leave `at` outside what arrived. byteAt then gives -1, which
    // every loop here takes as the end of the bytes.
    return at - from < m_buffer.size();
}

int PdfTokenizer::byteAt(qint64 at)
{
    if (at < 0 || at >= m_size)
        return -1;
    if (!m_memory.isNull())
        return uchar(m_memory[qsizetype(at)]);
    if ((at < m_bufferAt || at >= m_bufferAt + m_buffer.size()) && !load(at))
        return -1;
    return uchar(m_buffer[qsizetype(at - m_bufferAt)]);
}

QByteArray PdfTokenizer::bytes(qint64 from, qint64 length)
{
    // `from` is clamped first, since the room left for `length` depends on it: 20 bytes from 90 of
    // 100 become 10. The window's buffer and the position stay as they are.
    from = std::clamp<qint64>(from, 0, m_size);
    length = std::clamp<qint64>(length, 0, m_size - from);
    if (!m_memory.isNull())
        return m_memory.sliced(qsizetype(from), qsizetype(length)).toByteArray();
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    const qint64 n = m_read ? m_read(from, out.data(), length) : -1;
    out.resize(qsizetype(std::max<qint64>(n, 0)));
    return out;
}

qint64 PdfTokenizer::skipWhiteSpace()
{
    for (int c = byteAt(m_pos); c >= 0; c = byteAt(m_pos)) {
        if (c == '%') {
            // Stops on the end of line without taking it; the outer loop then passes over it as
            // white space.
            while (c >= 0 && c != '\n' && c != '\r')
                c = byteAt(++m_pos);
        } else if (isSpace(uchar(c))) {
            ++m_pos;
        } else {
            break;
        }
    }
    return m_pos;
}

PdfTokenizer::Token PdfTokenizer::next()
{
    Token token;
    token.offset = skipWhiteSpace();
    int c = byteAt(m_pos);
    if (c < 0)
        return token;
    // Keeps `c` equal to the byte at m_pos, which every branch below relies on to see what comes
    // next.
    const auto take = [&] {
        token.text += char(c);
        c = byteAt(++m_pos);
    };
    if (c == '/') {
        token.kind = Kind::name;
        c = byteAt(++m_pos);
        while (c >= 0 && !isDelimiter(uchar(c)))
            take();
        return token;
    }
    if (c == '(') {
        token.kind = Kind::string;
        int depth = 0;
        // The first pass takes the opening bracket and raises the depth to 1, hence a loop that
        // tests at its end. A byte after a backslash is taken uncounted, so "(a\)b)" is one
        // string. An unclosed string runs to the end of the bytes.
        do {
            if (c == '\\') {
                take();
                if (c < 0)
                    break;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')') {
                --depth;
            }
            take();
        } while (c >= 0 && depth > 0);
        return token;
    }
    if (c == '<' || c == '>') {
        const int first = c;
        take();
        // `c` is already the second byte here: "<<" and ">>" become one delimiter, "<>" an empty
        // hex string, and a ">" on its own a delimiter.
        if (c == first) {
            token.kind = Kind::delimiter;
            take();
        } else if (first == '<') {
            token.kind = Kind::string;
            while (c >= 0 && c != '>')
                take();
            if (c == '>')
                take();
        } else {
            token.kind = Kind::delimiter;
        }
        return token;
    }
    // `c` cannot be 0, which strchr would find at the end of its list: skipWhiteSpace has passed
    // over any NUL.
    if (std::strchr("[]{})", c)) {
        token.kind = Kind::delimiter;
        take();
        return token;
    }
    // A number ends where its digits do, as readers lex one: "0obj" is 0
    // and obj.
    const qint64 start = m_pos;
    if (c == '+' || c == '-')
        take();
    bool digits = false;
    bool point = false;
    int64_t value = 0;
    // A second point ends the number, so "1.2.3" reads as 1.2 and then .3.
    while (c >= 0 && (isDigit(uchar(c)) || (c == '.' && !point))) {
        if (c == '.') {
            point = true;
        } else {
            digits = true;
            const int d = c - '0';
            // The bound is tested before multiplying, so the sum cannot overflow; a number too
            // large goes to INT64_MAX and stays there. Digits after the point leave the value
            // alone: 12.7 has the value 12.
            value = !point && value <= (INT64_MAX - d) / 10 ? value * 10 + d : point ? value : INT64_MAX;
        }
        take();
    }
    if (digits) {
        token.kind = point ? Kind::real : Kind::integer;
        // A number held at INT64_MAX stays positive even with a minus sign before it.
        token.value = !token.text.isEmpty() && token.text[0] == '-' && value != INT64_MAX ? -value : value;
        return token;
    }
    // A run of regular bytes: a keyword.
    token.text.clear();
    // A sign or point without digits was no number, so the token is read again from its first
    // byte. Every delimiter has been dealt with above, so at least one byte is taken and next()
    // always moves on.
    m_pos = start;
    c = byteAt(m_pos);
    token.kind = Kind::keyword;
    while (c >= 0 && !isDelimiter(uchar(c)))
        take();
    return token;
}

PdfTokenizer::Token PdfTokenizer::peek()
{
    const qint64 at = m_pos;
    Token token = next();
    m_pos = at;
    return token;
}

bool PdfTokenizer::startsToken(qint64 at)
{
    if (at == 0)
        return true;
    const int before = byteAt(at - 1);
    return before >= 0 && isDelimiter(uchar(before));
}

qint64 PdfTokenizer::runStart(qint64 at, bool (*of)(unsigned char), qint64 most)
{
    qint64 from = at;
    // At the start of the bytes byteAt(-1) gives -1, which ends the walk.
    for (int c = byteAt(from - 1); c >= 0 && of(uchar(c)) && at - from < most; c = byteAt(from - 1))
        --from;
    return from;
}

std::optional<PdfTokenizer::ObjectHeader> PdfTokenizer::objectHeaderEndingAt(qint64 keyword)
{
    // A generation of at most five digits and a number of at most ten, with
    // a byte either side to tell a longer run.
    const qint64 genEnd = runStart(keyword, isSpace);
    // In "12 0 obj" with the keyword at 5, the generation runs from 3 to 4 and the number from 0
    // to 2. The limits are one digit above what objectHeader allows, so a run that is too long
    // reaches it and is refused.
    const qint64 genStart = runStart(genEnd, isDigit, 6);
    const qint64 numEnd = runStart(genStart, isSpace);
    const qint64 numStart = runStart(numEnd, isDigit, 11);
    if (genStart == genEnd || numEnd == genStart || numStart == numEnd)
        return std::nullopt;
    std::optional<ObjectHeader> header = objectHeader(numStart);
    // The forward reading has to arrive at the same keyword. It also applies the checks the walk
    // back leaves out: the value ranges, and that the number starts a token, which "x12 0 obj"
    // fails.
    if (!header || header->offset != numStart || header->end != keyword + 3)
        return std::nullopt;
    return header;
}

std::optional<PdfTokenizer::ObjectHeader> PdfTokenizer::objectHeader(qint64 at)
{
    seek(at);
    const Token num = next();
    // Ten digits can exceed an int, so the value is tested as well as the length before the cast
    // below.
    if (!num.isUnsigned(10) || num.value > INT_MAX || !startsToken(num.offset))
        return std::nullopt;
    const Token gen = next();
    if (!gen.isUnsigned(5) || gen.value > 65535)
        return std::nullopt;
    const Token obj = next();
    // The tokenizer does not end a keyword at control bytes such as a vertical tab, so the text
    // may go on after "obj". "object" is refused, its fourth byte being printable.
    if (obj.kind != Kind::keyword || !obj.text.startsWith("obj")
        || (obj.text.size() > 3 && uchar(obj.text[3]) >= 0x20))
        return std::nullopt;
    // Counted from the keyword's start, since the token's own end may lie beyond "obj".
    return ObjectHeader{int(num.value), int(gen.value), num.offset, obj.offset + 3};
}

} // namespace davu::detail
