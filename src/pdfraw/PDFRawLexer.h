#pragma once

#include "pdfraw/PDFRawError.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace davu {

// Byte cursor over PDF token syntax, shared by the file reader and the
// content-stream tokenizer so both agree on what a token is. Cheap to copy:
// a caller looks ahead on a copy.
struct PDFRawLexer {
    QByteArray bytes;
    int64_t position = 0;

    struct Number {
        double value = 0;
        bool isInteger = false;
    };

    static bool isWhitespace(unsigned char c)
    {
        return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
    }
    static bool isDelimiter(unsigned char c)
    {
        switch (c) {
        case '(': case ')': case '<': case '>': case '[': case ']':
        case '{': case '}': case '/': case '%':
            return true;
        default:
            return false;
        }
    }

    int64_t size() const { return bytes.size(); }
    bool atEnd() const { return position >= size(); }
    // Byte at an index; only valid inside the data.
    unsigned char at(int64_t i) const { return static_cast<unsigned char>(bytes.constData()[i]); }

    void skipWhitespace();
    bool isTokenBoundary(int64_t index) const;
    bool consumeKeyword(std::string_view keyword);
    // Name without its "/", #XX decoded, as UTF-8 text (ISO Latin-1 when the
    // bytes are not UTF-8). Never fails.
    std::string readName();
    Result<QByteArray, PDFRawError> readLiteralString();
    Result<QByteArray, PDFRawError> readHexString();
    Result<Number, PDFRawError> readNumber();
    // None when there are no digits, or when they do not fit 64 bits.
    std::optional<int64_t> readInteger();

    // Walks an array whose "[" is at the cursor: calls readElement with the
    // cursor at each element and leaves the cursor past the "]". Fails with
    // unclosedDetail when the data ends first. The file reader and the
    // content-stream tokenizer differ only in how they read an element.
    template <typename ReadElement>
    void readArrayElements(ReadElement&& readElement, const QString& unclosedDetail)
    {
        ++position;
        for (;;) {
            skipWhitespace();
            if (atEnd())
                pdfraw_detail::failMalformed(unclosedDetail);
            if (at(position) == ']') {
                ++position;
                return;
            }
            readElement();
        }
    }
};

} // namespace davu
