/*
 * Turns the bytes of a content stream into a list of operators, each with its operands and its
 * byte range. The parse loop gathers operands in a pending list until an operator arrives and
 * takes them over; an inline image is swallowed whole as one BI operation. The helpers share the
 * lexer's position as their cursor, so each must leave it just past what it read. Failures travel
 * as a thrown Failure through the nested calls and become an error value only in parse, which then
 * gives back no operations at all.
 */
#include "pdfraw/ContentOperation.h"

#include <cmath>

namespace davu {

using pdfraw_detail::failMalformed;

namespace {

// Arrays and dictionaries nest without limit in the grammar; refuse input
// deeper than any real content stream rather than exhaust the stack.
constexpr int kMaxNesting = 256;
// Each parsed item (operator, operand, array element, dictionary value)
// costs a hundred bytes or more, while its source may be two bytes of
// inflated text: a small file could ask for gigabytes. Far more than any
// real page holds.
constexpr int64_t kMaxItems = 2'000'000;

// Lets the recursive readers go on without checking each result: a lexer error is thrown here and
// caught in parse.
template <typename T>
T unwrap(Result<T, PDFRawError> r)
{
    if (!r.ok())
        pdfraw_detail::fail(r.error());
    return std::move(r).value();
}

bool endsOperator(unsigned char c)
{
    if (PDFRawLexer::isWhitespace(c))
        return true;
    switch (c) {
    case '%': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

// Arrays and dictionaries call this before they descend. The outermost has depth 0, so 256 levels
// pass and the 257th is refused.
void checkDepth(const PDFRawLexer& lx, int depth)
{
    if (depth >= kMaxNesting)
        failMalformed(QStringLiteral("lồng quá sâu tại offset ") + QString::number(lx.position));
}

// A null budget means no limit. Dictionary keys are not charged, only their values.
void spend(const PDFRawLexer& lx, int64_t* budget)
{
    if (budget && --*budget < 0)
        failMalformed(QStringLiteral("content stream quá nhiều phần tử tại offset ") + QString::number(lx.position));
}

} // namespace

std::optional<std::vector<double>> ContentOperation::lastNumbers(size_t count) const
{
    if (operands.size() < count)
        return std::nullopt;
    std::vector<double> out;
    out.reserve(count);
    for (size_t i = operands.size() - count; i < operands.size(); ++i) {
        const std::optional<double> v = operands[i].numberValue();
        if (!v)
            return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// Picks the kind of operand from its first byte. The null, true and false cases serve values
// inside arrays, dictionaries and inline images, since parse handles those words itself at the top
// level. What matches nothing is tried as a number.
PDFRawObject ContentOperation::readOperand(PDFRawLexer& lx, int depth, int64_t* budget)
{
    spend(lx, budget);
    lx.skipWhitespace();
    if (!lx.atEnd()) {
        const unsigned char c = lx.at(lx.position);
        switch (c) {
        case '(':
            return PDFRawObject::makeString(unwrap(lx.readLiteralString()));
        case '/':
            return PDFRawObject::makeName(lx.readName());
        case '<':
            if (lx.position + 1 < lx.size() && lx.at(lx.position + 1) == '<')
                return readDictionary(lx, depth, budget);
            return PDFRawObject::makeString(unwrap(lx.readHexString()));
        case '[': {
            checkDepth(lx, depth);
            PDFRawArray elements;
            lx.readArrayElements([&] { elements.push_back(readOperand(lx, depth + 1, budget)); },
                                 QStringLiteral("mảng TJ không đóng"));
            return PDFRawObject::makeArray(std::move(elements));
        }
        case 'n':
            if (lx.consumeKeyword("null"))
                return PDFRawObject();
            break;
        case 't':
            if (lx.consumeKeyword("true"))
                return PDFRawObject::makeBool(true);
            break;
        case 'f':
            if (lx.consumeKeyword("false"))
                return PDFRawObject::makeBool(false);
            break;
        default:
            break;
        }
    }
    const PDFRawLexer::Number number = unwrap(lx.readNumber());
    // An integer beyond 64 bits is kept as a real instead of wrapping.
    if (number.isInteger && std::fabs(number.value) < 9223372036854775808.0)
        return PDFRawObject::makeInteger(static_cast<int64_t>(number.value));
    return PDFRawObject::makeReal(number.value);
}

PDFRawObject ContentOperation::readDictionary(PDFRawLexer& lx, int depth, int64_t* budget)
{
    checkDepth(lx, depth);
    lx.position += 2; // "<<"
    lx.skipWhitespace();
    PDFRawDictionary dict;
    for (;;) {
        // Two bytes must remain so that the look at the second '>' below stays inside the data.
        if (lx.size() - lx.position < 2)
            failMalformed(QStringLiteral("dict không đóng"));
        const unsigned char c = lx.at(lx.position);
        if (c == '/') {
            std::string key = lx.readName();
            PDFRawObject value = readOperand(lx, depth + 1, budget);
            // A repeated key keeps its last value.
            dict.insert_or_assign(std::move(key), std::move(value));
            lx.skipWhitespace();
        } else if (c == '>' && lx.at(lx.position + 1) == '>') {
            lx.position += 2;
            return PDFRawObject::makeDictionary(std::move(dict));
        } else {
            failMalformed(QStringLiteral("key dict content stream phải là name"));
        }
    }
}

// Runs with the lexer just past BI and returns the offset just past EI. The parameters are read
// only to step over them. In "BI /W 1 ID xx EI Q" the data starts at 11, EI is at 14 and the
// result is 16.
int64_t ContentOperation::skipInlineImage(PDFRawLexer& lx, int64_t* budget)
{
    const auto noId = [] { failMalformed(QStringLiteral("BI không có ID")); };
    lx.skipWhitespace();
    if (lx.atEnd())
        noId();
    for (;;) {
        if (lx.position + 1 < lx.size() && lx.at(lx.position) == 'I' && lx.at(lx.position + 1) == 'D'
            && lx.isTokenBoundary(lx.position + 2)) {
            lx.position += 2;
            break;
        }
        const int64_t before = lx.position;
        readOperand(lx, 0, budget);
        lx.skipWhitespace();
        if (lx.atEnd())
            noId();
        if (lx.position == before)
            noId(); // cannot happen: an operand always consumes bytes
    }
    // One white-space byte ends ID; a second one may already be image data and stays.
    if (!lx.atEnd() && PDFRawLexer::isWhitespace(lx.at(lx.position)))
        ++lx.position;
    const int64_t start = lx.position;
    const int64_t n = lx.size();
    const auto noEi = [] { failMalformed(QStringLiteral("inline image không có EI")); };
    if (n - start < 2)
        noEi();
    const char* d = lx.bytes.constData();
    // The search uses no data length, so EI counts only with white space before it and white space
    // or the end after it. A chance "EI" inside other bytes, as in xEIy, is passed over. The byte
    // before the start may serve as the leading space, so an empty image ends too.
    for (int64_t i = start; i + 1 < n; ++i) {
        if (d[i] == 'E' && d[i + 1] == 'I' && i >= 1
            && PDFRawLexer::isWhitespace(static_cast<unsigned char>(d[i - 1]))
            && (i + 2 == n || PDFRawLexer::isWhitespace(static_cast<unsigned char>(d[i + 2])))) {
            lx.position = i + 2;
            return i + 2;
        }
    }
    noEi();
    return n;
}

Result<std::vector<ContentOperation>, PDFRawError> ContentOperation::parse(const QByteArray& data)
{
    using R = Result<std::vector<ContentOperation>, PDFRawError>;
    std::vector<ContentOperation> ops;
    try {
        PDFRawLexer lx{data, 0};
        const int64_t n = lx.size();
        const char* d = data.constData();
        std::vector<PDFRawObject> pending;
        int64_t firstStart = -1;
        int64_t budget = kMaxItems;
        for (;;) {
            lx.skipWhitespace();
            // Operands left without an operator at the end of the data are dropped.
            if (lx.atEnd())
                break;
            const unsigned char b = lx.at(lx.position);
            const bool operandStart = (b >= '0' && b <= '9') || b == '(' || b == '+' || b == '-' || b == '.'
                || b == '/' || b == '<' || b == '[';
            if (operandStart) {
                const int64_t start = lx.position;
                pending.push_back(readOperand(lx, 0, &budget));
                if (firstStart < 0)
                    firstStart = start;
                continue;
            }
            const int64_t tokenStart = lx.position;
            int64_t end = tokenStart;
            while (end < n) {
                const auto c = static_cast<unsigned char>(d[end]);
                if (c < 126 && endsOperator(c))
                    break;
                ++end;
            }
            // A stray closing bracket or brace lands here: it starts no operand and ends an
            // operator at once, so without this the loop would never move on.
            if (end == tokenStart)
                failMalformed(QStringLiteral("byte lạ trong content stream tại ") + QString::number(tokenStart));
            std::string name(d + tokenStart, size_t(end - tokenStart));
            for (char c : name) {
                if (static_cast<unsigned char>(c) >= 128) {
                    name.clear();
                    break;
                }
            }
            lx.position = end;
            spend(lx, &budget);
            // These words scan like operators but are operands, so they wait for the next real
            // operator.
            if (name == "true" || name == "false" || name == "null") {
                pending.push_back(name == "null" ? PDFRawObject() : PDFRawObject::makeBool(name == "true"));
                if (firstStart < 0)
                    firstStart = tokenStart;
                continue;
            }
            ContentOperation op;
            // "1 0 0 RG" gives 0 to 8: the range starts at the first operand, not at RG, which is
            // at 6.
            op.range.lowerBound = firstStart >= 0 ? firstStart : tokenStart;
            if (name == "BI") {
                op.name = std::move(name);
                op.range.upperBound = skipInlineImage(lx, &budget);
            } else {
                op.name = std::move(name);
                op.operands = std::move(pending);
                op.range.upperBound = end;
            }
            ops.push_back(std::move(op));
            // Needed after the move, and for BI, which leaves the pending operands untaken.
            pending.clear();
            firstStart = -1;
        }
    } catch (const pdfraw_detail::Failure& failure) {
        return R::failure(failure.error);
    }
    return ops;
}

} // namespace davu
