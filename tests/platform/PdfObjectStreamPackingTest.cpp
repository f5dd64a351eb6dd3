// A file written whole for the user from a document whose file kept its
// objects in object streams is packed the same way, protected ones too,
// under their own protection or the one asked for; a classic source stays
// classic, and so do appended updates and copies our raw layer reads. The
// packed file is written once, passes qpdf's check and is within 1.1x of
// qpdf's own packing of it.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <map>
#include <set>

#include "PdfTestTools.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfOutputProtection.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/base/PdfWriteTally.h"
#include "support/PdfFixtureBuilder.h"
#include "support/RawObjectsPdf.h"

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

// 600 pages of text under a tree of 60 nodes of ten pages each, in 6 nodes
// of ten nodes, under the root; the objects in object streams as qpdf
// packs them.
QString nestedTreeFile(const QTemporaryDir& dir)
{
    constexpr int leaves = 60, middles = 6, fanout = 10;
    // 1 the catalog, 2 the font, 3 the root, then the middle nodes, the
    // leaf nodes, and each page followed by its content.
    const int firstMiddle = 4, firstLeaf = firstMiddle + middles, firstPage = firstLeaf + leaves;
    const auto ref = [](int num) { return QByteArray::number(num) + " 0 R"; };
    const auto kidsFrom = [&](int first, int count, int step) {
        QByteArray kids;
        for (int k = 0; k < count; ++k)
            kids += ref(first + k * step) + " ";
        return kids.trimmed();
    };
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 3 0 R >>",
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                              "<< /Type /Pages /Kids [" + kidsFrom(firstMiddle, middles, 1) + "] /Count "
                                  + QByteArray::number(leaves * fanout) + " >>"};
    for (int m = 0; m < middles; ++m)
        objects << "<< /Type /Pages /Parent 3 0 R /Kids [" + kidsFrom(firstLeaf + m * (leaves / middles), leaves / middles, 1)
                       + "] /Count " + QByteArray::number(leaves / middles * fanout) + " >>";
    for (int l = 0; l < leaves; ++l)
        objects << "<< /Type /Pages /Parent " + ref(firstMiddle + l / (leaves / middles)) + " /Kids ["
                       + kidsFrom(firstPage + 2 * l * fanout, fanout, 2) + "] /Count " + QByteArray::number(fanout)
                       + " >>";
    for (int p = 0; p < leaves * fanout; ++p) {
        objects << "<< /Type /Page /Parent " + ref(firstLeaf + p / fanout) + " /MediaBox [0 0 200 200] /Contents "
                       + ref(firstPage + 2 * p + 1) + " /Resources << /Font << /F1 2 0 R >> >> >>";
        objects << rawStream("BT /F1 12 Tf 20 100 Td (Page " + QByteArray::number(p + 1) + ") Tj ET");
    }
    const QString classic = dir.filePath(QStringLiteral("nested-classic.pdf"));
    const QString out = dir.filePath(QStringLiteral("nested.pdf"));
    if (!writeFile(classic, rawObjectsPdf(objects)))
        return QString();
    return runProgram(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), classic, out}) == 0
               ? out
               : QString();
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
// decodes those streams, not the whole file. The tree nests three deep, as
// those of long documents do.
TEST(PdfObjectStreamPacking, ThePageTreeIsPackedApart)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    const QString source = nestedTreeFile(dir);
    ASSERT_FALSE(source.isEmpty());
    PdfResult<PdfDocument> opened = PdfDocument::openFile(source);
    ASSERT_TRUE(opened.ok());
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(opened.value().writeToFile(out).ok());

    QByteArray shown;
    ASSERT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--show-xref"), out}, &shown), 0);
    // Object number -> the object stream holding it (0: none).
    std::map<int, int> streamOf;
    for (const QByteArray& line : shown.split('\n')) {
        const int at = line.indexOf("compressed; stream = ");
        if (at > 0)
            streamOf[line.left(line.indexOf('/')).toInt()] = line.mid(at + 21).split(',').value(0).toInt();
    }
    // Each object's /Type, as qpdf reads the written file.
    ASSERT_EQ(runProgram(QStringLiteral("qpdf"),
                         {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), out}, &shown),
              0);
    const QJsonArray qpdf = QJsonDocument::fromJson(shown).object().value(QStringLiteral("qpdf")).toArray();
    const QJsonObject objects = qpdf.at(1).toObject();
    ASSERT_FALSE(objects.isEmpty());
    std::map<QString, std::set<int>> byType;
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        const QString type = it.value().toObject().value(QStringLiteral("value")).toObject().value(
            QStringLiteral("/Type")).toString();
        if (it.key().startsWith(QStringLiteral("obj:")))
            byType[type].insert(it.key().mid(4).split(QLatin1Char(' ')).value(0).toInt());
    }
    ASSERT_EQ(byType[QStringLiteral("/Catalog")].size(), size_t(1));
    ASSERT_EQ(byType[QStringLiteral("/Pages")].size(), size_t(1 + 6 + 60));
    ASSERT_EQ(byType[QStringLiteral("/Page")].size(), size_t(600));
    std::set<int> tree;
    for (const char* type : {"/Catalog", "/Pages", "/Page"})
        tree.insert(byType[QLatin1String(type)].begin(), byType[QLatin1String(type)].end());
    std::set<int> treeStreams;
    for (int num : tree) {
        EXPECT_GT(streamOf[num], 0) << "object " << num << " is packed";
        treeStreams.insert(streamOf[num]);
    }
    EXPECT_LE(treeStreams.size(), size_t(4)) << "668 objects of the tree, 200 a stream";
    int others = 0;
    for (const auto& [num, stream] : streamOf) {
        if (tree.count(num))
            continue;
        EXPECT_FALSE(treeStreams.count(stream)) << "object " << num << " is packed with the tree";
        ++others;
    }
    EXPECT_GT(others, 0) << "the rest is packed too";
}
