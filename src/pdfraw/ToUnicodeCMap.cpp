/*
 * Reads a ToUnicode CMap into a map from character code to text, and writes such a map back as
 * CMap source. parse has ContentOperation split the data into operators with their operands, and
 * Reading turns the operands of endbfchar and endbfrange into entries through codeOf and textOf. A
 * malformed entry is skipped, while passing a size limit rejects the whole CMap. write spells
 * ranges out, so the text it gives need not resemble what was parsed.
 */
#include "pdfraw/ToUnicodeCMap.h"

#include "pdfraw/ContentOperation.h"

namespace davu {

namespace {

// A range holds no more codes than two bytes give; a map no more than this.
constexpr uint32_t maxRangeLength = 0x10000;
// Bounds the total over all sections, since many ranges that are each within maxRangeLength could
// still add up to a huge map.
constexpr size_t maxEntries = 0x40000;

// Reads a string of one to four bytes as a big-endian number: the bytes 01 2C give 0x012C, which
// is 300. The length is not kept, so 41 and 00 41 give the same code.
std::optional<uint32_t> codeOf(const PDFRawObject& value)
{
    const QByteArray bytes = value.string();
    if (!value.isString() || bytes.isEmpty() || bytes.size() > 4)
        return std::nullopt;
    uint32_t code = 0;
    for (char byte : bytes)
        code = (code << 8) | quint8(byte);
    return code;
}

// UTF-16BE text; none for a value of an odd length.
std::optional<QString> textOf(const PDFRawObject& value)
{
    const QByteArray bytes = value.string();
    if (!value.isString() || bytes.size() % 2 != 0)
        return std::nullopt;
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i < bytes.size(); i += 2)
        text.append(QChar(char16_t((quint8(bytes[i]) << 8) | quint8(bytes[i + 1]))));
    return text;
}

// Pads with zeros on the left, so 0x41 with 4 digits gives "0041". A value that needs more digits
// is written in full, not cut.
QByteArray hex(uint32_t value, int digits)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

class Reading {
public:
    ToUnicodeCMap map;

    bool bfchar(const std::vector<PDFRawObject>& operands)
    {
        // Operands come in pairs of code and text; one left over at the end is ignored.
        for (size_t i = 0; i + 1 < operands.size(); i += 2) {
            const std::optional<uint32_t> code = codeOf(operands[i]);
            const std::optional<QString> text = textOf(operands[i + 1]);
            if (code && text && !put(*code, *text))
                return false;
        }
        return true;
    }

    bool bfrange(const std::vector<PDFRawObject>& operands)
    {
        // Operands come in threes: low code, high code and target. The target is either an array
        // with one text per code or a single text for the low code.
        for (size_t i = 0; i + 2 < operands.size(); i += 3) {
            const std::optional<uint32_t> low = codeOf(operands[i]);
            const std::optional<uint32_t> high = codeOf(operands[i + 1]);
            if (!low || !high || *high < *low)
                continue;
            // The difference is one less than the number of codes, so >= still admits a full range
            // of 0x10000 codes. Checking here also keeps the loop below short.
            if (*high - *low >= maxRangeLength)
                return false;
            const PDFRawObject& target = operands[i + 2];
            const std::optional<QString> first = target.isArray() ? std::nullopt : textOf(target);
            // With low 0x10, high 0x12 and the text "A", the codes 0x10, 0x11 and 0x12 read as
            // "A", "B" and "C". Codes beyond the end of a target array get no entry.
            for (uint32_t k = 0; k <= *high - *low; ++k) {
                std::optional<QString> text;
                if (target.isArray() && k < target.array().size()) {
                    text = textOf(target.array()[k]);
                } else if (first && !first->isEmpty()) {
                    // The last unit counts on through the range.
                    text = *first;
                    (*text)[text->size() - 1] = QChar(char16_t(first->back().unicode() + k));
                }
                if (text && !put(*low + k, *text))
                    return false;
            }
        }
        return true;
    }

private:
    bool put(uint32_t code, const QString& text)
    {
        // A code given twice keeps its last text and counts once towards the limit.
        map.text.insert_or_assign(code, text);
        return map.text.size() <= maxEntries;
    }
};

} // namespace

std::optional<ToUnicodeCMap> ToUnicodeCMap::parse(const QByteArray& data)
{
    auto operations = ContentOperation::parse(data);
    if (!operations.ok())
        return std::nullopt;
    Reading reading;
    for (const ContentOperation& op : operations.value()) {
        // Operands stand before their operator, so the entries of a section arrive with its end
        // operator. The first string's length sets codeBytes, and a later section replaces it;
        // without one the default of 2 stays.
        if (op.name == "endcodespacerange" && !op.operands.empty() && op.operands.front().isString()) {
            const qsizetype length = op.operands.front().string().size();
            if (length >= 1 && length <= 4)
                reading.map.codeBytes = int(length);
        } else if (op.name == "endbfchar" && !reading.bfchar(op.operands)) {
            return std::nullopt;
        } else if (op.name == "endbfrange" && !reading.bfrange(op.operands)) {
            return std::nullopt;
        }
    }
    if (reading.map.text.empty())
        return std::nullopt;
    return reading.map;
}

QByteArray ToUnicodeCMap::write() const
{
    // Two hex digits for each byte of a code. The code space below runs from zero to the largest
    // code of that length, FFFF for two bytes; four bytes need their own case because shifting a
    // 32-bit value by 32 is undefined.
    const int digits = 2 * codeBytes;
    QByteArray out = "/CIDInit /ProcSet findresource begin\n"
                     "12 dict begin\n"
                     "begincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n"
                     "/CMapType 2 def\n"
                     "1 begincodespacerange\n<"
                     + hex(0, digits) + "> <" + hex(codeBytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * codeBytes)) - 1, digits)
                     + ">\nendcodespacerange\n";
    // At most 100 entries to a section.
    auto it = text.begin();
    // The section is built before its header because the count has to come first. 250 entries give
    // sections of 100, 100 and 50.
    while (it != text.end()) {
        QByteArray section;
        int count = 0;
        for (; it != text.end() && count < 100; ++it, ++count) {
            section += '<' + hex(it->first, digits) + "> <";
            for (QChar unit : it->second)
                section += hex(unit.unicode(), 4);
            section += ">\n";
        }
        out += QByteArray::number(count) + " beginbfchar\n" + section + "endbfchar\n";
    }
    out += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
    return out;
}

} // namespace davu
