#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"

using namespace davu;
using namespace davu::test;

namespace {

QByteArray pageObject(int num, int contents)
{
    return QByteArray::number(num)
           + " 0 obj\n<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]/Resources<</Font<</F1 4 0 R>>>>/Contents "
           + QByteArray::number(contents) + " 0 R>>\nendobj\n";
}

QByteArray textStream(int num, const QByteArray& text)
{
    const QByteArray data = "BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET";
    return QByteArray::number(num) + " 0 obj\n<</Length " + QByteArray::number(data.size()) + ">>\nstream\n" + data
           + "\nendstream\nendobj\n";
}

// Two pages, no table any reader can use (every reader rebuilds one by
// scanning): page 1 shows object `first`, page 2 object `second`, which
// follows `gap` and shows "PAGE TWO TEXT". With `firstHeld`, page 1's
// object stands before the gap and shows "PAGE ONE TEXT".
QByteArray twoPagesAcrossAGap(int first, bool firstHeld, const QByteArray& gap, int second)
{
    QByteArray bytes = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
                       "1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"
                       "2 0 obj\n<</Type/Pages/Kids[3 0 R 5 0 R]/Count 2>>\nendobj\n"
                       + pageObject(3, first)
                       + "4 0 obj\n<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>\nendobj\n"
                       + pageObject(5, second);
    if (firstHeld)
        bytes += textStream(first, "PAGE ONE TEXT");
    bytes += gap + "\n" + textStream(second, "PAGE TWO TEXT");
    return bytes + "trailer\n<</Size " + QByteArray::number(second + 1)
           + "/Root 1 0 R>>\nstartxref\n999999999\n%%EOF\n";
}

// Blank lines of comments up to where "1045 0 obj" starts two bytes before
// the first mebibyte ends, as the scan reads the file a mebibyte at a time.
QByteArray numberAcrossTheFirstMebibyte()
{
    constexpr qsizetype at = (1 << 20) - 2;
    QByteArray gap;
    while (gap.size() < at)
        gap += "%" + QByteArray(79, 'x') + "\n";
    gap += '\n';
    QByteArray bytes = twoPagesAcrossAGap(45, false, gap, 1045);
    // The last comment line shortened to where the header must start.
    const qsizetype over = bytes.indexOf("1045 0 obj") - at;
    bytes.remove(bytes.indexOf("1045 0 obj") - 3 - over, over);
    EXPECT_EQ(bytes.indexOf("1045 0 obj"), at);
    return bytes;
}

struct Case {
    const char* name;
    QByteArray bytes;
    QStringList pages; // each page's text as Poppler and MuPDF read it
};

} // namespace

// Files whose every reader rebuilds the table by scanning. Each page reads
// as Poppler and MuPDF read it, in the document and, after a stroke on
// page 1 and a save, in the saved file for Poppler, MuPDF, pdf.js and the
// document again: an object after a long run of zero bytes (as a zeroed
// disk region leaves one) is no free row, and a number read across the
// mebibytes the scan reads in names no object of its last digits.
TEST(PdfDamagedHeaders, ObjectsAreReadWhereReadersFindThem)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    const QStringList bothPages = {QStringLiteral("PAGE ONE TEXT"), QStringLiteral("PAGE TWO TEXT")};
    const QList<Case> cases = {
        {"an object after 60,000 zero bytes", twoPagesAcrossAGap(6, true, QByteArray(60000, '\0'), 7), bothPages},
        {"an object after 70,000 zero bytes", twoPagesAcrossAGap(6, true, QByteArray(70000, '\0'), 7), bothPages},
        {"an object after 200,000 blank lines", twoPagesAcrossAGap(6, true, QByteArray(200000, '\n'), 7), bothPages},
        {"a number across the first mebibyte",
         numberAcrossTheFirstMebibyte(),
         {QString(), QStringLiteral("PAGE TWO TEXT")}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = dir.filePath(QStringLiteral("in-%1.pdf").arg(++n));
        const QString saved = dir.filePath(QStringLiteral("saved-%1.pdf").arg(n));
        ASSERT_TRUE(putFileBytes(input, c.bytes));
        ASSERT_EQ(popplerPageTexts(input, 2), c.pages);
        ASSERT_EQ(mutoolPageTexts(input, 2), c.pages);

        PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
        ASSERT_TRUE(opened.ok());
        const PdfDocument& doc = opened.value();
        ASSERT_EQ(doc.pageCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(doc.page(i).string().simplified(), c.pages[i]) << "page " << i + 1;

        ASSERT_TRUE(
            doc.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40))).ok());
        const PdfResult<PdfWritten> written = doc.writeToFile(saved);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        EXPECT_EQ(popplerPageTexts(saved, 2), c.pages);
        EXPECT_EQ(mutoolPageTexts(saved, 2), c.pages);
        if (const std::optional<QList<PdfjsPage>> pdfjs = pdfjsPages(saved)) {
            ASSERT_EQ(pdfjs->size(), 2);
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(pdfjs->at(i).text, c.pages[i]) << "pdf.js, page " << i + 1;
        }
        PdfResult<PdfDocument> reopened = PdfDocument::openFile(saved);
        ASSERT_TRUE(reopened.ok());
        ASSERT_EQ(reopened.value().pageCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(reopened.value().page(i).string().simplified(), c.pages[i]) << "reopened, page " << i + 1;
        EXPECT_EQ(reopened.value().page(0).annotations().size(), 1);
    }
}
