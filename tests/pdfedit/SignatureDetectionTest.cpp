/*
 * Checks how isDigitallySigned and hasValidByteRange judge a PDF, using small documents built in
 * memory. buildSigned lays out a catalog, page tree, page and signature dictionary as objects 1 to
 * 4, then fills in byte offsets measured from the finished bytes. The parameterized test hands the
 * detector both the opened document and those same bytes, since the offsets in /ByteRange mean
 * something only against them. A separate test calls the range check directly with hand-written
 * numbers.
 */
#include "pdfedit/SignatureDetection.h"
#include "platform/pdf/PdfDocument.h"
#include "support/RawObjectsPdf.h"

#include <gtest/gtest.h>

namespace davu {
namespace {

// Object 4 is a signature dictionary whose /ByteRange is filled in after the
// file is laid out, so it frames its /Contents gap exactly unless `range`
// overrides it.
struct SignedFixture {
    QByteArray catalogExtra;
    QByteArray pageExtra;
    QList<QByteArray> extraObjects; // numbered from 5
    QByteArray contents = "<30820A1F 0a0b>";
    QByteArray range;               // literal /ByteRange array; empty: computed
    QByteArray appended;            // bytes after the file (a later update)
};

QByteArray buildSigned(const SignedFixture& f)
{
    // Has the same 36 characters as the text that replaces it, so filling it in moves no byte and
    // the offsets measured beforehand stay right.
    const QByteArray placeholder = "[0 ########## ########## ##########]";
    QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R " + f.catalogExtra + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + f.pageExtra + " >>",
        "<< /Type /Sig /Filter /Adobe.PPKLite /ByteRange " + (f.range.isEmpty() ? placeholder : f.range)
            + " /Contents " + f.contents + " >>",
    };
    bodies += f.extraObjects;
    QByteArray pdf = test::rawObjectsPdf(bodies) + f.appended;
    if (f.range.isEmpty()) {
        // The first "/Contents " in the file has to be the one in object 4, so catalogExtra and
        // pageExtra, which are written earlier, must not contain that text. Adding 10 skips the
        // key and its space: b1 is the offset of '<' and b2 the offset just past '>'. With the
        // default 15-character contents and b1 = 400, b2 is 415.
        const qsizetype b1 = pdf.indexOf("/Contents ") + 10;
        const qsizetype b2 = b1 + f.contents.size();
        const qsizetype b3 = pdf.size() - b2;
        QByteArray filled = "[0 ";
        for (qsizetype v : {b1, b2, b3})
            filled += QByteArray::number(v).leftJustified(10, ' ') + (v == b3 ? "]" : " ");
        pdf.replace(pdf.indexOf(placeholder), placeholder.size(), filled);
    }
    return pdf;
}

// A chain of `levels` nested fields, the innermost a signature field.
QList<QByteArray> nestedFields(int levels)
{
    // extraObjects start at number 5, so entry i becomes object 5 + i and its kid is 6 + i. For 3
    // levels, object 5 holds 6, 6 holds 7, and 7 is the signature field.
    QList<QByteArray> objects;
    for (int i = 0; i < levels - 1; ++i)
        objects.append("<< /T (f" + QByteArray::number(i) + ") /Kids [" + QByteArray::number(6 + i) + " 0 R] >>");
    objects.append("<< /FT /Sig /T (sig) /V 4 0 R >>");
    return objects;
}

struct Case {
    // gtest appends it to the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    SignedFixture fixture;
    bool signedExpected;
};

class SignatureDetectionTest : public ::testing::TestWithParam<Case> {};

TEST_P(SignatureDetectionTest, DecidesFromMarkersAndByteRanges)
{
    const QByteArray bytes = buildSigned(GetParam().fixture);
    auto doc = PdfDocument::openData(bytes);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(isDigitallySigned(doc.value(), bytes), GetParam().signedExpected);
}

const QByteArray sigField = "<< /FT /Sig /T (Signature1) /V 4 0 R >>";

// Designated initializers must follow the member order of SignedFixture. Members left out keep
// their defaults, so a case without .range gets a computed one. Some cases come in pairs that pin
// a boundary: /SigFlags 3 has the bit of value 2 set and counts, 1 has not; a field 16 levels deep
// is found, one 17 deep is not.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SignatureDetectionTest,
    ::testing::Values(
        Case{"NothingSigned", {}, false},
        Case{"FieldWithFramedGap", {.catalogExtra = "/AcroForm << /Fields [5 0 R] >>", .extraObjects = {sigField}}, true},
        Case{"DocMdpDictionary", {.catalogExtra = "/Perms << /DocMDP 4 0 R >>"}, true},
        Case{"Ur3NotADictionaryIsAFlag", {.catalogExtra = "/Perms << /UR3 7 >>"}, true},
        Case{"SigFlagsAloneIsAFlag", {.catalogExtra = "/AcroForm << /Fields [] /SigFlags 3 >>"}, true},
        Case{"SigFlagsWithoutBit2", {.catalogExtra = "/AcroForm << /Fields [] /SigFlags 1 >>"}, false},
        Case{"BadRangeOutweighsSigFlags",
             {.catalogExtra = "/AcroForm << /Fields [5 0 R] /SigFlags 3 >>", .extraObjects = {sigField},
              .range = "[0 100 50 10]"},
             false},
        Case{"EmptyGap",
             {.catalogExtra = "/AcroForm << /Fields [5 0 R] >>", .extraObjects = {sigField}, .contents = "<>"},
             false},
        Case{"GapWithNonHexByte",
             {.catalogExtra = "/AcroForm << /Fields [5 0 R] >>", .extraObjects = {sigField},
              .contents = "<30G1>"},
             false},
        Case{"RangeAsRealsIsRefused",
             {.catalogExtra = "/Perms << /DocMDP 4 0 R >>", .range = "[0.0 10 20 30]"},
             false},
        Case{"LaterUpdateStillSigned",
             {.catalogExtra = "/AcroForm << /Fields [5 0 R] >>", .extraObjects = {sigField},
              .appended = "3 0 obj\n<< >>\nendobj\n"},
             true},
        Case{"WidgetClimbsToSigParent",
             {.pageExtra = "/Annots [6 0 R]",
              .extraObjects = {"<< /FT /Sig /T (s) /Kids [6 0 R] >>",
                               "<< /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /Parent 5 0 R /V 4 0 R >>"}},
             true},
        Case{"WidgetWithoutSigType",
             {.pageExtra = "/Annots [6 0 R]",
              .extraObjects = {"<< /FT /Tx /T (s) /Kids [6 0 R] >>",
                               "<< /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /Parent 5 0 R /V 4 0 R >>"}},
             false},
        Case{"SixteenLevelsSearched",
             {.catalogExtra = "/AcroForm << /Fields [5 0 R] >>", .extraObjects = nestedFields(16)}, true},
        Case{"SeventeenthLevelNotSearched",
             {.catalogExtra = "/AcroForm << /Fields [5 0 R] >>", .extraObjects = nestedFields(17)}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignatureByteRange, RefusesRangesOutsideTheFileWithoutOverflow)
{
    // Eleven bytes, with the gap <ab> at offsets 4 to 7. The accepted range ends at 8 + 3 = 11,
    // exactly the end of the data; a last value of 4 would reach 12.
    const QByteArray bytes = "0123<ab>789";
    EXPECT_TRUE(hasValidByteRange({0, 4, 8, 3}, bytes));
    const QList<QList<qint64>> refused{
        {1, 4, 8, 3},                      // does not start at 0
        {0, 4, 8, 4},                      // second range past the end
        {0, 4, 12, 0},                     // gap end past the end
        {0, 4, 8, -1},
        {0, INT64_MAX - 1, INT64_MAX, 0},  // sums would overflow
        {0, 4, 8},                         // three values
    };
    for (const auto& range : refused)
        EXPECT_FALSE(hasValidByteRange(range, bytes)) << range[1];
}

} // namespace
} // namespace davu
