// Page trees that come back on themselves: a /Kids entry naming its own
// node, or two nodes each other's /Parent. Poppler passes over such a kid
// and reads every page; so must the document, and a save must leave each
// page as every reader read it. And a tree whose counts are wrong, read
// alike every way.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "PdfTestTools.h"
#include "support/ExternalTools.h"
#include "support/RawObjectsPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

// A tree of two nodes, objects 2 (the root) and 3, over pages of the words
// given, objects 4 on, hanging from the nodes `parents` names; their
// contents and the font follow.
struct LoopingTree {
    const char* name;
    QByteArray root, node;
    QList<int> parents;
    QStringList words;
};

QByteArray loopingTreePdf(const LoopingTree& tree, bool shifted)
{
    const int pages = int(tree.words.size());
    const QByteArray font = QByteArray::number(4 + 2 * pages);
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", tree.root, tree.node};
    for (int p = 0; p < pages; ++p)
        bodies.append("<< /Type /Page /Parent " + QByteArray::number(tree.parents[p])
                      + " 0 R /MediaBox [0 0 300 400] /Contents " + QByteArray::number(4 + pages + p)
                      + " 0 R /Resources << /Font << /F1 " + font + " 0 R >> >> >>");
    for (const QString& word : tree.words)
        bodies.append(rawStream("BT /F1 24 Tf 40 300 Td (" + word.toLatin1() + ") Tj ET"));
    bodies.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    QByteArray bytes = rawObjectsPdf(bodies);
    // Every offset a line off: MuPDF repairs the file, and saves append to it.
    if (shifted)
        bytes.replace("%PDF-1.7\n", "%PDF-1.7\n%shifted\n");
    return bytes;
}

const LoopingTree trees[] = {
    {"a node names itself after its first page",
     "<< /Type /Pages /Kids [3 0 R] /Count 5 >>",
     "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 3 0 R 5 0 R 6 0 R 7 0 R 8 0 R] /Count 5 >>",
     {3, 3, 3, 3, 3},
     {"Potato", "Salad", "Radish", "Onion", "Leek"}},
    // MuPDF's count of the node (2) leaves out the page after it.
    {"a node names itself between its pages",
     "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 3 >>",
     "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 3 0 R 5 0 R] /Count 2 >>",
     {3, 3, 2},
     {"Potato", "Salad", "Radish"}},
    // Nothing inherited can be looked up the pages' /Parent chain.
    {"two nodes each other's parent",
     "<< /Type /Pages /Kids [3 0 R] /Count 3 /Parent 3 0 R >>",
     "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R] /Count 3 >>",
     {3, 3, 3},
     {"Potato", "Salad", "Radish"}},
};

QString writeInput(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("input.pdf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
}

bool drawsSomething(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

} // namespace

// Every page Poppler reads, the document reads: counted, drawn, as a
// thumbnail, with its text, in one pass or one at a time.
TEST(PdfLoopingTree, EveryPagePopplerReadsIsRead)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    // One case at a time: one that stops leaves the others to run.
    const auto check = [](const LoopingTree& tree, bool shifted) {
        SCOPED_TRACE(std::string(tree.name) + (shifted ? ", repaired" : ""));
        QTemporaryDir dir;
        const QString path = writeInput(dir, loopingTreePdf(tree, shifted));
        const int pages = int(tree.words.size());
        ASSERT_EQ(popplerPageTexts(path, pages), tree.words);

        const PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
        ASSERT_TRUE(opened.ok());
        const PdfDocument& doc = opened.value();
        ASSERT_EQ(doc.pageCount(), pages);
        EXPECT_TRUE(doc.unreadablePages().isEmpty());
        const QList<PdfPage> all = doc.pages();
        ASSERT_EQ(all.size(), pages);
        for (int p = 0; p < pages; ++p) {
            SCOPED_TRACE(p + 1);
            EXPECT_TRUE(doc.isReadablePage(p));
            const PdfPage page = doc.page(p);
            ASSERT_FALSE(page.isNull());
            EXPECT_EQ(all[p], page);
            EXPECT_EQ(page.string().simplified(), tree.words[p]);
            const PdfResult<QImage> drawn = page.render(QRectF(), 0.5);
            ASSERT_TRUE(drawn.ok());
            EXPECT_TRUE(drawsSomething(drawn.value()));
            EXPECT_TRUE(page.thumbnail(QSize(60, 80)).ok());
        }
    };
    for (const LoopingTree& tree : trees) {
        for (const bool shifted : {false, true})
            check(tree, shifted);
    }
}

