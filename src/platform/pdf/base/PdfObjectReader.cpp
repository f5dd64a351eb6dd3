// PDF objects read from a tokenizer's tokens (PdfObjectReader.h).
#include "PdfObjectReader.h"

#include <climits>

namespace davu::detail {

namespace {

// Deeper nesting than this is hostile: it would only exhaust the stack.
constexpr int deepestNesting = 100;

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A name's bytes with each #xx written as the byte it stands for.
QByteArray decodedName(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "#41" becomes 4 * 16 + 1 = 65, the letter A. A "#" without two hex digits after it is
        // kept as it stands.
        if (text[i] == '#' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0
            && hexDigitValue(text[i + 2]) >= 0) {
            out += char(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A <hex> string's bytes: blanks passed over, a last odd digit followed by 0.
QByteArray decodedHex(const QByteArray& text)
{
    QByteArray out;
    int high = -1;
    // Starts past the "<". The closing ">" needs no check, as it is no hex digit and is passed
    // over like a blank. "<4A5>" gives the bytes 4A and 50.
    for (qsizetype i = 1; i < text.size(); ++i) {
        const int d = hexDigitValue(text[i]);
        if (d < 0)
            continue;
        if (high < 0) {
            high = d;
        } else {
            out += char(high * 16 + d);
            high = -1;
        }
    }
    if (high >= 0)
        out += char(high * 16);
    return out;
}

// A (literal) string's bytes: its escapes read, an end of line inside it
// read as a line feed.
QByteArray decodedLiteral(const QByteArray& text)
{
    QByteArray out;
    // A string that the data cuts off has no closing parenthesis to leave out.
    const qsizetype end = text.endsWith(')') ? text.size() - 1 : text.size();
    for (qsizetype i = 1; i < end; ++i) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < end && text[i + 1] == '\n')
                ++i;
            out += '\n';
            continue;
        }
        if (c != '\\' || i + 1 >= end) {
            out += c;
            continue;
        }
        c = text[++i];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        // A backslash before an end of line joins the two lines, so neither adds a byte. A CR LF
        // pair counts as one end of line.
        case '\r':
            if (i + 1 < end && text[i + 1] == '\n')
                ++i;
            break;
        case '\n':
            break;
        default:
            // An octal escape takes up to three digits: "\0534" is byte 43, a plus sign, followed
            // by the digit 4. The mask drops overflow, so "\777" gives 255.
            if (c >= '0' && c <= '7') {
                int code = c - '0';
                for (int k = 0; k < 2 && i + 1 < end && text[i + 1] >= '0' && text[i + 1] <= '7'; ++k)
                    code = code * 8 + (text[++i] - '0');
                out += char(code & 0xff);
            } else {
                // The backslash is dropped and the character kept, which also covers escaped
                // parentheses and the backslash itself.
                out += c;
            }
        }
    }
    return out;
}

} // namespace

const PdfObjectReader::Value* PdfObjectReader::Value::get(QByteArrayView key) const
{
    // Entries keep the order of the file, repeated keys included, so searching from the back finds
    // the last one written. A value that is no dictionary has no entries and gives null.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->first == key)
            return &entry->second;
    }
    return nullptr;
}

std::optional<PdfObjectReader::Value> PdfObjectReader::read()
{
    return readFrom(m_tokens.next(), 0);
}

