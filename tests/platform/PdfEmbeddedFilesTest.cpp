// The /EmbeddedFiles name tree read through its levels, replaced for a
// write and put back; file specifications of another document refused.
#include "PdfTestTools.h"

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/PdfFixtureBuilder.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>

using namespace davu;
using namespace davu::test;

namespace {

QStringList names(const QList<PdfNamedFile>& files)
{
    QStringList out;
    for (const PdfNamedFile& f : files)
        out.append(f.name);
    return out;
}

// A one-page file whose catalog carries `names` as its name dictionary,
// with `extra` objects from number 10 on.
QByteArray withNames(const QByteArray& names, const QList<QByteArray>& extra)
{
    QByteArray body = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R /Names " + names + " >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"};
    for (int i = 0; i < 6; ++i)
        objects.append("null");
    objects += extra;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(body.size());
        body += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = body.size();
    body += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype at : offsets)
        body += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    body += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return body;
}

} // namespace

TEST(PdfEmbeddedFiles, TreesAreReadThroughTheirLevelsAndCyclesEnd)
{
    // 10: root with kids 11 and 12; 12 lists itself and 10 again as kids.
    const PdfDocument doc = openPdf(withNames(
        "<< /EmbeddedFiles 10 0 R /Dests 13 0 R >>",
        {"<< /Kids [11 0 R 12 0 R] >>", "<< /Names [(b.txt) 14 0 R (<FEFF>) 14 0 R] >>",
         "<< /Names [<FEFF00E9002E007400780074> 14 0 R] /Kids [12 0 R 10 0 R] >>", "<< >>",
         "<< /Type /Filespec /F (b.txt) >>"}));
    const QList<PdfNamedFile> files = doc.embeddedFiles();
    EXPECT_EQ(names(files), QStringList({"b.txt", "<FEFF>", QString::fromUtf8("\xC3\xA9.txt")}));
    EXPECT_EQ(files[0].fileSpec.get(u"F").toText(), "b.txt");
    EXPECT_TRUE(openPdf(PdfFixtureBuilder().addPages(1).build()).embeddedFiles().isEmpty());
}

// Name trees whose nodes list the next node twice, forty levels deep: a
// walk that follows every listing takes 2^40 steps. Reading the attached
// files and named destinations, copying them into a new document and
// mending them there each visit every node once.
TEST(PdfEmbeddedFiles, NodesListedManyTimesAreReadOnce)
{
    const int depth = 40;
    QList<QByteArray> extra; // objects from 10 on: the files' tree, then the destinations' tree, then the file
    const int filesTree = 10, destsTree = filesTree + depth + 1, file = destsTree + depth + 1;
    for (const int first : {filesTree, destsTree}) {
        for (int level = 0; level < depth; ++level) {
            const QByteArray next = QByteArray::number(first + level + 1) + " 0 R";
            extra.append("<< /Kids [" + next + " " + next + "] >>");
        }
        extra.append(first == filesTree ? "<< /Names [(a.txt) " + QByteArray::number(file) + " 0 R] >>"
                                        : QByteArray("<< /Names [(here) [3 0 R /Fit]] >>"));
    }
    extra.append("<< /Type /Filespec /F (a.txt) >>");
    const PdfDocument doc = openPdf(withNames("<< /EmbeddedFiles " + QByteArray::number(filesTree) + " 0 R /Dests "
                                                  + QByteArray::number(destsTree) + " 0 R >>",
                                              extra));
    EXPECT_EQ(names(doc.embeddedFiles()), QStringList{"a.txt"});
    PdfResult<PdfDocument> copy = doc.withPages({0});
    ASSERT_TRUE(copy.ok());
    EXPECT_EQ(names(copy.value().embeddedFiles()), QStringList{"a.txt"});
    // One destination, however the copy lays its tree out.
    QSet<int> seen;
    std::function<int(const PdfObject&)> pairs = [&](const PdfObject& node) {
        const int number = node.objectNumber();
        if (!node.isDictionary() || (number > 0 && seen.contains(number)))
            return 0;
        seen.insert(number);
        int n = node.get(u"Names").size() / 2;
        const PdfObject kids = node.get(u"Kids");
        for (int i = 0; i < kids.size(); ++i)
            n += pairs(kids.at(i));
        return n;
    };
    EXPECT_EQ(pairs(PdfObject::catalog(copy.value()).get(u"Names").get(u"Dests")), 1);
}

TEST(PdfEmbeddedFiles, ReplacedForAWriteAndPutBack)
{
    PdfDocument doc = openPdf(withNames("<< /Dests 13 0 R >>", {"null", "null", "null", "<< >>",
                                                                "<< /Type /Filespec /F (b.txt) >>"}));
    PdfAnnotation a = PdfAnnotation::create(QStringLiteral("FileAttachment"), QRectF(0, 0, 10, 10));
    PdfEmbeddedFile file;
    file.fileName = QStringLiteral("z.txt");
    file.data = "z";
    ASSERT_TRUE(a.setEmbeddedFile(file).ok());
    // Still in its own document: refused, nothing changes.
    const PdfObject foreign = PdfObject::annotationDictionary(a).get(u"FS");
    EXPECT_FALSE(doc.replaceEmbeddedFiles({{QStringLiteral("z.txt"), foreign}}).ok());
    EXPECT_TRUE(doc.embeddedFiles().isEmpty());

    ASSERT_TRUE(doc.page(0).addAnnotation(a).ok());
    const PdfObject own = PdfObject::annotationDictionary(a).get(u"FS");
    PdfResult<PdfObject> previous = doc.replaceEmbeddedFiles({{QStringLiteral("z.txt"), own}});
    ASSERT_TRUE(previous.ok());
    EXPECT_EQ(names(doc.embeddedFiles()), QStringList({"z.txt"}));
    const PdfDocument written = reopenPdf(doc);
    EXPECT_EQ(names(written.embeddedFiles()), QStringList({"z.txt"}));
    EXPECT_TRUE(PdfObject::catalog(written).get(u"Names").contains(u"Dests"));
    EXPECT_EQ(written.embeddedFiles()[0].fileSpec.get(u"EF").get(u"F").streamData().value().data, "z");

    ASSERT_TRUE(doc.restoreNameDictionary(previous.value()).ok());
    EXPECT_EQ(PdfObject::catalog(doc).get(u"Names").keys(), QStringList({"Dests"}));
    EXPECT_TRUE(doc.embeddedFiles().isEmpty());

    // A catalog without a name dictionary gets none back.
    PdfDocument plain = openPdf(PdfFixtureBuilder().addPages(1).build());
    PdfResult<PdfObject> none = plain.replaceEmbeddedFiles({});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().isNull());
    ASSERT_TRUE(plain.restoreNameDictionary(none.value()).ok());
    EXPECT_FALSE(PdfObject::catalog(plain).contains(u"Names"));
}
