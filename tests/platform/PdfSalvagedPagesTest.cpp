#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/DamagedPdf.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"

using namespace davu;
using namespace davu::test;

namespace {

QByteArray page(int parent, int contents, const QByteArray& resourcesKey = "/Resources")
{
    return "<< /Type /Page /Parent " + QByteArray::number(parent) + " 0 R /MediaBox [0 0 300 400] " + resourcesKey
           + " << /Font << /F1 17 0 R >> >> /Contents " + QByteArray::number(contents) + " 0 R >>";
}

// Pages "One" to "Six" under two nodes, 3 (pages 1-3) and 7 (pages 4-7).
// Node 7 and pages 2-6 lie in an object stream read only past a flipped
// bit's damage, where a bad copy makes text of whatever came before it:
// pages 2 and 6 are what the tree says; page 3 names page 1's content,
// page 4 holds a garbled key, page 5 names node 3 as its parent though
// node 7 lists it; the line typing node 7 is garbled, and its last kid is
// page 1, which node 3 lists.
QByteArray pagesReadPastDamage()
{
    QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 7 0 R] /Count 7 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R 6 0 R] /Count 3 >>",
        page(3, 11),
        page(3, 12),
        page(3, 11),
        "<< /Tzpe /Pages /Parent 2 0 R /Kids [8 0 R 9 0 R 10 0 R 4 0 R] /Count 4 >>",
        page(7, 14, "/Res91rces"),
        page(3, 15),
        page(7, 16),
    };
    for (const char* word : {"One", "Two", "Three", "Four", "Five", "Six"})
        bodies.append(rawStream(QByteArray("BT /F1 24 Tf 50 200 Td (") + word + ") Tj ET"));
    bodies.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return objectStreamDamagedAfterItsHeader(bodies, {5, 6, 7, 8, 9, 10});
}

struct SalvageCase {
    const char* name;
    QByteArray bytes;
    int pages;
    QList<int> notTheirs;      // pages read past the damage that are not the pages listed there
    QList<int> theirs;         // pages read past the damage that are
    QList<QByteArray> objects; // the objects read for pages in notTheirs
    QList<QByteArray> garbled; // keys read from the damage
};

QList<SalvageCase> salvageCases()
{
    return {
        // R-ints with one bit flipped in the object stream of pages 58-78:
        // read on past it, object 752 (page 69) is page 59's dictionary,
        // while pages 65-67 are their own.
        {"a manual's page read as another page",
         fileBytes(
             QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/damaged-rints-page-69-given-another-page.pdf")),
         81,
         {68},
         {64, 65, 66},
         {"752 0 obj"},
         {}},
        {"pages and a node read past a flipped bit",
         pagesReadPastDamage(),
         7,
         {2, 3, 4, 6},
         {1, 5},
         {"6 0 obj", "8 0 obj", "9 0 obj"},
         {"Res91rces", "Tzpe"}},
    };
}

// Whether two readers' texts are of one page: most of their words (of
// three letters or more) are shared. They lay lines out apart and spell
// ligatures otherwise.
bool sameWords(const QString& a, const QString& b)
{
    static const QRegularExpression apart(QStringLiteral("[^A-Za-z0-9]+"));
    const auto words = [](const QString& text) {
        QSet<QString> found;
        for (const QString& word : text.split(apart, Qt::SkipEmptyParts)) {
            if (word.size() > 2)
                found.insert(word);
        }
        return found;
    };
    const QSet<QString> wordsA = words(a);
    const QSet<QString> wordsB = words(b);
    const qsizetype shared = QSet<QString>(wordsA).intersect(wordsB).size();
    return shared > 0 && shared * 10 >= 8 * std::max(wordsA.size(), wordsB.size());
}

// Every key of the page tree's nodes and of its pages the document reads.
QSet<QString> treeKeys(const PdfObject& node, int depth = 0)
{
    QSet<QString> keys;
    for (const QString& key : node.keys())
        keys.insert(key);
    const PdfObject kids = node.get(u"Kids");
    for (int i = 0; depth < 8 && i < kids.size(); ++i)
        keys.unite(treeKeys(kids.at(i), depth + 1));
    return keys;
}

// The content streams the pages the document reads name.
QList<int> contentStreams(const PdfDocument& doc)
{
    QList<int> streams;
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (!doc.isReadablePage(i))
            continue;
        const PdfObject contents = PdfObject::pageDictionary(doc.page(i)).get(u"Contents");
        const bool list = contents.isArray();
        for (int n = 0; n < (list ? contents.size() : 1); ++n) {
            if (const int num = (list ? contents.at(n) : contents).objectNumber(); num > 0)
                streams.append(num);
        }
    }
    return streams;
}

void expectNoContentTwice(const PdfDocument& doc)
{
    const QList<int> streams = contentStreams(doc);
    EXPECT_EQ(QSet<int>(streams.begin(), streams.end()).size(), streams.size()) << "a page shows another's content";
}

} // namespace

