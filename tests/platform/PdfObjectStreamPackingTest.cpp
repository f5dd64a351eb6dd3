// A file written whole for the user from a document whose file kept its
// objects in object streams is packed the same way, protected ones too,
// under their own protection or the one asked for; a classic source stays
// classic, and so do appended updates and copies our raw layer reads. The
// packed file is written once, passes qpdf's check and is within 1.1x of
// qpdf's own packing of it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <set>

#include "PdfTestTools.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfOutputProtection.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfWriteTally.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

namespace {

enum class Source { classic, packed, protectedR4, protectedR6, restrictedOnly };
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
// or in object streams as qpdf and pdfTeX write them, plain, protected with
// user password "user" (AES-128, revision 4, or AES-256, revision 6), or
// only restricted (no user password, printing refused). 60 pages make some
// 120 objects.
QString sourceFile(const QTemporaryDir& dir, Source source, int pages,
                   const QString& title = QStringLiteral("Packing (title)"))
{
    PdfFixtureBuilder builder;
    for (int i = 1; i <= pages; ++i) {
        FixturePage page;
        page.lines = {QStringLiteral("Page %1").arg(i), QStringLiteral("packed or not")};
        builder.addPage(page);
    }
    builder.setInfo(title, QStringLiteral("Writer"));
    const QString classic = dir.filePath(QStringLiteral("classic.pdf"));
    if (!builder.writeTo(classic) || source == Source::classic)
        return classic;
    const QString out = dir.filePath(QStringLiteral("source.pdf"));
    QStringList args{QStringLiteral("--object-streams=generate")};
    if (source == Source::protectedR4)
        args << QStringLiteral("--encrypt") << QStringLiteral("user") << QStringLiteral("owner")
             << QStringLiteral("128") << QStringLiteral("--use-aes=y") << QStringLiteral("--");
    else if (source == Source::protectedR6)
        args << QStringLiteral("--encrypt") << QStringLiteral("user") << QStringLiteral("owner") << QStringLiteral("256")
             << QStringLiteral("--");
    else if (source == Source::restrictedOnly)
        args << QStringLiteral("--encrypt") << QString() << QStringLiteral("owner") << QStringLiteral("256")
             << QStringLiteral("--print=none") << QStringLiteral("--");
    return runProgram(QStringLiteral("qpdf"), args << classic << out) == 0 ? out : QString();
}

// qpdf's own packing of `path` (its protection kept), for the size it makes.
qint64 qpdfPackedSize(const QTemporaryDir& dir, const QString& path, const QString& password)
{
    const QString out = dir.filePath(QStringLiteral("qpdf-packed.pdf"));
    QStringList args{QStringLiteral("--object-streams=generate")};
    if (!password.isEmpty())
        args << QStringLiteral("--password=") + password;
    return runProgram(QStringLiteral("qpdf"), args << path << out) == 0 ? QFile(out).size() : -1;
}

} // namespace

