// A stream whose /Length is right but whose "endstream" has one byte
// changed (a flipped bit), an object with other words after it. Poppler
// reads the stream by its /Length; MuPDF, finding no keyword there, reads on
// to the next "endstream", and so did the document's reading of the page
// and every whole write: page 1 drew page 2's words, and Poppler then read
// them on page 1 of what was written.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/ExternalTools.h"
#include "support/RawObjectsPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

// Two pages, "Alpha" and "Bravo"; page 1's content stream ends at
// `keyword`, then `after` (the object's "endobj" and the next object, but
// where a row says otherwise).
QByteArray alphaThenBravo(const QByteArray& keyword, const QByteArray& after = {})
{
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 5 0 R "
                            ">> >> /Contents ";
    const QByteArray alpha = "BT /F1 24 Tf 50 300 Td (Alpha) Tj ET";
    QByteArray first = "<< /Length " + QByteArray::number(alpha.size()) + " >>\nstream\n" + alpha + "\n" + keyword;
    if (!after.isEmpty())
        first += "\n" + after;
    return rawObjectsPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
                          page + "4 0 R >>", first, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                          page + "7 0 R >>", rawStream("BT /F1 24 Tf 50 100 Td (Bravo) Tj ET")});
}

// The same with startxref sent nowhere: MuPDF rebuilds the table, and
// measures page 1's stream itself, on to the next "endstream".
QByteArray withoutItsTable(QByteArray bytes)
{
    return bytes.replace("startxref\n", "startxref\n9");
}

QString putIn(const QByteArray& bytes, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

TEST(PdfStreamEndKeyword, AKeywordWithOneByteChangedEndsTheStreamAtItsLength)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString first; // page 1's words as the document and the readers of a whole write read them
    };
    const QString alpha = QStringLiteral("Alpha");
    const QString runOn = QStringLiteral("Alpha Bravo");
    const QByteArray flipped("endstre\xa7m", 9);
    const QByteArray twice("endst\xa7\xa7\x61m", 9);
    const QList<Case> cases{
        {"the keyword sound", alphaThenBravo("endstream"), alpha},
        {"one byte changed", alphaThenBravo(flipped), alpha},
        {"one byte changed, the table rebuilt", withoutItsTable(alphaThenBravo(flipped)), alpha},
        {"its first byte made white space", alphaThenBravo(" ndstream"), alpha},
        {"its first byte made a comment's", withoutItsTable(alphaThenBravo("%ndstream")), alpha},
        // Not known to be the keyword: read on, as MuPDF reads it.
        {"two bytes changed", alphaThenBravo(twice), runOn},
        {"two bytes changed, the table rebuilt", withoutItsTable(alphaThenBravo(twice)), runOn},
        // No "endobj" nor header after it: the keyword is not known to end
        // anything, the stream's data may go on.
        {"one byte changed, more operators after it",
         alphaThenBravo(flipped, "BT /F1 24 Tf 50 200 Td (Charlie) Tj ET\nendstream"), QStringLiteral("Alpha Charlie")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfResult<PdfDocument> opened = PdfDocument::openData(c.bytes);
        ASSERT_TRUE(opened.ok());
        const PdfDocument& doc = opened.value();
        ASSERT_EQ(doc.pageCount(), 2);
        const std::string shown = doc.page(0).plainText().simplified().toStdString();
        EXPECT_EQ(doc.page(1).plainText().simplified(), QStringLiteral("Bravo"));

        // Written anew, every object copied (not the file's bytes as they are).
        PdfWriteOptions anew;
        anew.layout = PdfLayout::Classic;
        const PdfResult<QByteArray> whole = doc.writeToData(anew);
        ASSERT_TRUE(whole.ok()) << whole.error().message.toStdString();
        const QString path = putIn(whole.value(), dir.filePath(QStringLiteral("whole.pdf")));
        ASSERT_FALSE(path.isEmpty());
        const QStringList poppler = popplerPageTexts(path, 2);
        const QStringList mupdf = mutoolPageTexts(path, 2);
        ASSERT_EQ(poppler.size(), 2);
        ASSERT_EQ(mupdf.size(), 2);
        EXPECT_EQ(poppler[1], QStringLiteral("Bravo"));
        EXPECT_EQ(shown, c.first.toStdString());
        EXPECT_EQ(poppler[0].toStdString(), c.first.toStdString());
        EXPECT_EQ(mupdf[0].toStdString(), c.first.toStdString());
    }
}
