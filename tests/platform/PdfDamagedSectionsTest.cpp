#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/DamagedPdf.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"

using namespace davu;
using namespace davu::test;

namespace {

// The offset the last "startxref" of `bytes` names.
qint64 offsetOfLastStartxref(const QByteArray& bytes)
{
    return bytes.mid(bytes.lastIndexOf("startxref") + 9, 24).simplified().split(' ').value(0).toLongLong();
}

// Pages "P1", one whose contents do not parse and "P3", among `fillers`
// empty dictionaries: a table longer than any buffer its reader holds.
QByteArray threePagesAmongManyObjects(int fillers)
{
    const auto page = [](int contents) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 3 0 R >> >> /Contents "
               + QByteArray::number(contents) + " 0 R >>";
    };
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R] /Count 3 >>",
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                             page(7),
                             page(8),
                             page(9),
                             rawStream("BT /F1 24 Tf 50 200 Td (P1) Tj ET"),
                             "<<$/Length 5>>\nstream\nBT ET\nendstream",
                             rawStream("BT /F1 24 Tf 50 200 Td (P3) Tj ET")};
    for (int i = 0; i < fillers; ++i)
        bodies.append("<< >>");
    return rawObjectsPdf(bodies);
}

struct SectionCase {
    const char* name;
    QByteArray bytes; // a file with one damaged object
    bool followed;    // whether readers follow the file's table, and the update's /Prev names it
};

} // namespace

// A file whose page 2 contents do not parse (so a save appends an update)
// and whose one table carries what some lexers read apart from others. The
// update's /Prev names that table exactly where Poppler, MuPDF and pdf.js
// follow it (the section is read through the same tokens as every other
// reader of the file's bytes: a row's type written against its generation,
// comments and NUL runs inside the trailer, however long, and rows across
// the reader's buffers), and no table is named where none can follow it (a
// /Prev past 64 bits, a damaged "trailer" keyword): the update then lists
// every object. Either way each reader reads each page it read before the
// save as before.
TEST(PdfDamagedSections, AnUpdateNamesTheFilesTableWhereReadersFollowIt)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    const QByteArray base = threePagePdf(PdfDamage::contentsDictTokenFlipped);
    ASSERT_TRUE(base.mid(offsetOfLastStartxref(base)).startsWith("xref\n"));
    const auto replace = [&base](const QByteArray& from, const QByteArray& to) {
        EXPECT_TRUE(base.contains(from)) << from.constData();
        return QByteArray(base).replace(from, to);
    };
    const QList<SectionCase> cases = {
        {"rows whose type touches their generation", replace(" 00000 n \n", " 00000n  \n"), true},
        {"the free row's type touching its generation", replace(" 65535 f \n", " 65535f  \n"), true},
        {"a comment inside the trailer", replace("/Size 10 ", "/Size 10 % a note >> \n"), true},
        {"a comment across the reader's buffers", replace("/Size 10 ", "/Size 10 %" + QByteArray(70000, 'x') + "\n"),
         true},
        {"NULs inside the trailer", replace("/Size 10 ", "/Size 10" + QByteArray(70000, '\0') + " "), true},
        {"a /Prev past 64 bits", replace(" >>\nstartxref", " /Prev 99999999999999999999 >>\nstartxref"), false},
        {"a damaged trailer keyword", replace("trailer\n", "trailef\n"), false},
        {"rows across the reader's buffers", threePagesAmongManyObjects(4000), true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray& bytes = c.bytes;
        const QString input = dir.filePath(QStringLiteral("in-%1.pdf").arg(++n));
        const QString saved = dir.filePath(QStringLiteral("saved-%1.pdf").arg(n));
        ASSERT_TRUE(putFileBytes(input, bytes));
        const QStringList poppler = popplerPageTexts(input, 3);
        const QStringList mupdf = mutoolPageTexts(input, 3);

        PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
        ASSERT_TRUE(opened.ok());
        const PdfDocument& doc = opened.value();
        ASSERT_TRUE(doc.isDamaged());
        ASSERT_TRUE(
            doc.page(0).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 40, 40))).ok());
        const PdfResult<PdfWritten> written = doc.writeToFile(saved);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        const QByteArray out = fileBytes(saved);
        ASSERT_TRUE(out.startsWith(bytes));

        static const QRegularExpression prev(QStringLiteral("/Prev\\s+(\\d+)"));
        const QRegularExpressionMatch named = prev.match(QString::fromLatin1(out.mid(bytes.size())));
        EXPECT_EQ(named.hasMatch(), c.followed);
        if (c.followed)
            EXPECT_EQ(named.captured(1).toLongLong(), offsetOfLastStartxref(bytes));

        // Each reader reads each page it read before as before (a file
        // Poppler and pdf.js could not open, they open after the save).
        const QStringList popplerAfter = popplerPageTexts(saved, 3);
        const QStringList mupdfAfter = mutoolPageTexts(saved, 3);
        for (int i = 0; i < 3; ++i) {
            if (!poppler.value(i).isEmpty())
                EXPECT_EQ(popplerAfter.value(i), poppler.value(i)) << "Poppler, page " << i + 1;
            if (!mupdf.value(i).isEmpty())
                EXPECT_EQ(mupdfAfter.value(i), mupdf.value(i)) << "MuPDF, page " << i + 1;
        }
        if (const std::optional<QList<PdfjsPage>> before = pdfjsPages(input); before && !before->isEmpty()) {
            const std::optional<QList<PdfjsPage>> after = pdfjsPages(saved);
            ASSERT_TRUE(after);
            ASSERT_EQ(after->size(), before->size());
            for (qsizetype i = 0; i < before->size(); ++i)
                EXPECT_EQ(after->at(i).text, before->at(i).text) << "pdf.js, page " << i + 1;
        }
        PdfResult<PdfDocument> reopened = PdfDocument::openFile(saved);
        ASSERT_TRUE(reopened.ok());
        ASSERT_EQ(reopened.value().pageCount(), 3);
        EXPECT_EQ(reopened.value().page(0).annotations().size(), 1);
    }
}