TEST(PdfObjectStreamPacking, AWriteIsPackedExactlyWhenItsSourceWas)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    struct Case {
        const char* name;
        Source source;
        Made made;
        PdfWriteOptions options;
        bool packed;
    };
    PdfWriteOptions keep;
    PdfWriteOptions newPassword;
    newPassword.encryption = PdfEncryption::Aes256;
    newPassword.userPassword = newPassword.ownerPassword = QStringLiteral("new");
    PdfWriteOptions plain;
    plain.encryption = PdfEncryption::None;
    PdfWriteOptions appended;
    appended.incremental = true;
    PdfWriteOptions classic;
    classic.layout = PdfLayout::Classic;
    PdfWriteOptions compact;
    compact.layout = PdfLayout::Compact;
    PdfWriteOptions numbered;
    numbered.keepObjectNumbers = true;
    const Case cases[] = {
        {"a file in object streams", Source::packed, Made::opened, keep, true},
        {"its pages copied into a new document", Source::packed, Made::pagesCopied, keep, true},
        {"a copy of it once changed", Source::packed, Made::changedCopy, keep, true},
        {"given a new password", Source::packed, Made::opened, newPassword, true},
        {"protected (AES-128) with its protection kept", Source::protectedR4, Made::opened, keep, true},
        {"protected (AES-256) with its protection kept", Source::protectedR6, Made::opened, keep, true},
        {"protected, its pages copied", Source::protectedR6, Made::pagesCopied, keep, true},
        {"only restricted, kept so", Source::restrictedOnly, Made::opened, keep, true},
        {"protected, written without its protection", Source::protectedR6, Made::opened, plain, true},
        {"protected, given a new password", Source::protectedR4, Made::opened, newPassword, true},
        {"a file with a classic table", Source::classic, Made::opened, keep, false},
        {"its pages copied into a new document", Source::classic, Made::pagesCopied, keep, false},
        {"a classic file given a new password", Source::classic, Made::opened, newPassword, false},
        {"a classic file written to be small", Source::classic, Made::opened, compact, true},
        {"an update appended", Source::packed, Made::opened, appended, false},
        {"a copy for the raw layer", Source::packed, Made::opened, classic, false},
        {"a copy keeping the object numbers", Source::protectedR6, Made::opened, numbered, false},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString input = sourceFile(dir, c.source, 60);
        ASSERT_FALSE(input.isEmpty());
        PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
        ASSERT_TRUE(opened.ok());
        PdfDocument source = opened.value();
        if (source.isLocked()) {
            ASSERT_TRUE(source.unlock(QStringLiteral("user")));
        }
        const QStringList texts = pageTexts(source);
        PdfDocument doc = source;
        if (c.made == Made::pagesCopied) {
            QList<int> order;
            for (int i = 0; i < 60; ++i) {
                if (i != 2)
                    order << i;
            }
            PdfResult<PdfDocument> copied = source.withPages(order);
            ASSERT_TRUE(copied.ok());
            doc = copied.value();
            // As tool outputs of a protected input get its protection.
            ASSERT_TRUE(PdfOutputProtection::like(source).protect(doc).ok());
        } else if (c.made == Made::changedCopy) {
            ASSERT_TRUE(source.setAttributes({{QStringLiteral("Title"), QStringLiteral("Changed")}}).ok());
            PdfResult<PdfDocument> copy = source.clone();
            ASSERT_TRUE(copy.ok());
            doc = copy.value();
        }
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        const PdfWriteTally before = pdfWriteTally();
        const PdfResult<PdfWritten> written = doc.writeToFile(out, c.options);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        EXPECT_EQ(pdfWriteTally().documents - before.documents, 1) << "written once";
        EXPECT_EQ(written.value().packed, c.packed);
        const QByteArray bytes = fileBytes(out);
        if (c.options.incremental) {
            // The file's own bytes, packed as they were, and the update after them.
            EXPECT_TRUE(bytes.startsWith(fileBytes(input)));
        } else {
            EXPECT_EQ(bytes.contains("/Type/ObjStm"), c.packed);
            EXPECT_EQ(bytes.contains("\nxref\n"), !c.packed);
        }

        const bool protectedOut = c.options.encryption == PdfEncryption::Aes256
                                  || (c.options.encryption == PdfEncryption::Keep && doc.isEncrypted());
        const QString password = c.options.encryption == PdfEncryption::Aes256        ? QStringLiteral("new")
                                 : protectedOut && c.source != Source::restrictedOnly ? QStringLiteral("user")
                                                                                      : QString();
        QByteArray checked;
        QStringList check{QStringLiteral("--check")};
        if (!password.isEmpty())
            check << QStringLiteral("--password=") + password;
        EXPECT_EQ(runProgram(QStringLiteral("qpdf"), check << out, &checked), 0) << checked.constData();
        EXPECT_FALSE(checked.contains("WARNING")) << checked.constData();
        EXPECT_EQ(bytes.contains("/Encrypt"), protectedOut);

        PdfResult<PdfDocument> back = PdfDocument::openFile(out);
        ASSERT_TRUE(back.ok());
        PdfDocument reread = back.value();
        if (reread.isLocked()) {
            ASSERT_TRUE(reread.unlock(password));
        }
        if (c.options.encryption == PdfEncryption::Keep && source.isEncrypted())
            EXPECT_TRUE(reread.hasProtectionOf(source));
        EXPECT_EQ(reread.isEncrypted(), protectedOut);
        QStringList expected = texts;
        if (c.made == Made::pagesCopied)
            expected.removeAt(2);
        EXPECT_EQ(pageTexts(reread), expected);
        EXPECT_EQ(reread.attributes().value(QStringLiteral("Title")).toString(),
                  c.made == Made::changedCopy ? QStringLiteral("Changed") : QStringLiteral("Packing (title)"));
        if (c.source == Source::restrictedOnly)
            EXPECT_FALSE(reread.allowsPrinting());
        if (c.packed) {
            const qint64 theirs = qpdfPackedSize(dir, out, password);
            ASSERT_GT(theirs, 0);
            EXPECT_LE(double(bytes.size()), 1.1 * double(theirs)) << bytes.size() << " against qpdf's " << theirs;
        }
    }
}