// A stroke saved on the last page: every reader reads each page it read in
// the input as it read it, the document every page, the stroke on its page.
TEST(PdfLoopingTree, ASaveKeepsEveryPageAsEachReaderReadIt)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    const auto check = [](const LoopingTree& tree, bool shifted) {
        SCOPED_TRACE(std::string(tree.name) + (shifted ? ", repaired" : ""));
        QTemporaryDir dir;
        const QString path = writeInput(dir, loopingTreePdf(tree, shifted));
        const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
        const int pages = int(tree.words.size());
        const QStringList mutool = mutoolPageTexts(path, pages);
        const std::optional<QList<PdfjsPage>> pdfjs = pdfjsPages(path);
        {
            const PdfDocument doc = PdfDocument::openFile(path).value();
            PdfPage last = doc.page(pages - 1);
            ASSERT_FALSE(last.isNull());
            PdfAnnotation stroke = PdfAnnotation::create(QStringLiteral("Ink"), QRectF(60, 60, 120, 60));
            stroke.setInkPaths({{QPointF(60, 60), QPointF(120, 90), QPointF(180, 120)}});
            ASSERT_TRUE(last.addAnnotation(stroke).ok());
            const PdfResult<PdfWritten> written = doc.writeToFile(saved);
            ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
            EXPECT_EQ(written.value().appended, shifted);
        }
        EXPECT_EQ(popplerPageTexts(saved, pages), tree.words);
        const QStringList mutoolSaved = mutoolPageTexts(saved, pages);
        for (int p = 0; p < pages; ++p) {
            if (!mutool[p].isEmpty())
                EXPECT_EQ(mutoolSaved[p], mutool[p]) << "MuPDF, page " << p + 1;
        }
        if (pdfjs) {
            const QList<PdfjsPage> pdfjsSaved = pdfjsPages(saved).value();
            for (int p = 0; p < pdfjs->size(); ++p) {
                if (pdfjs->at(p).read) {
                    ASSERT_LT(p, pdfjsSaved.size());
                    EXPECT_EQ(pdfjsSaved[p].text, pdfjs->at(p).text) << "pdf.js, page " << p + 1;
                }
            }
        }
        const PdfDocument reread = PdfDocument::openFile(saved).value();
        ASSERT_EQ(reread.pageCount(), pages);
        for (int p = 0; p < pages; ++p) {
            ASSERT_FALSE(reread.page(p).isNull()) << p + 1;
            EXPECT_EQ(reread.page(p).string().simplified(), tree.words[p]);
            EXPECT_EQ(inksOn(reread.page(p)), p == pages - 1 ? 1 : 0) << p + 1;
        }
    };
    for (const LoopingTree& tree : trees) {
        for (const bool shifted : {false, true})
            check(tree, shifted);
    }
}

// A node counting more pages than it holds, pages after it: a lookup by
// place goes by the counts, MuPDF's map of the tree by the kids. Every way
// the document reads its pages finds the same page at each place, however
// often it is asked.
TEST(PdfTreeCounts, ANodeCountingMorePagesThanItHoldsReadsAlikeEveryWay)
{
    const QByteArray bytes = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 3 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 300 400] /Contents 9 0 R /Resources 13 0 R >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 300 400] /Contents 10 0 R /Resources 13 0 R >>",
        "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 300 400] /Contents 11 0 R /Resources 13 0 R >>",
        "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 300 400] /Contents 12 0 R /Resources 13 0 R >>",
        rawStream("BT /F1 24 Tf 40 300 Td (Potato) Tj ET"),
        rawStream("BT /F1 24 Tf 40 300 Td (Salad) Tj ET"),
        rawStream("BT /F1 24 Tf 40 300 Td (Radish) Tj ET"),
        rawStream("BT /F1 24 Tf 40 300 Td (Onion) Tj ET"),
        "<< /Font << /F1 14 0 R >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    });
    const PdfDocument doc = PdfDocument::openData(bytes).value();
    ASSERT_EQ(doc.pageCount(), 5);
    // By the counts, as MuPDF draws them: place 3 holds nothing.
    const QStringList words{"Potato", "Salad", {}, "Radish", "Onion"};
    for (int asked = 0; asked < 2; ++asked) {
        SCOPED_TRACE(asked);
        EXPECT_EQ(doc.unreadablePages(), QList<int>{2});
        const QList<PdfPage> all = doc.pages();
        ASSERT_EQ(all.size(), 5);
        for (int p = 0; p < 5; ++p) {
            EXPECT_EQ(doc.isReadablePage(p), !words[p].isEmpty()) << p + 1;
            EXPECT_EQ(doc.page(p), all[p]) << p + 1;
            EXPECT_EQ(doc.page(p).isNull() ? QString() : doc.page(p).string().simplified(), words[p]) << p + 1;
        }
    }
}
