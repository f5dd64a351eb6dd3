#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"
#include "support/RawObjectsPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

// One page, object 3, whose startxref leads nowhere, so that every reader
// rebuilds the table by scanning. The file holds the page three times: as
// nothing first, then in object stream 6 showing "Old", then after that
// stream, as an update appended to the file would, showing "New". MuPDF's
// scan takes an object stream's copy over any other; Poppler and qpdf
// read the last one the file holds.
QByteArray pageHeldAgainAfterItsObjectStream()
{
    const auto page = [](int contents) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 7 0 R >> >> "
               "/Contents "
               + QByteArray::number(contents) + " 0 R >>";
    };
    const QByteArray header = "3 0 ";
    QByteArray bytes = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "null",
        rawStream("BT /F1 24 Tf 50 200 Td (Old) Tj ET"),
        rawStream("BT /F1 24 Tf 50 200 Td (New) Tj ET"),
        rawStream(header + page(4), "/Type /ObjStm /N 1 /First " + QByteArray::number(header.size())),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
    const qsizetype at = bytes.lastIndexOf("startxref\n") + 10;
    bytes.replace(at, bytes.indexOf('\n', at) - at, "999999");
    return bytes + "3 0 obj\n" + page(5) + "\nendobj\n";
}

} // namespace

// An object the file holds again after the object stream that held it is
// read from there, as Poppler reads it, not from the stream MuPDF's repair
// prefers; a stroke saved on that page keeps its text for every reader.
TEST(PdfRepairedTable, AnObjectHeldAgainAfterItsObjectStreamIsReadFromThere)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.pdf"));
    const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
    const QByteArray bytes = pageHeldAgainAfterItsObjectStream();
    ASSERT_TRUE(putFileBytes(input, bytes));
    ASSERT_EQ(popplerPageTexts(input, 1), QStringList{QStringLiteral("New")});

    PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
    ASSERT_TRUE(opened.ok());
    const PdfDocument& doc = opened.value();
    ASSERT_TRUE(doc.isDamaged());
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.page(0).string().simplified(), QStringLiteral("New"));

    ASSERT_TRUE(
        doc.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40))).ok());
    const PdfResult<PdfWritten> written = doc.writeToFile(saved);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_TRUE(fileBytes(saved).startsWith(bytes));
    EXPECT_EQ(popplerPageTexts(saved, 1), QStringList{QStringLiteral("New")});
    EXPECT_EQ(mutoolPageTexts(saved, 1), QStringList{QStringLiteral("New")});
    EXPECT_EQ(PdfDocument::openFile(saved).value().page(0).annotations().size(), 1);
}
