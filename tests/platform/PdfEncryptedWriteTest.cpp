// Encrypted writes keep empty streams readable, and a new document can take
// over another one's protection exactly (passwords, permissions, revision).
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "PdfTestTools.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/CarriedContentPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

class PdfEncryptedWriteTest : public ::testing::TestWithParam<Protection> {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    QString protectedInput(Protection protection)
    {
        const QString plain = path(QStringLiteral("plain.pdf"));
        EXPECT_TRUE(writeFile(plain, carriedContentPdf()));
        const QString out = path(QStringLiteral("protected.pdf"));
        EXPECT_TRUE(protectWithQpdf(plain, out, protection));
        return out;
    }

    static PdfDocument openUnlocked(const QString& file, const QString& password)
    {
        auto opened = PdfDocument::openFile(file);
        EXPECT_TRUE(opened.ok());
        if (!opened.ok())
            return {};
        PdfDocument doc = opened.value();
        if (doc.isLocked()) {
            EXPECT_TRUE(doc.unlock(password));
        }
        return doc;
    }
};

// An editor-style save of a protected file: its empty content stream and a
// new page's empty one stay valid streams, whole or appended.
TEST_P(PdfEncryptedWriteTest, KeptProtectionWritesEmptyStreamsThatReadBack)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const Protection protection = GetParam();
    SCOPED_TRACE(protectionName(protection));
    const QString input = protectedInput(protection);
    const QString typed = typedPassword(protection);
    for (const bool incremental : {false, true}) {
        SCOPED_TRACE(incremental ? "appended" : "whole");
        PdfDocument doc = openUnlocked(input, typed);
        ASSERT_TRUE(doc.insertBlankPage(QRectF(0, 0, 200, 200), doc.pageCount()).ok());
        PdfWriteOptions options;
        options.incremental = incremental;
        const QString out = path(incremental ? QStringLiteral("appended.pdf") : QStringLiteral("whole.pdf"));
        ASSERT_TRUE(doc.writeToFile(out, options).ok());
        EXPECT_EQ(qpdfCheckProblems(out, typed), "");
        EXPECT_EQ(encryptionOf(out, typed), encryptionOf(input, typed));
        EXPECT_TRUE(ownerPasswordOpens(out, QString::fromLatin1(carriedOwnerPassword)));
    }
}

// A document built anew takes the input's protection: the owner password
// keeps its restrictions, and a file that opens without a password stays
// restricted.
TEST_P(PdfEncryptedWriteTest, NewDocumentTakesOverTheProtectionExactly)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const Protection protection = GetParam();
    SCOPED_TRACE(protectionName(protection));
    const QString input = protectedInput(protection);
    const QString typed = typedPassword(protection);
    PdfDocument source = openUnlocked(input, typed);
    PdfDocument built = PdfDocument::create();
    ASSERT_TRUE(built.insertPageCopy(source.page(0), 0).ok());
    ASSERT_TRUE(built.insertBlankPage(QRectF(0, 0, 200, 200), 1).ok()); // an empty content stream
    ASSERT_TRUE(built.protectLike(source).ok());
    EXPECT_TRUE(built.isEncrypted());
    const QString out = path(QStringLiteral("built.pdf"));
    ASSERT_TRUE(built.writeToFile(out).ok());
    EXPECT_EQ(encryptionOf(out, typed), encryptionOf(input, typed));
    EXPECT_TRUE(ownerPasswordOpens(out, QString::fromLatin1(carriedOwnerPassword)));
    EXPECT_EQ(qpdfCheckProblems(out, typed), "");
    PdfDocument reopened = openUnlocked(out, typed);
    EXPECT_TRUE(reopened.page(0).string().contains(QStringLiteral("First page")));
}

INSTANTIATE_TEST_SUITE_P(Protections, PdfEncryptedWriteTest,
                         ::testing::Values(Protection::R4, Protection::R6ObjectStreams, Protection::OwnerRestricted));

// New passwords on a plain document with empty streams (its own and a new
// page's): the streams read back without a warning.
TEST(PdfEncryptedWritePlainTest, NewPasswordsKeepEmptyStreamsValid)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    PdfDocument doc = openPdf(carriedContentPdf());
    ASSERT_TRUE(doc.insertBlankPage(QRectF(0, 0, 200, 200), doc.pageCount()).ok());
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    options.userPassword = QStringLiteral("u");
    options.ownerPassword = QStringLiteral("o");
    const QString out = dir.filePath(QStringLiteral("aes.pdf"));
    ASSERT_TRUE(doc.writeToFile(out, options).ok());
    EXPECT_EQ(qpdfCheckProblems(out, QStringLiteral("u")), "");
    // The attachment's bytes are untouched by the mend.
    QByteArray shown;
    runProgram(QStringLiteral("qpdf"), {QStringLiteral("--password=u"), QStringLiteral("--show-attachment=note.txt"), out},
               &shown);
    EXPECT_EQ(shown, QByteArray("attached words\n"));
}

TEST(PdfEncryptedWritePlainTest, TakingOverProtectionNeedsAnUnlockedSource)
{
    PdfDocument plain = openPdf(carriedContentPdf());
    PdfDocument built = PdfDocument::create();
    ASSERT_TRUE(built.insertBlankPage(QRectF(0, 0, 100, 100), 0).ok());
    // From a plain document there is nothing to take.
    EXPECT_TRUE(built.protectLike(plain).ok());
    EXPECT_FALSE(built.isEncrypted());

    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    options.userPassword = options.ownerPassword = QStringLiteral("pw");
    PdfDocument locked = openPdf(plain.writeToData(options).value());
    ASSERT_TRUE(locked.isLocked());
    const PdfStatus refused = built.protectLike(locked);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, PdfErrorCode::Locked);
    EXPECT_FALSE(built.isEncrypted());
}

} // namespace
