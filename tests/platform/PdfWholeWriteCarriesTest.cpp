// A whole write of a damaged document (a new layout, no appended update)
// carries what lenient readers read of its pages where MuPDF cannot: R-ints
// with a bit flipped in the object stream of pages 58 to 78, whose pages 65
// and 66 use resources that lie past the damage. Poppler reads them there
// (827 words), and so it reads them in what is written; a page written
// without an object it uses that nothing could read is named.
#include <gtest/gtest.h>

#include "platform/pdf/PdfDocument.h"
#include "support/ExternalTools.h"

#include <QFile>
#include <QTemporaryDir>

using namespace davu;
using namespace davu::test;

TEST(PdfWholeWriteCarries, ResourcesPastAnObjectStreamsDamageAreWrittenAndWhatNothingReadsIsNamed)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    const QString input =
        QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/damaged-rints-page-69-given-another-page.pdf");
    const PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
    ASSERT_TRUE(opened.ok());
    const PdfDocument document = opened.value();
    const int pages = document.pageCount();
    ASSERT_EQ(pages, 81);

    PdfWriteOptions classic;
    classic.layout = PdfLayout::Classic;
    PdfWritten made;
    const PdfResult<QByteArray> written = document.writeToData(classic, &made);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("classic.pdf"));
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(written.value());
    file.close();

    const QStringList before = popplerPageTexts(input, pages);
    const QStringList after = popplerPageTexts(output, pages);
    ASSERT_EQ(after.size(), pages);
    for (const int page : {64, 65}) {
        EXPECT_FALSE(before[page].isEmpty());
        EXPECT_TRUE(after[page] == before[page])
            << "page " << page + 1 << ": Poppler reads " << after[page].size() << " characters, not " << before[page].size();
        EXPECT_FALSE(made.partialPages.contains(page)) << "page " << page + 1;
    }
    // Page 67's resources are past the damage where nothing reads them.
    EXPECT_TRUE(made.partialPages.contains(66));
    for (const int page : made.emptiedPages)
        EXPECT_FALSE(made.partialPages.contains(page)) << "page " << page + 1 << " is named once, as empty";
}
