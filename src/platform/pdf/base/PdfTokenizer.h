#pragma once

// Internal to src/platform/pdf: PDF's tokens (numbers, keywords, names,
// strings, delimiters) read from bytes fetched on demand, white space and
// comments passed over however long they run. The code that reads a
// damaged file's bytes apart from MuPDF reads its tokens here, so that
// its readers take the same bytes for the same tokens: a number is read
// whole wherever a buffer of the bytes ends, and no count of blanks
// decides where a token stands.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>

namespace davu::detail {

class PdfTokenizer {
public:
    // Reads up to `size` bytes at `offset` into `into`: how many it read
    // (fewer at the end, -1 on a read error).
    using ReadAt = std::function<qint64(qint64 offset, char* into, qint64 size)>;

    enum class Kind {
        end,       // past the last byte, or a read failed
        integer,   // digits, with a sign or without
        real,      // a number with a point
        keyword,   // any other run of regular bytes: obj, xref, n, true, R …
        name,      // /Name (text without the slash, as written)
        string,    // (literal) or <hex> (text as written, brackets included)
        delimiter, // << >> [ ] { } and a lone ) or >
    };

    struct Token {
        Kind kind = Kind::end;
        qint64 offset = 0; // of its first byte
        QByteArray text;   // its bytes as written
        // An integer's value, held at the largest int64 where it is larger.
        int64_t value = 0;

        qint64 end() const { return offset + text.size(); }
        // An integer of digits alone (no sign), at most `most` of them.
        bool isUnsigned(int most) const;
        bool isKeyword(const char* word) const { return kind == Kind::keyword && text == word; }
    };

    // The header of an indirect object: "12 0 obj".
    struct ObjectHeader {
        int num = 0;
        int gen = 0;
        qint64 offset = 0; // of the number's first digit
        qint64 end = 0;    // just past "obj"
    };

    // Over `size` bytes read through `read`, `window` at a time.
    PdfTokenizer(ReadAt read, qint64 size, qint64 window = 64 * 1024);
    // Over bytes in memory, which must outlive it.
    explicit PdfTokenizer(QByteArrayView bytes);

    // White space as readers pass over it between tokens; a NUL counts.
    static bool isSpace(unsigned char c)
    {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
    }
    // What ends a token: white space or a delimiter.
    static bool isDelimiter(unsigned char c);
    static bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

    qint64 size() const { return m_size; }
    // The byte at `at`; -1 outside the bytes or where it cannot be read.
    int byteAt(qint64 at);
    // Up to `length` bytes from `from` (fewer at the end).
    QByteArray bytes(qint64 from, qint64 length);

    qint64 position() const { return m_pos; }
    void seek(qint64 at) { m_pos = std::clamp<qint64>(at, 0, m_size); }

    // Passes over white space and comments from the position: where the
    // next token starts (the size at the end).
    qint64 skipWhiteSpace();
    // The next token, the position moved past it.
    Token next();
    // The next token, the position left where it was.
    Token peek();

    // Whether a token starting at `at` starts there, rather than in the
    // middle of one: the bytes' first byte, or one after a delimiter.
    bool startsToken(qint64 at);
    // Where the run of bytes of class `of` that ends just before `at`
    // starts, looking back at most `most` bytes (`at` where none is).
    qint64 runStart(qint64 at, bool (*of)(unsigned char), qint64 most = INT64_MAX);

    // The header of an object at the first token at or after `at`: number
    // and generation as readers take them (digits alone, a number of at
    // most ten, a generation of at most five up to 65535), then "obj"
    // ended by a delimiter or a control byte (other readers pass over a
    // vertical tab there), the number starting a token. Nothing where no
    // header stands there.
    std::optional<ObjectHeader> objectHeader(qint64 at);
    // The header whose "obj" keyword starts at `keyword`: its two numbers
    // looked for back from there, then read forward as objectHeader reads
    // any. Nothing where no header ends there. The one rule by which a scan
    // of a file's bytes finds headers.
    std::optional<ObjectHeader> objectHeaderEndingAt(qint64 keyword);

private:
    bool load(qint64 at);

    ReadAt m_read;
    qint64 m_size = 0;
    qint64 m_window = 0;
    QByteArrayView m_memory; // where the bytes are in memory
    QByteArray m_buffer;
    qint64 m_bufferAt = 0;
    qint64 m_pos = 0;
};

} // namespace davu::detail
