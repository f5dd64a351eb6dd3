#pragma once

// Internal to src/platform/pdf: PDF objects (dictionaries, arrays, names,
// numbers, strings, references) read from a PdfTokenizer's tokens, so that
// the code reading a damaged file's sections reads their trailers and
// dictionaries from the same tokens as its other readers of those bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "PdfTokenizer.h"

namespace davu::detail {

class PdfObjectReader {
public:
    struct Value {
        enum class Type { null, boolean, integer, real, name, string, array, dictionary, reference };
        Type type = Type::null;
        int64_t integer = 0; // an integer's value, a boolean's 0 or 1; a reference's number
        int gen = 0;         // a reference's generation
        double real = 0;
        QByteArray text;                                   // a name (its #xx decoded) or a string's bytes
        std::vector<Value> items;                          // an array's
        std::vector<std::pair<QByteArray, Value>> entries; // a dictionary's, in the file's order

        bool is(Type t) const { return type == t; }
        // A dictionary's entry; the last where a key is written twice, as
        // readers keep it. Null where there is none.
        const Value* get(QByteArrayView key) const;
    };

    // The header of an indirect object, its value and, for a stream, where
    // its data starts (0 for none).
    struct Indirect {
        PdfTokenizer::ObjectHeader header;
        Value value;
        qint64 dataAt = 0;
    };

    explicit PdfObjectReader(PdfTokenizer& tokens) : m_tokens(tokens) {}

    // The object at the tokenizer's position, the position moved past it;
    // nothing where none parses there (a dictionary with a key that is no
    // name, an unknown keyword inside one, a dictionary or array left open,
    // nesting deeper than any file needs).
    std::optional<Value> read();

    // The indirect object whose header is the first token at or after `at`
    // ("12 0 obj", as the tokenizer's header reader takes it) and, where a
    // dictionary is followed by "stream", where its data starts: after the
    // end of line that ends the keyword (CR LF, LF, or a lone CR), blanks
    // before it passed over.
    std::optional<Indirect> readIndirect(qint64 at);

private:
    using Kind = PdfTokenizer::Kind;
    using Token = PdfTokenizer::Token;
    using Type = Value::Type;

    std::optional<Value> readFrom(const PdfTokenizer::Token& first, int depth);

    PdfTokenizer& m_tokens;
};

} // namespace davu::detail
