#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <optional>

#include "platform/pdf/base/PdfObjectReader.h"

using davu::detail::PdfObjectReader;
using davu::detail::PdfTokenizer;

namespace {

using ReadValue = PdfObjectReader::Value;
using ReadType = ReadValue::Type;

// `value` written out compactly, so that a table of cases can say what was
// read: numbers, /names, (strings) as their bytes, n g R, [..], <<..>>.
QByteArray shownValue(const ReadValue& value)
{
    switch (value.type) {
    case ReadType::null:
        return "null";
    case ReadType::boolean:
        return value.integer ? "true" : "false";
    case ReadType::integer:
        return QByteArray::number(qlonglong(value.integer));
    case ReadType::real:
        return QByteArray::number(value.real);
    case ReadType::name:
        return "/" + value.text;
    case ReadType::string:
        return "(" + value.text + ")";
    case ReadType::reference:
        return QByteArray::number(qlonglong(value.integer)) + " " + QByteArray::number(value.gen) + " R";
    case ReadType::array: {
        QByteArray out = "[";
        for (const ReadValue& item : value.items)
            out += (out.size() > 1 ? " " : "") + shownValue(item);
        return out + "]";
    }
    case ReadType::dictionary: {
        QByteArray out = "<<";
        for (const auto& [key, item] : value.entries)
            out += "/" + key + " " + shownValue(item) + ";";
        return out + ">>";
    }
    }
    return {};
}

// A tokenizer over `bytes` fetching `window` bytes at a time (0: in memory).
struct ReaderTokens {
    ReaderTokens(const QByteArray& bytes, qint64 window)
        : memory(QByteArrayView(bytes)), fetched(
                                             [&bytes](qint64 offset, char* into, qint64 size) {
                                                 const qint64 n = std::min<qint64>(size, bytes.size() - offset);
                                                 std::copy_n(bytes.constData() + offset, n, into);
                                                 return n;
                                             },
                                             bytes.size(), std::max<qint64>(window, 1)),
          tokens(window == 0 ? memory : fetched)
    {
    }
    PdfTokenizer memory;
    PdfTokenizer fetched;
    PdfTokenizer& tokens;
};

constexpr qint64 readerWindows[] = {0, 1, 2, 3, 7, 64 * 1024};

} // namespace

// Objects read the same whatever window of the bytes the tokenizer holds;
// what is no object (a key that is no name, a keyword no object is, an
// open dictionary or array, hostile nesting) reads as nothing.
TEST(PdfObjectReader, ReadsObjectsAndRefusesWhatIsNone)
{
    struct ReaderCase {
        const char* name;
        QByteArray bytes;
        QByteArray read; // empty: nothing
    };
    const QList<ReaderCase> cases = {
        {"a trailer", "<< /Size 10 /Root 1 0 R /Prev 99999999999999999999 >>",
         "<</Size 10;/Root 1 0 R;/Prev 9223372036854775807;>>"},
        {"comments and NULs inside", QByteArray("<</Size 10% a note >>\n\0\0/Root 1 0 R>>", 37),
         "<</Size 10;/Root 1 0 R;>>"},
        {"numbers are no reference without R", "[1 0 2 0 R 3 -4]", "[1 0 2 0 R 3 -4]"},
        {"names, reals, keywords", "[/A#20B 1.5 -.5 true false null]", "[/A B 1.5 -0.5 true false null]"},
        {"literal strings", "(a\\(b\\)\\n\\101\\\nc\r\nd (e))", "(a(b)\nAc\nd (e))"},
        {"hex strings", "<4F 4b 7>", "(OKp)"},
        {"a key written twice keeps both, read last", "<</A 1/A 2>>", "<</A 1;/A 2;>>"},
        {"a key that is no name", "<</A 1 2 3>>", ""},
        {"an unknown keyword", "<</A foo>>", ""},
        {"an open dictionary", "<</A [1 2]", ""},
        {"an open array", "[1 2", ""},
        {"a stray delimiter", "]", ""},
        {"nesting past any file's", QByteArray(500, '[') + QByteArray(500, ']'), ""},
    };
    for (const ReaderCase& c : cases) {
        for (const qint64 window : readerWindows) {
            ReaderTokens t(c.bytes, window);
            const std::optional<ReadValue> value = PdfObjectReader(t.tokens).read();
            EXPECT_EQ(value ? shownValue(*value) : QByteArray(), c.read) << c.name << ", window " << window;
        }
    }
}

// An indirect object's header, value and, for a stream, where its data
// starts: after the end of line that ends "stream", spaces before it passed
// over.
TEST(PdfObjectReader, ReadsIndirectObjectsAndWhereTheirDataStarts)
{
    struct ReaderCase {
        const char* name;
        QByteArray bytes;
        int num; // 0: nothing
        qint64 dataAt;
    };
    const QList<ReaderCase> cases = {
        {"LF", "7 0 obj\n<</Type/XRef>>\nstream\nDATA", 7, 30},
        {"CR LF", "7 0 obj<</Type/XRef>>stream\r\nDATA", 7, 29},
        {"a lone CR", "7 0 obj<</Type/XRef>>stream\rDATA", 7, 28},
        {"spaces before the end of line", "7 0 obj<</Type/XRef>>stream  \nDATA", 7, 30},
        {"no stream", "7 0 obj<</Type/XRef>>endobj", 7, 0},
        {"no stream after an array", "7 0 obj[1]stream\nDATA", 7, 0},
        {"a damaged obj keyword", "7 0 obk<</Type/XRef>>stream\nDATA", 0, 0},
        {"a dictionary that does not parse", "7 0 obj<</Type XRef 1>>stream\nDATA", 0, 0},
    };
    for (const ReaderCase& c : cases) {
        for (const qint64 window : readerWindows) {
            ReaderTokens t(c.bytes, window);
            const std::optional<PdfObjectReader::Indirect> object = PdfObjectReader(t.tokens).readIndirect(0);
            ASSERT_EQ(object.has_value(), c.num != 0) << c.name << ", window " << window;
            if (!object)
                continue;
            EXPECT_EQ(object->header.num, c.num) << c.name;
            EXPECT_EQ(object->dataAt, c.dataAt) << c.name << ", window " << window;
        }
    }
}
