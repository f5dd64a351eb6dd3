/*
 * Pins down the exact bytes that PDFRawObject and formatPDFNumber write, the conversion to an
 * integer, and the texts of PDFRawError. Most tests are tables of a value and its expected output,
 * compared byte for byte, so a change in spacing, key order or escaping shows up here.
 */
#include "pdfraw/PDFRawError.h"
#include "pdfraw/PDFRawObject.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace davu;

namespace {

PDFRawObject I(int64_t v) { return PDFRawObject::makeInteger(v); }
PDFRawObject N(const char* v) { return PDFRawObject::makeName(v); }

} // namespace

TEST(FormatPDFNumber, WritesTheFixedForms)
{
    // Values are rounded to five decimals, then trailing zeros and a bare point are dropped:
    // 2.000004 becomes 2.00000 and then 2. Large values are written out without an exponent, and
    // infinity and NaN become 0. A small negative value keeps its sign after rounding, while
    // negative zero does not.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.5"},
        {612.0, "612"},
        {1.0 / 3.0, "0.33333"},
        {2.000004, "2"},
        {0.000004, "0"},
        {-0.000004, "-0"},
        {-0.0, "0"},
        {-12.25, "-12.25"},
        {0.1, "0.1"},
        {3.0, "3"},
        {1e15, "1000000000000000"},
        {1e20, "100000000000000000000"},
        {std::numeric_limits<double>::infinity(), "0"},
        {std::nan(""), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPDFNumber(c.value), QByteArray(c.text)) << c.value;
}

TEST(PDFRawObjectSerialize, WritesEachKindExactly)
{
    // Filled with /Type first, yet written as BBox, Subtype, Type, because keys come out in sorted
    // order.
    PDFRawDictionary typeFirst;
    typeFirst.emplace("Type", N("XObject"));
    typeFirst.emplace("BBox", PDFRawObject::makeArray({I(0), I(0), I(1), I(1)}));
    typeFirst.emplace("Subtype", N("Form"));

    // In names, the # sign, space, delimiters and bytes from 7F up are written as # and two
    // upper-case hex digits, so é takes two escapes. Strings are written in hex, which needs no
    // escaping for NUL or FF. A real with a whole value loses its point.
    const struct {
        PDFRawObject object;
        QByteArray bytes;
    } cases[] = {
        {PDFRawObject::makeBool(true), "true"},
        {PDFRawObject::makeBool(false), "false"},
        {I(-42), "-42"},
        {I(0), "0"},
        {PDFRawObject::makeReal(3.0), "3"},
        {PDFRawObject::makeReal(1e15), "1000000000000000"},
        {PDFRawObject::makeReal(0.1), "0.1"},
        {N("Name"), "/Name"},
        {N("A B"), "/A#20B"},
        {N("a#b"), "/a#23b"},
        {N(""), "/"},
        {N("(x)/<y>[z]{w}%"), "/#28x#29#2F#3Cy#3E#5Bz#5D#7Bw#7D#25"},
        {N("\xC3\xA9"), "/#C3#A9"},
        {N("\x7F"), "/#7F"},
        {PDFRawObject::makeString(""), "<>"},
        {PDFRawObject::makeString(QByteArray("a\0\xFF", 3)), "<6100FF>"},
        {PDFRawObject::makeArray({}), "[]"},
        {PDFRawObject::makeArray({I(1), PDFRawObject::makeArray({I(2), I(3)}),
                                  PDFRawObject::makeDictionary({{"A", I(1)}})}),
         "[1 [2 3] << /A 1 >>]"},
        {PDFRawObject::makeDictionary({}), "<< >>"},
        {PDFRawObject::makeDictionary(typeFirst), "<< /BBox [0 0 1 1] /Subtype /Form /Type /XObject >>"},
        {PDFRawObject::makeReference(12, 0), "12 0 R"},
        {PDFRawObject(), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.object.serialized(), c.bytes) << c.bytes.constData();
}

TEST(PDFRawObjectSerialize, StreamWritesItsOwnLength)
{
    PDFRawDictionary dict;
    // A stale or indirect length must not be written: the reference is replaced by the real size,
    // 10, at the sorted place of the key.
    dict.emplace("Length", PDFRawObject::makeReference(5, 0));
    dict.emplace("Filter", N("FlateDecode"));
    dict.emplace("Type", N("XObject")); // sorts after Length
    const QByteArray data("0123456789", 10);
    EXPECT_EQ(PDFRawObject::makeStream(dict, data).serialized(),
              QByteArray("<< /Filter /FlateDecode /Length 10 /Type /XObject >>\nstream\n0123456789\nendstream"));
    // The newline before endstream is written even without data and is not counted in the length.
    EXPECT_EQ(PDFRawObject::makeStream({}, "").serialized(), QByteArray("<< /Length 0 >>\nstream\n\nendstream"));
}

TEST(PDFRawObject, IntValue)
{
    // Truncates towards zero, where rounding down would give -3.
    EXPECT_EQ(PDFRawObject::makeReal(-2.7).intValue(), -2);
    EXPECT_EQ(PDFRawObject::makeReal(2.7).intValue(), 2);
    EXPECT_EQ(I(9).intValue(), 9);
    EXPECT_EQ(PDFRawObject::makeReference(4, 0).intValue(), std::nullopt);
    EXPECT_EQ(N("4").intValue(), std::nullopt);
    // Beyond the 64-bit range, and NaN below, give no value, since converting such a double to an
    // integer is undefined in C++.
    EXPECT_EQ(PDFRawObject::makeReal(1e300).intValue(), std::nullopt);
    EXPECT_EQ(PDFRawObject::makeReal(std::nan("")).intValue(), std::nullopt);
}

TEST(PDFRawError, Descriptions)
{
    // Each kind puts its own fixed text before the detail, and encrypted has no detail to add.
    EXPECT_EQ(PDFRawError::malformed(QStringLiteral("trailer thiếu /Root")).description(),
              QStringLiteral("PDF hỏng cấu trúc: trailer thiếu /Root"));
    EXPECT_EQ(PDFRawError::needsNormalization(QStringLiteral("xref stream tại offset 9")).description(),
              QStringLiteral("Cần chuẩn hoá PDF: xref stream tại offset 9"));
    EXPECT_EQ(PDFRawError::encrypted().description(), QStringLiteral("PDF đang mã hoá"));
}
