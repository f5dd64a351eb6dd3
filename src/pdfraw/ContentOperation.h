#pragma once

#include "pdfraw/PDFRawError.h"
#include "pdfraw/PDFRawLexer.h"
#include "pdfraw/PDFRawObject.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace davu {

// One content-stream operator with its operands and the exact bytes they
// occupy; editors splice new bytes over these ranges and keep the rest.
struct ContentOperation {
    struct Range {
        int64_t lowerBound = 0; // first byte of the first operand, or of the operator
        int64_t upperBound = 0; // one past the operator (past "EI" for "BI")
        bool operator==(const Range&) const = default;
    };

    std::string name; // empty when the operator is not 7-bit ASCII
    std::vector<PDFRawObject> operands;
    Range range;

    // The last `count` operands as numbers, in operand order; none unless all
    // of them are finite numbers. Operands before them are left alone.
    std::optional<std::vector<double>> lastNumbers(size_t count) const;

    // Refuses (malformed) a stream of more than two million items
    // (operators, operands and their nested elements).
    static Result<std::vector<ContentOperation>, PDFRawError> parse(const QByteArray& data);

    // Steps of parse, on a lexer over the same data. They report failures by
    // throwing pdfraw_detail::Failure; parse turns that into an error value.
    // `budget`, when given, counts down one per item read; running out fails.
    static PDFRawObject readOperand(PDFRawLexer& lexer, int depth = 0, int64_t* budget = nullptr);
    static PDFRawObject readDictionary(PDFRawLexer& lexer, int depth = 0, int64_t* budget = nullptr);
    static int64_t skipInlineImage(PDFRawLexer& lexer, int64_t* budget = nullptr);
};

} // namespace davu
