// A damaged file's pages rearranged in its own page tree
// (PdfDocument::arrangedInPlace): the write appends the changed nodes and
// pages to the file, and a page moved under another node draws as before
// for every reader.
#include "PdfTestTools.h"

#include "platform/pdf/PdfPage.h"
#include "support/TempEnvironment.h"

#include <QDir>

using namespace davu;

namespace {

// Whether the first page's object is lost: its header is garbled, so that
// no reader finds it.
enum class FirstPage { readable, lost };

// Four pages under two nodes: the first node gives its pages a quarter turn
// and a narrow media box, the second an upright letter page; both give the
// font. The cross-reference table points nowhere, so MuPDF repairs the file.
QByteArray twoNodeFile(FirstPage first = FirstPage::readable)
{
    QByteArray pdf = "%PDF-1.4\n";
    const auto object = [&pdf](int num, const QByteArray& body) {
        pdf += QByteArray::number(num) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 >>");
    object(3, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 /Rotate 90 /MediaBox [0 0 300 500]"
              " /Resources << /Font << /F1 9 0 R >> >> >>");
    object(4, "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 /MediaBox [0 0 612 792]"
              " /Resources << /Font << /F1 9 0 R >> >> >>");
    const char* words[] = {"Alpha", "Bravo", "Charlie", "Delta"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray page = "<< /Type /Page /Parent " + QByteArray(i < 2 ? "3" : "4") + " 0 R /Contents "
                                + QByteArray::number(10 + i) + " 0 R >>";
        if (i == 0 && first == FirstPage::lost)
            pdf += "5 0 ob\n" + page + "\nendobj\n";
        else
            object(5 + i, page);
        const QByteArray content = "BT /F1 24 Tf 40 200 Td (" + QByteArray(words[i]) + ") Tj ET";
        object(10 + i, "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    object(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf += "xref\n0 14\n0000000000 65535 f \n";
    for (int i = 1; i < 14; ++i)
        pdf += "0000000001 00000 n \n";
    pdf += "trailer\n<< /Size 14 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(pdf.size() + 7) + "\n%%EOF\n";
    return pdf;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What pdfinfo says of page `n`: its size and turn.
QString popplerPageInfo(const QString& path, int n)
{
    const test::ToolRun run =
        test::runTool(test::findTool(QStringLiteral("pdfinfo")),
                      {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"), QString::number(n), path});
    QStringList lines;
    for (const QString& line : QString::fromUtf8(run.out).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Page ")) && (line.contains(QStringLiteral("size")) || line.contains(QStringLiteral("rot"))))
            lines.append(line.simplified());
    }
    return lines.join(QLatin1Char('|'));
}

// The document's pages at `kept`, in that order, each kept where its tree
// holds it or moved.
QList<PdfPlacedPage> keptInOrder(const QList<int>& kept)
{
    QList<PdfPlacedPage> order;
    for (int k : kept) {
        PdfPlacedPage page;
        page.kept = k;
        order.append(page);
    }
    return order;
}

} // namespace

TEST(PdfArrangeInPlace, AMovedPageKeepsWhatItInheritedAndTheFileStaysAsItWas)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "pdfinfo", "qpdf");
    test::TempEnvironment env;
    const QString input = QDir(env.root()).filePath(QStringLiteral("two-nodes.pdf"));
    ASSERT_TRUE(test::writeFile(input, twoNodeFile()));
    const QByteArray before = bytesOf(input);
    PdfDocument doc = PdfDocument::openFile(input).value();
    ASSERT_TRUE(doc.isDamaged());
    ASSERT_EQ(doc.pageCount(), 4);
    const QString alphaBefore = popplerPageInfo(input, 1);
    ASSERT_TRUE(alphaBefore.contains(QStringLiteral("300 x 500"))) << alphaBefore.toStdString();
    // A change made before stays with the rearranged document.
    ASSERT_TRUE(doc.setAttributes({{QStringLiteral("Title"), QStringLiteral("Changed before")}}).ok());

    // Alpha goes after Charlie, into the other node, turned once more;
    // Bravo stays; a copy of Delta comes last.
    QList<PdfPlacedPage> order;
    for (int kept : {1, 2, 0, 3}) {
        PdfPlacedPage placed;
        placed.kept = kept;
        order.append(placed);
    }
    order[2].extraRotation = 90;
    PdfPlacedPage copy;
    copy.from = doc;
    copy.page = 3;
    order.append(copy);
    PdfResult<PdfInPlaceArrangement> arranged = doc.arrangedInPlace(order);
    ASSERT_TRUE(arranged.ok()) << arranged.error().message.toStdString();
    const PdfDocument made = arranged.value().document;
    // The document it was made from is as it was.
    EXPECT_EQ(doc.pageCount(), 4);
    EXPECT_EQ(doc.page(0).string().simplified(), QStringLiteral("Alpha"));
    EXPECT_EQ(made.attributes().value(QStringLiteral("Title")).toString(), QStringLiteral("Changed before"));

    const QString output = QDir(env.root()).filePath(QStringLiteral("out.pdf"));
    PdfResult<PdfWritten> written = made.writeToFile(output);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_TRUE(written.value().appended);
    EXPECT_TRUE(bytesOf(output).startsWith(before));
    const QStringList texts = test::popplerPageTexts(output, 5);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Alpha"),
                                  QStringLiteral("Delta"), QStringLiteral("Delta")}));
    const test::ToolRun pages =
        test::runTool(test::findTool(QStringLiteral("qpdf")), {QStringLiteral("--show-npages"), output},
                      {test::ToolChannels::Separate});
    EXPECT_EQ(pages.out.trimmed(), "5");
    // Alpha keeps its narrow box and its turn, one more quarter on top; the
    // pages that did not move are as they were.
    EXPECT_EQ(popplerPageInfo(output, 3), QString(alphaBefore).replace(QStringLiteral("Page 1"), QStringLiteral("Page 3"))
                                              .replace(QStringLiteral("rot: 90"), QStringLiteral("rot: 180")));
    EXPECT_EQ(popplerPageInfo(output, 1), QString(popplerPageInfo(input, 2)).replace(QStringLiteral("Page 2"), QStringLiteral("Page 1")));
    EXPECT_EQ(popplerPageInfo(output, 4), popplerPageInfo(input, 4));
    const PdfDocument reread = PdfDocument::openFile(output).value();
    EXPECT_EQ(reread.page(2).rotation(), 180);
    EXPECT_EQ(reread.page(2).mediaBox(), QRectF(0, 0, 300, 500));
    EXPECT_EQ(reread.attributes().value(QStringLiteral("Title")).toString(), QStringLiteral("Changed before"));
}

// A tree some reader may read otherwise than the document shows it is
// written with the change, every node of it, so that every reader reads
// the pages in the document's order; a page nothing can read stays as the
// file holds it, and moves within its own node alone.
TEST(PdfArrangeInPlace, ATreeWithAPageNothingCanReadIsWrittenWholeWithTheChange)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "qpdf");
    test::TempEnvironment env;
    const QString input = QDir(env.root()).filePath(QStringLiteral("lost-alpha.pdf"));
    ASSERT_TRUE(test::writeFile(input, twoNodeFile(FirstPage::lost)));
    const QByteArray before = bytesOf(input);
    PdfDocument doc = PdfDocument::openFile(input).value();
    ASSERT_EQ(doc.pageCount(), 4);
    ASSERT_FALSE(doc.isReadablePage(0));

    const struct {
        const char* what;
        QList<PdfPlacedPage> order;
        QStringList texts; // Poppler's, which passes over the lost page
    } cases[] = {
        {"Charlie deleted", keptInOrder({0, 1, 3}), {QStringLiteral("Bravo"), QStringLiteral("Delta")}},
        {"the lost page after Bravo, in its node",
         keptInOrder({1, 0, 2, 3}),
         {QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Delta")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PdfResult<PdfInPlaceArrangement> arranged = doc.arrangedInPlace(c.order);
        ASSERT_TRUE(arranged.ok()) << arranged.error().message.toStdString();
        const QString output = QDir(env.root()).filePath(QStringLiteral("out.pdf"));
        PdfResult<PdfWritten> written = arranged.value().document.writeToFile(output);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        const QByteArray bytes = bytesOf(output);
        ASSERT_TRUE(bytes.startsWith(before));
        // Every node in the update, the lost page nowhere in it.
        const QByteArray update = bytes.mid(before.size());
        for (const char* node : {"\n2 0 obj", "\n3 0 obj", "\n4 0 obj"})
            EXPECT_TRUE(update.contains(node)) << node;
        EXPECT_FALSE(update.contains("\n5 0 obj"));
        const int pages = int(c.order.size());
        QStringList texts = test::popplerPageTexts(output, pages);
        texts.removeAll(QString());
        EXPECT_EQ(texts, c.texts);
        const test::ToolRun counted =
            test::runTool(test::findTool(QStringLiteral("qpdf")), {QStringLiteral("--show-npages"), output},
                          {test::ToolChannels::Separate});
        EXPECT_EQ(counted.out.trimmed().toInt(), pages);
        const PdfDocument reread = PdfDocument::openFile(output).value();
        ASSERT_EQ(reread.pageCount(), pages);
        for (int p = 0; p < pages; ++p)
            EXPECT_EQ(reread.isReadablePage(p), c.order[p].kept != 0) << p;
    }
    // Under the other node it would keep a /Parent that names its old one.
    const PdfResult<PdfInPlaceArrangement> refused = doc.arrangedInPlace(keptInOrder({1, 2, 0, 3}));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, PdfErrorCode::PagesUnreadable);
    EXPECT_EQ(refused.error().pages, QList<int>{0});
}