// Read on past where MuPDF's reading of a damaged object stream stops, a
// page stands only where its place proves it: one read as another page,
// with a key no page has, or whose parent lists it not, is a page the
// document cannot read; those that prove their place read. No key read
// from the damage stays in the tree. Repair, which reads every object
// again, names those pages as ones nothing is left of.
TEST(PdfSalvagedPages, APageReadPastDamageStandsOnlyWhereItsPlaceProvesIt)
{
    for (const SalvageCase& c : salvageCases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("in.pdf"));
        ASSERT_TRUE(putFileBytes(path, c.bytes));
        {
            PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
            ASSERT_TRUE(opened.ok());
            const PdfDocument& doc = opened.value();
            ASSERT_EQ(doc.pageCount(), c.pages);
            for (int i : c.notTheirs) {
                EXPECT_FALSE(doc.isReadablePage(i)) << "page " << i + 1;
                EXPECT_TRUE(doc.unreadablePages().contains(i)) << "page " << i + 1;
            }
            for (int i : c.theirs)
                EXPECT_TRUE(doc.isReadablePage(i)) << "page " << i + 1;
            expectNoContentTwice(doc);
            const QSet<QString> keys = treeKeys(PdfObject::catalog(doc).get(u"Pages"));
            for (const QByteArray& key : c.garbled)
                EXPECT_FALSE(keys.contains(QString::fromLatin1(key))) << key.constData();
        }
        PdfResult<PdfDocument> repairing = PdfDocument::openFileForRepair(path);
        ASSERT_TRUE(repairing.ok());
        PdfDocument repaired = repairing.value();
        const QList<int> emptied = repaired.mendPageTree();
        for (int i : c.notTheirs)
            EXPECT_TRUE(emptied.contains(i)) << "page " << i + 1;
        expectNoContentTwice(repaired);
    }
}

// A stroke on a page read past the damage, saved: the update holds that
// page with the stroke and nothing of the pages that did not prove their
// place, nor a key read from the damage. Every other page reads for
// Poppler and MuPDF as it did in the file, and the stroke is on its page.
TEST(PdfSalvagedPages, AStrokeSavedLeavesEveryOtherPageAsTheFileHoldsIt)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool");
    for (const SalvageCase& c : salvageCases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("in.pdf"));
        const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
        ASSERT_TRUE(putFileBytes(input, c.bytes));
        const int stroked = c.theirs.last();
        {
            PdfResult<PdfDocument> opened = PdfDocument::openFile(input);
            ASSERT_TRUE(opened.ok());
            PdfAnnotation stroke = PdfAnnotation::create(QStringLiteral("Ink"), QRectF(40, 40, 120, 60));
            stroke.setInkPaths({{QPointF(40, 40), QPointF(100, 70), QPointF(160, 100)}});
            ASSERT_TRUE(opened.value().page(stroked).addAnnotation(stroke).ok());
            const PdfResult<PdfWritten> written = opened.value().writeToFile(saved);
            ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
            EXPECT_TRUE(written.value().appended);
        }
        const QByteArray bytes = fileBytes(saved);
        ASSERT_TRUE(bytes.startsWith(c.bytes));
        const QByteArray update = bytes.mid(c.bytes.size());
        for (const QByteArray& text : c.objects + c.garbled)
            EXPECT_FALSE(update.contains(text)) << text.constData();

        const QStringList popplerBefore = popplerPageTexts(input, c.pages);
        const QStringList popplerAfter = popplerPageTexts(saved, c.pages);
        const QStringList mutoolBefore = mutoolPageTexts(input, c.pages);
        const QStringList mutoolAfter = mutoolPageTexts(saved, c.pages);
        for (int i = 0; i < c.pages; ++i) {
            if (i == stroked)
                continue;
            EXPECT_EQ(popplerAfter.value(i), popplerBefore.value(i)) << "Poppler, page " << i + 1;
            // Where MuPDF read nothing of a page (its object in the damaged
            // object stream, which the update now carries), as Poppler reads it.
            const bool read = mutoolAfter.value(i) == mutoolBefore.value(i)
                              || (mutoolBefore.value(i).isEmpty()
                                  && sameWords(mutoolAfter.value(i), popplerBefore.value(i)));
            EXPECT_TRUE(read) << "mutool, page " << i + 1 << ": " << mutoolAfter.value(i).left(80).toStdString();
        }
        PdfResult<PdfDocument> again = PdfDocument::openFile(saved);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again.value().page(stroked).annotations().size(), 1);
        for (int i : c.notTheirs)
            EXPECT_FALSE(again.value().isReadablePage(i)) << "page " << i + 1;
    }
}

// The pages a damaged document reads are the same whatever it was asked
// first: its lost nodes are read where a lookup first meets them, also
// after a pass that made MuPDF repair the file, as they were on opening.
TEST(PdfSalvagedPages, TheUnreadablePagesDoNotHangOnWhatWasAskedFirst)
{
    const std::vector<std::pair<const char*, std::function<void(const PdfDocument&)>>> firstAsks{
        {"nothing", [](const PdfDocument&) {}},
        {"whether it is damaged", [](const PdfDocument& doc) { doc.isDamaged(); }},
        {"every page's frame", [](const PdfDocument& doc) { doc.pageFrames(); }},
    };
    for (const char* name : {"encrypt-entry-names-missing-object-first-page-unreadable.pdf",
                             "pages-root-is-its-own-parent-first-page-unreadable.pdf",
                             "damaged-rints-page-69-given-another-page.pdf", "damaged-rintro-pages-reordered.pdf"}) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(name);
        QList<int> expected;
        for (size_t i = 0; i < firstAsks.size(); ++i) {
            SCOPED_TRACE(firstAsks[i].first);
            PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
            ASSERT_TRUE(opened.ok());
            firstAsks[i].second(opened.value());
            const QList<int> unreadable = opened.value().unreadablePages();
            if (i == 0)
                expected = unreadable;
            EXPECT_EQ(unreadable, expected);
        }
    }
}
