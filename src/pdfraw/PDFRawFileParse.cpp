/*
 * Parses PDF values from a byte cursor and reads numbered objects through the cross-reference
 * entries. parseObject picks a reader by the first byte and leaves the rest to parseScalar, which
 * hands strings, names, arrays and dictionaries back to it. A stream with an indirect length goes
 * round again through resolveLength and readIndirect on the same ValueParser, so nesting depth and
 * the chain of length objects carry over. Errors travel as exceptions inside; the public functions
 * build a new ValueParser for a call and turn a Failure into a failed Result.
 */
#include "pdfraw/PDFRawFileData.h"

#include <algorithm>
#include <cmath>

namespace davu {
namespace pdfraw_detail {

namespace {

template <typename T>
T unwrap(Result<T, PDFRawError> r)
{
    if (!r.ok())
        fail(r.error());
    return std::move(r).value();
}

QString num(int64_t v)
{
    return QString::number(v);
}

// Takes back the step made by enter, also when an exception leaves the scope. Create it after
// enter, which throws before counting; a guard made earlier would lower the depth once too often.
struct DepthGuard {
    int& depth;
    ~DepthGuard() { --depth; }
};

} // namespace

// The test comes before the increment, so 256 open containers pass and one more inside them fails.
void ValueParser::enter(const PDFRawLexer& lx)
{
    if (m_depth >= kMaxNesting)
        failMalformed(QStringLiteral("lồng quá sâu tại offset ") + num(lx.position));
    ++m_depth;
}

PDFRawObject ValueParser::parseObject(PDFRawLexer& lx)
{
    lx.skipWhitespace();
    if (lx.atEnd())
        failMalformed(QStringLiteral("hết file giữa chừng"));
    const unsigned char c = lx.at(lx.position);
    switch (c) {
    case '(':
        return PDFRawObject::makeString(unwrap(lx.readLiteralString()));
    case '/':
        return PDFRawObject::makeName(lx.readName());
    case '[': {
        enter(lx);
        DepthGuard guard{m_depth};
        PDFRawArray elements;
        lx.readArrayElements([&] { elements.push_back(parseScalar(lx)); }, QStringLiteral("mảng không đóng"));
        return PDFRawObject::makeArray(std::move(elements));
    }
    case '<':
        if (lx.position + 1 < lx.size() && lx.at(lx.position + 1) == '<')
            return parseDictionaryOrStream(lx);
        return PDFRawObject::makeString(unwrap(lx.readHexString()));
    default:
        return parseScalar(lx);
    }
}

// Reads any value, not just scalars: a byte that starts a string, name, array or dictionary goes
// back to parseObject, which has a case for each of them, so the two cannot pass a byte back and
// forth for ever.
PDFRawObject ValueParser::parseScalar(PDFRawLexer& lx)
{
    lx.skipWhitespace();
    if (lx.atEnd())
        failMalformed(QStringLiteral("hết file giữa chừng"));
    const unsigned char c = lx.at(lx.position);
    const auto strange = [&] { failMalformed(QStringLiteral("token lạ tại offset ") + num(lx.position)); };
    if (c == 'f' || c == 'n' || c == 't') {
        if (c == 'f' && lx.consumeKeyword("false"))
            return PDFRawObject::makeBool(false);
        if (c == 'n' && lx.consumeKeyword("null"))
            return PDFRawObject();
        if (c == 't' && lx.consumeKeyword("true"))
            return PDFRawObject::makeBool(true);
        // Words such as "nullx" end here. Whitespace is already skipped, so a failed
        // consumeKeyword has not moved the cursor and the message gives the token's own offset.
        strange();
    }
    const bool numberStart = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!numberStart) {
        if (c == '(' || c == '/' || c == '<' || c == '[')
            return parseObject(lx);
        strange();
    }
    const PDFRawLexer::Number number = unwrap(lx.readNumber());
    if (!number.isInteger)
        return PDFRawObject::makeReal(number.value);
    // Integers pass through a double, as the number syntax allows any length;
    // one beyond the 64-bit range stays a real rather than wrapping.
    if (!(std::fabs(number.value) < 9223372036854775808.0))
        return PDFRawObject::makeReal(number.value);
    const auto value = static_cast<int64_t>(number.value);
    // An integer may begin a reference, so the next tokens are tried and the cursor is put back if
    // they do not fit. "12 0 R" becomes a reference; in "[1 2 3]" the 2 is read after the 1, no R
    // follows, and the 2 is read again as the next element.
    const int64_t afterNumber = lx.position;
    if (auto gen = lx.readInteger(); gen && *gen >= 0) {
        lx.skipWhitespace();
        // The boundary test keeps "1 0 RG" from being taken as a reference.
        if (!lx.atEnd() && lx.at(lx.position) == 'R' && lx.isTokenBoundary(lx.position + 1)) {
            ++lx.position;
            return PDFRawObject::makeReference(value, *gen);
        }
    }
    lx.position = afterNumber;
    return PDFRawObject::makeInteger(value);
}

// Expects the cursor on "<<", which it steps over without a test. The result is a stream when the
// keyword "stream" follows the closing ">>".
PDFRawObject ValueParser::parseDictionaryOrStream(PDFRawLexer& lx)
{
    enter(lx);
    DepthGuard guard{m_depth};
    lx.position += 2; // "<<"
    PDFRawDictionary dict;
    for (;;) {
        lx.skipWhitespace();
        if (lx.size() - lx.position < 2)
            failMalformed(QStringLiteral("dict không đóng"));
        const unsigned char c = lx.at(lx.position);
        if (c == '/') {
            std::string key = lx.readName();
            PDFRawObject value = parseScalar(lx);
            // A repeated key keeps its last value: "<< /A 1 /A 2 >>" ends with 2.
            dict.insert_or_assign(std::move(key), std::move(value));
        } else if (c == '>' && lx.at(lx.position + 1) == '>') {
            lx.position += 2;
            break;
        } else {
            failMalformed(QStringLiteral("key dict phải là name (offset ") + num(lx.position) + QStringLiteral(")"));
        }
    }
    const int64_t afterDict = lx.position;
    if (!lx.consumeKeyword("stream")) {
        // consumeKeyword skips whitespace even when it does not match, so the cursor is put back
        // right behind ">>".
        lx.position = afterDict;
        return PDFRawObject::makeDictionary(std::move(dict));
    }
    if (!lx.atEnd() && lx.at(lx.position) == '\r')
        ++lx.position;
    if (!lx.atEnd() && lx.at(lx.position) == '\n')
        ++lx.position;
    const int64_t start = lx.position;

    std::optional<int64_t> length;
    if (auto it = dict.find("Length"); it != dict.end())
        length = resolveLength(it->second);
    int64_t end = -1;
    // Comparing with the remaining bytes avoids the overflow that adding a huge length to start
    // could cause. With 1000 bytes and start 900, a length of 100 is used and 101 leads to the
    // search.
    if (length && *length >= 0 && *length <= lx.size() - start) {
        end = start + *length;
    } else {
        auto found = firstIndexOfBytes(lx.bytes, "endstream", start);
        if (!found)
            failMalformed(QStringLiteral("stream không có endstream"));
        end = *found;
        // One line end before "endstream" is not part of the data. LF goes first, then CR, so
        // "abc\r\n" gives "abc"; the tests against start stop an empty stream from getting a
        // negative size.
        if (end > start && lx.at(end - 1) == '\n')
            --end;
        if (end > start && lx.at(end - 1) == '\r')
            --end;
    }
    QByteArray data = lx.bytes.mid(start, end - start);
    lx.position = end;
    const int64_t afterData = lx.position;
    if (!lx.consumeKeyword("endstream"))
        lx.position = afterData;
    return PDFRawObject::makeStream(std::move(dict), std::move(data));
}

std::optional<int64_t> ValueParser::resolveLength(const PDFRawObject& length)
{
    if (!length.isReference())
        return length.intValue();
    const int64_t target = length.reference().objNum;
    // A length that leads back to an object already being read for a length,
    // or through too many further lengths, is unusable: fall back to the
    // "endstream" search instead of recursing.
    if (int(m_lengthChain.size()) >= kMaxLengthIndirection
        || std::find(m_lengthChain.begin(), m_lengthChain.end(), target) != m_lengthChain.end())
        return std::nullopt;
    // Being on the chain is what makes a loop visible. If object 5 is a stream with "/Length 5 0
    // R", the first visit pushes 5, the nested read finds 5 there and gets none, and both reads
    // end by searching for "endstream".
    m_lengthChain.push_back(target);
    struct Pop {
        std::vector<int64_t>& chain;
        ~Pop() { chain.pop_back(); }
    } pop{m_lengthChain};
    PDFRawObject resolved;
    // An unused number gives none, while a malformed length object throws through to the public
    // call.
    if (!readIndirect(target, resolved, nullptr))
        return std::nullopt;
    return resolved.intValue();
}

// False means unlisted or freed, and out is then untouched; a listed object that cannot be read
// throws instead.
bool ValueParser::readIndirect(int64_t objNum, PDFRawObject& out, std::optional<QByteArray>* rawBytes)
{
    auto it = m_data.xrefEntries.find(objNum);
    if (it == m_data.xrefEntries.end() || m_data.freedObjects.count(objNum))
        return false;
    const int64_t offset = it->second.offset;
    const auto badHeader = [&] {
        failMalformed(QStringLiteral("object ") + num(objNum) + QStringLiteral(": header sai tại offset ") + num(offset));
    };
    if (offset < 0 || offset >= m_data.bytes.size())
        badHeader();
    PDFRawLexer lx{m_data.bytes, offset};
    const auto number = lx.readInteger();
    // The number in the file must match the one asked for, so a wrong offset fails instead of
    // giving another object's value.
    if (!number || *number != objNum)
        badHeader();
    if (!lx.readInteger())
        badHeader();
    if (!lx.consumeKeyword("obj"))
        badHeader();
    out = parseObject(lx);
    if (rawBytes) {
        if (lx.consumeKeyword("endobj"))
            *rawBytes = m_data.bytes.mid(offset, lx.position - offset);
        else
            rawBytes->reset();
    }
    return true;
}

} // namespace pdfraw_detail