// Where readers read the tree apart and the document's reading of it
// cannot be written whole, only the nodes the change needs are written,
// as every reader reads them: a node holding the debris of a reference, or
// listing a page twice, stays as the file holds it.
TEST(PdfArrangeInPlace, OnlyTheNodesTheChangeNeedsAreWrittenWhereReadersReadTheTreeApart)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const struct {
        const char* name;
        int deleted;              // 0-based
        std::vector<int> written; // nodes the update holds
        std::vector<int> left;    // nodes it must not hold
    } cases[] = {
        // Node 13 lists "51 0R", node 14 "5) 0 R": pages 28 to 30 and 36
        // nothing reads alike.
        {"damaged-kids-36-pages.pdf", 1, {5, 9}, {13, 14}},
        // Node 59 lists page 13 twice; the pages' table points nowhere.
        {"../page-listed-twice/qpdf-xref-compressed-in-compressed.pdf", 14, {59}, {13}},
    };
    test::TempEnvironment env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(c.name);
        const QByteArray before = bytesOf(input);
        PdfDocument doc = PdfDocument::openFile(input).value();
        ASSERT_TRUE(doc.isDamaged());
        const int pages = doc.pageCount();
        QList<int> kept;
        for (int k = 0; k < pages; ++k) {
            if (k != c.deleted)
                kept.append(k);
        }
        PdfResult<PdfInPlaceArrangement> arranged = doc.arrangedInPlace(keptInOrder(kept));
        ASSERT_TRUE(arranged.ok()) << arranged.error().message.toStdString();
        const QString output = QDir(env.root()).filePath(QStringLiteral("out.pdf"));
        PdfResult<PdfWritten> written = arranged.value().document.writeToFile(output);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
        EXPECT_TRUE(written.value().appended);
        const QByteArray bytes = bytesOf(output);
        ASSERT_TRUE(bytes.startsWith(before));
        const QByteArray update = bytes.mid(before.size());
        for (int node : c.written)
            EXPECT_TRUE(update.contains("\n" + QByteArray::number(node) + " 0 obj")) << node;
        for (int node : c.left)
            EXPECT_FALSE(update.contains("\n" + QByteArray::number(node) + " 0 obj")) << node;
        const test::ToolRun counted =
            test::runTool(test::findTool(QStringLiteral("qpdf")), {QStringLiteral("--show-npages"), output},
                          {test::ToolChannels::Separate});
        EXPECT_EQ(counted.out.trimmed().toInt(), pages - 1);
    }
}

