// A file written whole from a document whose file kept its objects in
// object streams is packed the same way; any other write stays as MuPDF
// made it, byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "PdfTestTools.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

namespace {

enum class Source { packed, classic, protectedPacked };
// The document written: the one opened, its pages copied into a new one
// (as the page manager makes its result), or a copy of it once changed.
enum class Made { opened, pagesCopied, changedCopy };

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList pageTexts(const PdfDocument& doc)
{
    QStringList texts;
    for (int i = 0; i < doc.pageCount(); ++i)
        texts << doc.page(i).plainText();
    return texts;
}

// Pages of text, with a classic table (as the fixture builder writes it),
// or in object streams as qpdf and pdfTeX write them, or that and protected
// with user password "user". 120 pages make some 240 objects.
QString sourceFile(const QTemporaryDir& dir, Source source, int pages)
{
    PdfFixtureBuilder builder;
    for (int i = 1; i <= pages; ++i) {
        FixturePage page;
        page.lines = {QStringLiteral("Page %1").arg(i), QStringLiteral("packed or not")};
        builder.addPage(page);
    }
    const QString classic = dir.filePath(QStringLiteral("classic.pdf"));
    if (!builder.writeTo(classic) || source == Source::classic)
        return classic;
    const QString out = dir.filePath(source == Source::packed ? QStringLiteral("packed.pdf") : QStringLiteral("protected.pdf"));
    QStringList args{QStringLiteral("--object-streams=generate")};
    if (source == Source::protectedPacked)
        args << QStringLiteral("--encrypt") << QStringLiteral("user") << QStringLiteral("owner") << QStringLiteral("256")
             << QStringLiteral("--");
    return runProgram(QStringLiteral("qpdf"), args << classic << out) == 0 ? out : QString();
}

} // namespace

TEST(PdfObjectStreamPacking, OnlyAWholeUnprotectedWriteOfAPackedFileIsPacked)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    struct Case {
        const char* name;
        Source source;
        Made made;
        int pages;
        PdfEncryption encryption;
        bool incremental;
        bool packed;
    };
    const Case cases[] = {
        {"a file in object streams", Source::packed, Made::opened, 120, PdfEncryption::Keep, false, true},
        {"its pages copied into a new document", Source::packed, Made::pagesCopied, 120, PdfEncryption::Keep, false, true},
        {"a copy of it once changed", Source::packed, Made::changedCopy, 120, PdfEncryption::Keep, false, true},
        {"a protected one written without its protection", Source::protectedPacked, Made::opened, 120,
         PdfEncryption::None, false, true},
        {"one of few objects", Source::packed, Made::opened, 4, PdfEncryption::Keep, false, false},
        {"a file with a classic table", Source::classic, Made::opened, 120, PdfEncryption::Keep, false, false},
        {"its pages copied into a new document", Source::classic, Made::pagesCopied, 120, PdfEncryption::Keep, false,
         false},
        {"an update appended", Source::packed, Made::opened, 120, PdfEncryption::Keep, true, false},
        {"protected with a new password", Source::packed, Made::opened, 120, PdfEncryption::Aes256, false, false},
        {"its own protection kept", Source::protectedPacked, Made::opened, 120, PdfEncryption::Keep, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString input = sourceFile(dir, c.source, c.pages);
        ASSERT_FALSE(input.isEmpty());
        PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
        ASSERT_TRUE(opened.ok());
        PdfDocument doc = opened.value();
        if (doc.isLocked()) {
            ASSERT_TRUE(doc.unlock(QStringLiteral("user")));
        }
        if (c.made == Made::pagesCopied) {
            QList<int> order;
            for (int i = 0; i < c.pages; ++i) {
                if (i != 2)
                    order << i;
            }
            PdfResult<PdfDocument> copied = doc.withPages(order);
            ASSERT_TRUE(copied.ok());
            doc = copied.value();
        } else if (c.made == Made::changedCopy) {
            ASSERT_TRUE(doc.setAttributes({{QStringLiteral("Title"), QStringLiteral("Changed")}}).ok());
            PdfResult<PdfDocument> copy = doc.clone();
            ASSERT_TRUE(copy.ok());
            doc = copy.value();
        }
        PdfWriteOptions options;
        options.encryption = c.encryption;
        options.incremental = c.incremental;
        options.userPassword = options.ownerPassword = QStringLiteral("new");
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        ASSERT_TRUE(doc.writeToFile(out, options).ok());
        const QByteArray plain = fileBytes(out);

        EXPECT_EQ(doc.packObjectStreams(out), c.packed);
        const QByteArray written = fileBytes(out);
        if (!c.packed) {
            EXPECT_EQ(written, plain);
            continue;
        }
        EXPECT_TRUE(written.contains("/Type/ObjStm"));
        EXPECT_TRUE(written.contains("/Type/XRef"));
        EXPECT_FALSE(written.contains("\nxref\n"));
        EXPECT_LT(written.size(), plain.size());
        QByteArray checked;
        EXPECT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}, &checked), 0) << checked.constData();
        EXPECT_FALSE(checked.contains("WARNING")) << checked.constData();
        const PdfDocument before = openPdf(plain);
        const PdfDocument after = openPdf(written);
        EXPECT_EQ(after.pageCount(), c.made == Made::pagesCopied ? c.pages - 1 : c.pages);
        EXPECT_EQ(pageTexts(after), pageTexts(before));
        EXPECT_TRUE(pageTexts(after).value(0).contains(QStringLiteral("Page 1")));
        EXPECT_EQ(after.attributes(), before.attributes());
    }
}
