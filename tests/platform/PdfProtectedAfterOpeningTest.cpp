// A plain file's document given another's protection after opening
// (protectLike), sound or damaged: every write of it is whole, so none of
// the file's plain bytes stay in what it makes, and an appended update,
// which could only follow them, is refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "PdfTestTools.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/DamagedPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

const QString protectionPassword = QStringLiteral("rowan");

// A one-page document protected with `protectionPassword`, unlocked.
PdfDocument protectedSource()
{
    PdfDocument blank = PdfDocument::create();
    EXPECT_TRUE(blank.insertBlankPage(QRectF(0, 0, 100, 100), 0).ok());
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    options.userPassword = options.ownerPassword = protectionPassword;
    const PdfResult<QByteArray> bytes = blank.writeToData(options);
    EXPECT_TRUE(bytes.ok());
    PdfDocument made = openPdf(bytes.ok() ? bytes.value() : QByteArray());
    EXPECT_TRUE(made.unlock(protectionPassword));
    return made;
}

// threePagePdf with its startxref three bytes before the table: MuPDF repairs it.
QByteArray startxrefBeforeItsTable()
{
    QByteArray bytes = threePagePdf();
    const qsizetype at = bytes.lastIndexOf("startxref\n") + 10;
    const qsizetype end = bytes.indexOf('\n', at);
    bytes.replace(at, end - at, QByteArray::number(bytes.mid(at, end - at).toLongLong() - 3));
    return bytes;
}

TEST(PdfProtectedAfterOpening, WritesAreWholeAndAnUpdateIsRefused)
{
    const PdfDocument source = protectedSource();
    const struct {
        const char* name;
        QByteArray bytes;
        bool damaged;
    } inputs[] = {
        {"sound", threePagePdf(), false},
        {"startxref before its table", startxrefBeforeItsTable(), true},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("in.pdf"));
        ASSERT_TRUE(writeFile(path, input.bytes));
        PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
        ASSERT_TRUE(opened.ok());
        PdfDocument document = opened.value();
        ASSERT_EQ(document.isDamaged(), input.damaged);
        ASSERT_TRUE(document.protectLike(source).ok());

        PdfWriteOptions appended;
        appended.incremental = true;
        const PdfResult<QByteArray> update = document.writeToData(appended);
        EXPECT_FALSE(update.ok());
        if (!update.ok())
            EXPECT_EQ(update.error().code, PdfErrorCode::InvalidArgument);

        const PdfResult<QByteArray> written = document.writeToData();
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        EXPECT_FALSE(written.value().startsWith(input.bytes.left(input.bytes.indexOf("endobj"))));
        EXPECT_FALSE(written.value().contains("24 Tf 50 200 Td"));
        PdfDocument reopened = openPdf(written.value());
        EXPECT_TRUE(reopened.isLocked());
        ASSERT_TRUE(reopened.unlock(protectionPassword));
        ASSERT_EQ(reopened.pageCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(reopened.page(i).string().trimmed(), QStringLiteral("P%1").arg(i + 1));
    }
}

} // namespace