// A node the change writes names the parent the tree gives it, whatever its
// damaged bytes named (a /Parent a flipped bit turned into another object,
// a root naming itself): the update repeats nothing the tree itself tells
// otherwise.
TEST(PdfArrangeInPlace, AWrittenNodeNamesTheParentTheTreeGivesIt)
{
    test::TempEnvironment env;
    QByteArray wrongParent = twoNodeFile();
    ASSERT_TRUE(wrongParent.contains("/Parent 2 0 R /Kids [7 0 R 8 0 R]"));
    wrongParent.replace("/Parent 2 0 R /Kids [7 0 R 8 0 R]", "/Parent 9 0 R /Kids [7 0 R 8 0 R]");
    QFile root(QStringLiteral(DAVU_SOURCE_DIR
                              "/tests/platform/damaged/pages-root-is-its-own-parent-first-page-unreadable.pdf"));
    ASSERT_TRUE(root.open(QIODevice::ReadOnly));
    const struct {
        const char* what;
        QByteArray bytes;
        QList<int> kept;  // the pages left, in order
        int node;         // a node the update holds
        QByteArray named; // what it names as its /Parent; empty: none
    } cases[] = {
        {"Delta first, out of the node that names object 9", wrongParent, {3, 0, 1, 2}, 4, "2 0 R"},
        {"a page of a root that names itself deleted", root.readAll(), {0, 2}, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString input = QDir(env.root()).filePath(QStringLiteral("in.pdf"));
        ASSERT_TRUE(test::writeFile(input, c.bytes));
        PdfDocument doc = PdfDocument::openFile(input).value();
        PdfResult<PdfInPlaceArrangement> arranged = doc.arrangedInPlace(keptInOrder(c.kept));
        ASSERT_TRUE(arranged.ok()) << arranged.error().message.toStdString();
        const QString output = QDir(env.root()).filePath(QStringLiteral("out.pdf"));
        ASSERT_TRUE(arranged.value().document.writeToFile(output).ok());
        const QByteArray update = bytesOf(output).mid(c.bytes.size());
        const qsizetype at = update.indexOf("\n" + QByteArray::number(c.node) + " 0 obj");
        ASSERT_GE(at, 0);
        const QByteArray node = update.mid(at, update.indexOf("endobj", at) - at);
        const qsizetype parent = node.indexOf("/Parent");
        if (c.named.isEmpty()) {
            EXPECT_LT(parent, 0) << node.constData();
        } else {
            EXPECT_TRUE(node.mid(parent + 7).trimmed().startsWith(c.named)) << node.constData();
        }
    }
}

// A change the tree cannot take where it stands is refused before anything
// changes, naming the pages in the way: a page nothing can read where the
// damage keeps it, a node to change that readers read apart, a page listed
// twice that would turn both of its places.
TEST(PdfArrangeInPlace, AChangeTheTreeCannotTakeIsRefusedNamingThePagesInTheWay)
{
    const struct {
        const char* name; // under tests/platform
        int deleted;      // pages from 0; -1: none
        int moved;
        int after;
        int turned;
        PdfErrorCode code;
        QList<int> pages;
    } cases[] = {
        // One page under /Count 10: pages 2 to 10 the tree does not hold.
        {"damaged/count-10-over-one-page-objstm.pdf", 1, -1, -1, -1, PdfErrorCode::PagesUnreadable, {1}},
        // Page 28 nothing reads where node 13 lists "51 0R"; page 3 would
        // go into node 14, which lists "5) 0 R".
        {"damaged/damaged-kids-36-pages.pdf", 27, -1, -1, -1, PdfErrorCode::PagesUnreadable, {27}},
        {"damaged/damaged-kids-36-pages.pdf", -1, 2, 31, -1, PdfErrorCode::NotInPlace, {2}},
        // Page 8 is page 28 too.
        {"page-listed-twice/qpdf-xref-compressed-in-compressed.pdf", -1, -1, -1, 7, PdfErrorCode::NotInPlace, {7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/") + QLatin1String(c.name);
        PdfDocument doc = PdfDocument::openFile(input).value();
        ASSERT_TRUE(doc.isDamaged());
        QList<PdfPlacedPage> order;
        for (int kept = 0; kept < doc.pageCount(); ++kept) {
            if (kept == c.deleted || kept == c.moved)
                continue;
            PdfPlacedPage placed;
            placed.kept = kept;
            placed.extraRotation = kept == c.turned ? 90 : 0;
            order.append(placed);
            if (kept == c.after) {
                PdfPlacedPage moved;
                moved.kept = c.moved;
                order.append(moved);
            }
        }
        const PdfResult<PdfInPlaceArrangement> refused = doc.arrangedInPlace(order);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, c.code) << refused.error().message.toStdString();
        EXPECT_EQ(refused.error().pages, c.pages) << refused.error().message.toStdString();
    }
}