// An object whose syntax is larger than the room most are printed into
// (an Info dictionary with a title of 100,000 characters) is packed whole,
// plain or under the file's protection.
TEST(PdfObjectStreamPacking, AnObjectOfAnySizeIsPackedWhole)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QString title;
    for (int i = 0; title.size() < 100000; ++i)
        title += QStringLiteral("Title part %1; ").arg(i);
    for (Source source : {Source::packed, Source::protectedR6}) {
        SCOPED_TRACE(source == Source::packed ? "plain" : "protected");
        QTemporaryDir dir;
        const QString input = sourceFile(dir, source, 3, title);
        ASSERT_FALSE(input.isEmpty());
        PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
        ASSERT_TRUE(opened.ok());
        PdfDocument doc = opened.value();
        if (doc.isLocked()) {
            ASSERT_TRUE(doc.unlock(QStringLiteral("user")));
        }
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        const PdfResult<PdfWritten> written = doc.writeToFile(out);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        ASSERT_TRUE(written.value().packed);
        QByteArray checked;
        EXPECT_EQ(runProgram(QStringLiteral("qpdf"),
                             {QStringLiteral("--check"), QStringLiteral("--password=user"), out}, &checked),
                  0)
            << checked.constData();
        EXPECT_FALSE(checked.contains("WARNING")) << checked.constData();
        PdfResult<PdfDocument> back = PdfDocument::openFile(out);
        ASSERT_TRUE(back.ok());
        PdfDocument reread = back.value();
        if (reread.isLocked()) {
            ASSERT_TRUE(reread.unlock(QStringLiteral("user")));
        }
        EXPECT_EQ(reread.attributes().value(QStringLiteral("Title")).toString(), title);
        EXPECT_EQ(pageTexts(reread), pageTexts(doc));
    }
}

// What is written in memory is packed by the same rule, and a document made
// from another's pages without copying them (drawn, or pictured) takes the
// layout of that one's file when it is told so.
TEST(PdfObjectStreamPacking, ADocumentMadeFromAnotherIsLaidOutAsThatOnesFile)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    for (const Source source : {Source::packed, Source::classic}) {
        const bool packed = source == Source::packed;
        SCOPED_TRACE(packed ? "packed source" : "classic source");
        PdfResult<PdfDocument> opened = PdfDocument::openFile(sourceFile(dir, source, 3));
        ASSERT_TRUE(opened.ok());
        PdfDocument made = PdfDocument::create();
        PdfResult<PdfPage> sheet = made.insertBlankPage(QRectF(0, 0, 612, 792), 0);
        ASSERT_TRUE(sheet.ok());
        ASSERT_TRUE(sheet.value().placePage(opened.value().page(0), QTransform(), QRectF(), false).ok());
        const PdfResult<QByteArray> drawn = made.writeToData();
        ASSERT_TRUE(drawn.ok());
        EXPECT_EQ(drawn.value().contains("/Type/ObjStm"), packed);

        PdfDocument pictured = PdfDocument::create();
        QImage white(20, 20, QImage::Format_RGB32);
        white.fill(Qt::white);
        ASSERT_TRUE(pictured.insertImagePage(white, QSizeF(612, 792), 0).ok());
        pictured.takeLayoutOf(opened.value());
        const PdfResult<QByteArray> written = pictured.writeToData();
        ASSERT_TRUE(written.ok());
        EXPECT_EQ(written.value().contains("/Type/ObjStm"), packed);
        EXPECT_EQ(openPdf(written.value()).pageCount(), 1);
    }
}

// In a file of more than a few object streams, the catalog, the page
// tree's nodes and its pages are packed into object streams of their own,
// apart from fonts, resources and the rest: a reader finding the pages
// decodes those streams, not the whole file.
TEST(PdfObjectStreamPacking, ThePageTreeIsPackedApart)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    const QString source = sourceFile(dir, Source::packed, 600);
    ASSERT_FALSE(source.isEmpty());
    PdfResult<PdfDocument> opened = PdfDocument::openFile(source);
    ASSERT_TRUE(opened.ok());
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(opened.value().writeToFile(out).ok());

    QByteArray shown;
    ASSERT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-xref"), out}, &shown), 0);
    // Object number -> the object stream holding it.
    std::map<int, int> streamOf;
    for (const QByteArray& line : shown.split('\n')) {
        const int at = line.indexOf("compressed; stream = ");
        if (at > 0)
            streamOf[line.left(line.indexOf('/')).toInt()] = line.mid(at + 21).split(',').value(0).toInt();
    }
    ASSERT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-pages"), out}, &shown), 0);
    std::set<int> tree;
    for (const QByteArray& line : shown.split('\n')) {
        if (line.startsWith("page "))
            tree.insert(line.mid(line.indexOf(": ") + 2).split(' ').value(0).toInt());
    }
    ASSERT_EQ(tree.size(), size_t(600));
    std::set<int> treeStreams;
    for (int page : tree)
        treeStreams.insert(streamOf[page]);
    EXPECT_LE(treeStreams.size(), size_t(4)) << "600 pages, 200 objects a stream, with the nodes and the catalog";
    int others = 0;
    for (const auto& [num, stream] : streamOf) {
        if (tree.count(num) || !treeStreams.count(stream)) {
            others += !tree.count(num) && !treeStreams.count(stream);
            continue;
        }
        QByteArray object;
        ASSERT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + QString::number(num), out},
                             &object),
                  0);
        EXPECT_TRUE(object.contains("/Type /Catalog") || object.contains("/Type /Pages")) << num << object.constData();
    }
    EXPECT_GT(others, 0) << "the rest is packed too";
}