namespace {

template <typename F>
auto catchRaw(F&& f) -> Result<decltype(f()), PDFRawError>
{
    using R = Result<decltype(f()), PDFRawError>;
    try {
        return R(f());
    } catch (const pdfraw_detail::Failure& failure) {
        return R::failure(failure.error);
    }
}

} // namespace

// The caller's cursor moves with the parse and, on failure, stays where parsing stopped.
Result<PDFRawObject, PDFRawError> PDFRawFile::parseObject(PDFRawLexer& lexer) const
{
    return catchRaw([&] { return pdfraw_detail::ValueParser(*d).parseObject(lexer); });
}

Result<PDFRawObject, PDFRawError> PDFRawFile::parseScalar(PDFRawLexer& lexer) const
{
    return catchRaw([&] { return pdfraw_detail::ValueParser(*d).parseScalar(lexer); });
}

Result<PDFRawObject, PDFRawError> PDFRawFile::parseDictionaryOrStream(PDFRawLexer& lexer) const
{
    return catchRaw([&] { return pdfraw_detail::ValueParser(*d).parseDictionaryOrStream(lexer); });
}

Result<std::optional<PDFRawObject>, PDFRawError> PDFRawFile::object(int64_t objNum) const
{
    return catchRaw([&]() -> std::optional<PDFRawObject> {
        PDFRawObject out;
        if (!pdfraw_detail::ValueParser(*d).readIndirect(objNum, out, nullptr))
            return std::nullopt;
        return out;
    });
}

Result<std::optional<PDFRawFile::ObjectWithRange>, PDFRawError> PDFRawFile::objectWithRange(int64_t objNum) const
{
    return catchRaw([&]() -> std::optional<ObjectWithRange> {
        ObjectWithRange out;
        if (!pdfraw_detail::ValueParser(*d).readIndirect(objNum, out.object, &out.rawBytes))
            return std::nullopt;
        return out;
    });
}

std::optional<int64_t> lastIndexOfBytes(const QByteArray& data, QByteArrayView pattern, int64_t start)
{
    if (pattern.isEmpty())
        return std::nullopt;
    start = std::max<int64_t>(start, 0);
    // The last hit in the whole data is enough: if it lies before start, there is no later one.
    const qsizetype at = QByteArrayView(data).lastIndexOf(pattern);
    if (at < 0 || at < start)
        return std::nullopt;
    return at;
}

std::optional<int64_t> firstIndexOfBytes(const QByteArray& data, QByteArrayView pattern, int64_t start)
{
    if (pattern.isEmpty() || start < 0 || start > data.size())
        return std::nullopt;
    const qsizetype at = QByteArrayView(data).indexOf(pattern, start);
    if (at < 0)
        return std::nullopt;
    return at;
}

} // namespace davu