std::optional<PdfObjectReader::Value> PdfObjectReader::readFrom(const Token& first, int depth)
{
    if (depth > deepestNesting)
        return std::nullopt;
    Value value;
    switch (first.kind) {
    case Kind::end:
        return std::nullopt;
    case Kind::integer: {
        // "12 0 R": a reference, else the number alone.
        const qint64 after = m_tokens.position();
        // Telling a reference from a number takes up to two tokens of lookahead. In "[12 0 5]" the
        // third token is not R, so the tokenizer goes back to just after 12 and the 0 is read next
        // as an item of its own.
        const Token gen = m_tokens.next();
        if (first.isUnsigned(10) && first.value <= INT_MAX && gen.isUnsigned(5) && gen.value <= 65535
            && m_tokens.next().isKeyword("R")) {
            value.type = Type::reference;
            value.integer = first.value;
            value.gen = int(gen.value);
            return value;
        }
        m_tokens.seek(after);
        value.type = Type::integer;
        value.integer = first.value;
        return value;
    }
    case Kind::real:
        value.type = Type::real;
        value.real = first.text.toDouble();
        return value;
    case Kind::name:
        value.type = Type::name;
        value.text = decodedName(first.text);
        return value;
    case Kind::string:
        value.type = Type::string;
        value.text = first.text.startsWith('(') ? decodedLiteral(first.text) : decodedHex(first.text);
        return value;
    case Kind::keyword:
        if (first.text == "null")
            return value;
        if (first.text == "true" || first.text == "false") {
            value.type = Type::boolean;
            // A boolean is kept as 1 or 0 in the integer field, where newObjectFromValue() reads
            // it.
            value.integer = first.text == "true";
            return value;
        }
        // Any other keyword, such as an "endobj" met too early, is no value and fails the whole
        // object around it.
        return std::nullopt;
    case Kind::delimiter:
        break;
    }
    if (first.text == "[") {
        value.type = Type::array;
        // Data that ends before the "]" cannot loop forever: readFrom() gives nothing for the end
        // token. The token is handed on because testing it for "]" has already consumed it.
        for (Token t = m_tokens.next(); !(t.kind == Kind::delimiter && t.text == "]"); t = m_tokens.next()) {
            std::optional<Value> item = readFrom(t, depth + 1);
            if (!item)
                return std::nullopt;
            value.items.push_back(std::move(*item));
        }
        return value;
    }
    if (first.text == "<<") {
        value.type = Type::dictionary;
        for (Token key = m_tokens.next(); !(key.kind == Kind::delimiter && key.text == ">>"); key = m_tokens.next()) {
            // A key must be a name. This also stops the loop at the end of the data.
            if (key.kind != Kind::name)
                return std::nullopt;
            std::optional<Value> item = readFrom(m_tokens.next(), depth + 1);
            if (!item)
                return std::nullopt;
            value.entries.emplace_back(decodedName(key.text), std::move(*item));
        }
        return value;
    }
    return std::nullopt;
}

std::optional<PdfObjectReader::Indirect> PdfObjectReader::readIndirect(qint64 at)
{
    const std::optional<PdfTokenizer::ObjectHeader> header = m_tokens.objectHeader(at);
    if (!header)
        return std::nullopt;
    m_tokens.seek(header->end);
    std::optional<Value> value = read();
    if (!value)
        return std::nullopt;
    Indirect object{*header, std::move(*value), 0};
    const qint64 after = m_tokens.position();
    const Token keyword = m_tokens.next();
    // Only a dictionary can open a stream. Otherwise the keyword is given back, leaving the
    // tokenizer at the end of the value, which PdfHeldObjects::standingAlone() takes as valueEnd.
    if (!object.value.is(Type::dictionary) || !keyword.isKeyword("stream")) {
        m_tokens.seek(after);
        return object;
    }
    // Data starts after the keyword's end of line: CR LF, LF or CR alone, with spaces before it
    // allowed. If "stream" ends at 206 and CR LF follows, the data is at 208. At most one end of
    // line is skipped, since a second would be part of the data.
    qint64 data = keyword.end();
    while (m_tokens.byteAt(data) == ' ')
        ++data;
    if (m_tokens.byteAt(data) == '\r')
        ++data;
    if (m_tokens.byteAt(data) == '\n')
        ++data;
    // A header always comes before the data, so a real offset is never 0 and 0 can mean no stream.
    object.dataAt = data;
    m_tokens.seek(data);
    return object;
}

} // namespace davu::detail
