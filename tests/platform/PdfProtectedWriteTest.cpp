// Protected files written back: the text still decodes, and the protection
// (method, permissions, owner password) is exactly what it was. Inputs are
// made by qpdf the way other programs restrict documents.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "PdfTestTools.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/PdfFixtureBuilder.h"
#include "support/RawObjectsPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

// Builds three pages of two lines each, the first line numbered from 1: with i = 2 the last page
// reads "Protected page 3", the string the test later looks for to know that the text was decoded
// through to the end.
QByteArray textFixture()
{
    PdfFixtureBuilder builder;
    for (int i = 0; i < 3; ++i) {
        FixturePage page;
        page.lines = {QStringLiteral("Protected page %1").arg(i + 1), QStringLiteral("second line")};
        builder.addPage(page);
    }
    return builder.build();
}

// A file that can't be opened gives an empty array, the same as an empty file, so callers learn of
// a failure only from what they do with the bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Extracts the text with mutool, a reader independent of the code under test. Only the output is
// returned, not the exit code, so two runs that fail alike would compare equal; a caller also has
// to look for text it knows is there.
QByteArray pageText(const QString& path, const QString& password = {})
{
    QStringList args{QStringLiteral("draw"), QStringLiteral("-F"), QStringLiteral("txt")};
    if (!password.isEmpty())
        args << QStringLiteral("-p") << password;
    return runTool(QStringLiteral("mutool"), args << path).out;
}

// Returns qpdf's own report of the protection, for comparing one file with another as a whole. The
// password decides which role the report is made for, so both files must be asked with the same
// one.
QByteArray encryption(const QString& path, const QString& password = {})
{
    QStringList args{QStringLiteral("--show-encryption")};
    if (!password.isEmpty())
        args << QStringLiteral("--password=") + password;
    return runTool(QStringLiteral("qpdf"), args << path).out;
}

// One way of restricting the plain file; the test turns each row into a qpdf command line.
struct Protection {
    const char* name;
    // The key length comes first, as qpdf expects it right after the two passwords; the
    // restrictions follow.
    QStringList keyArgs; // after "--encrypt user owner"
    // Empty means the file opens without a password, and the test then skips unlocking.
    const char* user;
    bool objectStreams = false;
};

} // namespace

TEST(PdfProtectedWrite, SavesKeepTheTextAndTheProtectionAsItWas)
{
    // qpdf makes the inputs and both tools judge the results, so without either one there is
    // nothing to compare.
    if (!haveTool(QStringLiteral("qpdf")) || !haveTool(QStringLiteral("mutool")))
        GTEST_SKIP() << "qpdf or mutool not installed";
    const Protection cases[] = {
        {"R2 RC4-40", {"40", "--print=n", "--modify=n"}, ""},
        {"R3 RC4-128", {"128", "--print=none", "--modify=none", "--use-aes=n"}, ""},
        {"R4 AES-128", {"128", "--print=none", "--modify=none", "--use-aes=y"}, ""},
        {"R4 AES-128, object streams", {"128", "--print=none", "--use-aes=y"}, "", true},
        {"R6 AES-256", {"256", "--print=none", "--modify=none"}, ""},
        {"R6 AES-256, object streams", {"256", "--extract=n"}, "", true},
        {"R6 with a user password", {"256", "--print=none", "--modify=none"}, "user"},
    };
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    ASSERT_TRUE(writeFile(plain, textFixture()));
    for (const Protection& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = dir.filePath(QStringLiteral("in.pdf"));
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        // qpdf refuses to write the RC4 cases unless weak cryptography is allowed explicitly.
        QStringList args{QStringLiteral("--allow-weak-crypto"), QStringLiteral("--encrypt"),
                         QString::fromLatin1(c.user), QStringLiteral("owner")};
        // The "--" closes the encryption options; general options such as the object stream one
        // must come after it.
        args << c.keyArgs << QStringLiteral("--");
        if (c.objectStreams)
            args << QStringLiteral("--object-streams=generate");
        ToolRun made = runTool(QStringLiteral("qpdf"), args << plain << in);
        // qpdf exits with 3 when it wrote the file but had warnings, which is still a usable
        // input.
        ASSERT_TRUE(made.exitCode == 0 || made.exitCode == 3) << made.out.constData();

        PdfDocument doc = openPdf(readAll(in));
        ASSERT_TRUE(doc.isEncrypted());
        if (*c.user) {
            ASSERT_TRUE(doc.unlock(QString::fromLatin1(c.user)));
        }
        // A change, so that the write has new objects to protect.
        PdfAnnotation mark = PdfAnnotation::create(QStringLiteral("Square"), QRectF(300, 300, 40, 40));
        ASSERT_TRUE(doc.page(1).addAnnotation(mark).ok());
        // No write options are passed, so the protection in the output has to come from the opened
        // document itself.
        PdfResult<QByteArray> saved = doc.writeToData();
        ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
        ASSERT_TRUE(writeFile(out, saved.value()));

        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=owner"), out})
                      .exitCode,
                  0);
        const QString user = QString::fromLatin1(c.user);
        EXPECT_EQ(pageText(out, user), pageText(in, user));
        // Guards the comparison above, which two empty results would also satisfy.
        EXPECT_TRUE(pageText(out, user).contains("Protected page 3"));
        EXPECT_EQ(encryption(out, user), encryption(in, user));
        // The owner password still opens it as the owner.
        EXPECT_EQ(encryption(out, QStringLiteral("owner")), encryption(in, QStringLiteral("owner")));
    }
}

// A damaged page that nobody can parse stays as the file holds it: the
// change is appended to the file's bytes, and the written file reads as the
// file did, with the change.
TEST(PdfProtectedWrite, UnparsablePagesStayAsTheFileHoldsThem)
{
    // Objects are numbered in list order from 1, so the page tree's second kid, 4 0 R, is the one
    // whose array and string never end.
    const QByteArray bytes = rawObjectsPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                                            "<< /Type /Page /Parent 2 0 R /A [ (never closed"});
    PdfDocument doc = openPdf(bytes);
    ASSERT_FALSE(doc.isNull());
    ASSERT_EQ(doc.pageCount(), 2);
    // The change goes to the sound page, which has no rotation of its own, so the 90 read back
    // below can only come from the update.
    ASSERT_TRUE(doc.page(0).setRotation(90).ok());
    PdfResult<QByteArray> saved = doc.writeToData();
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    EXPECT_TRUE(saved.value().startsWith(bytes));
    EXPECT_EQ(doc.pageCount(), 2);
    PdfDocument again = openPdf(saved.value());
    EXPECT_EQ(again.pageCount(), 2);
    EXPECT_EQ(again.page(0).rotation(), 90);
    // Read leniently, as other readers take what the file holds of it.
    EXPECT_TRUE(again.isReadablePage(1));
    EXPECT_TRUE(doc.isDamaged());
    // Only this last comparison needs qpdf; the checks above run without it.
    if (haveTool(QStringLiteral("qpdf"))) {
        QTemporaryDir dir;
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("in.pdf")), bytes));
        ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("s.pdf")), saved.value()));
        // The input is damaged already, so its own result is the measure for the written file
        // rather than a clean pass.
        const ToolRun input =
            runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), dir.filePath(QStringLiteral("in.pdf"))});
        const ToolRun check =
            runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), dir.filePath(QStringLiteral("s.pdf"))});
        EXPECT_LE(check.exitCode, input.exitCode) << check.out.constData();
    }
}
