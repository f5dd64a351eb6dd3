/*
 * Opens PDF bytes that are broken in known or random ways and checks that PdfDocument answers with
 * a usable document or an error value. The bytes come from a sound built file that is then
 * damaged, from object lists written out by hand, or from a folder of damaged files. The repair
 * and random tests share one sound sample, and pass what opens to a helper that draws, reads,
 * selects and saves it. The later tests look closer: at what is still drawn, at the page count
 * after a recount and a save, and at whether a page's place and its readability agree.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <optional>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfSelection.h"
#include "support/DamagedPdf.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

namespace {

// Builds three pages: one with text, a filled rectangle and an image, then two more from
// addPages(2). The repair test's minimum of 3 pages counts on that number.
QByteArray sample()
{
    FixturePage p;
    p.lines = {QStringLiteral("Some text"), QStringLiteral("More text")};
    p.extraContent = "0 0 0 rg 10 10 50 50 re f\n";
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    p.image = image;
    p.imageRect = QRectF(200, 200, 50, 50);
    return PdfFixtureBuilder().addPage(p).addPages(2).setCompressContent(true).build();
}

// Touches everything a reader would; none of it may crash.
void exercise(const PdfDocument& doc)
{
    const int count = doc.pageCount();
    // Results are thrown away, since a failed render or save is allowed here and only returning
    // matters. The limit of five pages bounds the work when a damaged file claims a great many.
    for (int i = 0; i < count && i < 5; ++i) {
        PdfPage page = doc.page(i);
        if (page.isNull())
            continue;
        (void)page.render(QRectF(), 0.25);
        (void)page.string();
        (void)page.selection(QRectF(0, 0, 1000, 1000));
        for (const PdfAnnotation& a : page.annotations()) {
            (void)a.keys();
            (void)a.color();
            (void)a.destination();
        }
    }
    (void)doc.writeToData();
}

} // namespace

TEST(PdfDamagedInput, RepairsWhatCanBeRepairedAndRefusesTheRest)
{
    const QByteArray good = sample();
    QByteArray badStartxref = good;
    // "startxref\n" is 10 bytes long, so the overwritten bytes begin at the first digit of the
    // offset. Four bytes replace four, so nothing else in the file moves.
    badStartxref.replace(badStartxref.lastIndexOf("startxref\n") + 10, 4, "9999");
    // "startxref\n" ends in the same five bytes, but the table's own keyword comes first, so this
    // cut takes the table and all that follows it.
    QByteArray noXref = good.left(good.indexOf("xref\n")) + "%%EOF\n";
    // The last third goes, and page objects may go with it, so this case names no minimum.
    QByteArray truncated = good.left(good.size() * 2 / 3);
    // Object 2 lists itself as its own first kid, so a walk that doesn't remember the nodes it has
    // visited would never reach page 3 or end.
    QByteArray loop = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                      "2 0 obj << /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >> endobj\n"
                      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >> endobj\n"
                      "trailer << /Root 1 0 R >>\n%%EOF\n";
    // Climbing /Parent from object 3 for an inherited value leads back to object 3 forever, and
    // its /Rotate is a reference to the page itself instead of a number.
    QByteArray selfParent = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                            "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                            "3 0 obj << /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] /Rotate 3 0 R >> endobj\n"
                            "trailer << /Root 1 0 R >>\n%%EOF\n";
    const struct {
        const char* name;
        QByteArray bytes;
        int minimumPages; // -1: may also be refused
    } cases[] = {
        {"wrong startxref", badStartxref, 3},
        {"no xref table", noXref, 3},
        {"truncated", truncated, -1},
        {"page tree loop", loop, -1},
        {"page is its own parent", selfParent, -1},
    };
    for (const auto& c : cases) {
        PdfResult<PdfDocument> doc = PdfDocument::openData(c.bytes);
        if (c.minimumPages >= 0) {
            ASSERT_TRUE(doc.ok()) << c.name;
            EXPECT_GE(doc.value().pageCount(), c.minimumPages) << c.name;
        }
        // The cases marked -1 pass either way, but a refusal has to carry a message.
        if (doc.ok())
            exercise(doc.value());
        else
            EXPECT_FALSE(doc.error().message.isEmpty()) << c.name;
    }
}

TEST(PdfDamagedInput, DamagedContentDrawsWhatCanBeRead)
{
    FixturePage p;
    // At scale 1 a point is a pixel. The inline image below claims 100000 x 100000 pixels of 3
    // bytes, 30 GB, and holds two bytes.
    p.size = QSizeF(100, 100);
    // A good rectangle, then a broken inline image and an unterminated string.
    p.extraContent = "0 0 0 rg 10 10 30 30 re f\nBI /W 100000 /H 100000 /BPC 8 /CS /RGB ID \x01\x02 EI\n"
                     "BT /F1 12 Tf (never closed Tj\n";
    PdfResult<PdfDocument> doc = PdfDocument::openData(PdfFixtureBuilder().addPage(p).build());
    ASSERT_TRUE(doc.ok());
    PdfResult<QImage> image = doc.value().page(0).render(QRectF(), 1);
    ASSERT_TRUE(image.ok());
    // The rectangle spans 10 to 40 both ways. Image row 75 is about y 25 in the page, so (25, 75)
    // falls inside it, while (80, 20) is blank paper.
    EXPECT_LT(qGray(image.value().pixel(25, 75)), 60); // the rectangle, y down
    EXPECT_GT(qGray(image.value().pixel(80, 20)), 200);

    FixturePage huge;
    huge.mediaBox = QRectF(0, 0, 1e9, 1e9);
    PdfResult<PdfDocument> big = PdfDocument::openData(PdfFixtureBuilder().addPage(huge).build());
    ASSERT_TRUE(big.ok());
    // At scale 1 this page would need 1e18 pixels, so the render has to be refused. The thumbnail
    // is bounded by its own size and still succeeds.
    EXPECT_EQ(big.value().page(0).render(QRectF(), 1).error().code, PdfErrorCode::TooLarge);
    EXPECT_EQ(big.value().page(0).thumbnail(QSize(50, 50)).valueOr(QImage()).size(), QSize(50, 50));
}

// Seeded byte damage over a real file: every outcome is an open document
// or an error value, never a crash or a hang.
TEST(PdfDamagedInput, SurvivesRandomDamage)
{
    const QByteArray good = sample();
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 150; ++round) {
        QByteArray bytes = good;
        const int edits = 1 + int(random.bounded(8));
        for (int e = 0; e < edits; ++e) {
            const int at = int(random.bounded(bytes.size()));
            // One byte overwritten, up to 31 removed, or up to 15 copies of one byte inserted. The
            // last two shift what follows, so offsets in the table go wrong as well.
            switch (random.bounded(3)) {
            case 0: bytes[at] = char(random.bounded(256)); break;
            case 1: bytes.remove(at, int(random.bounded(32))); break;
            default: bytes.insert(at, QByteArray(int(random.bounded(16)), char(random.bounded(256)))); break;
            }
        }
        PdfResult<PdfDocument> doc = PdfDocument::openData(bytes);
        if (doc.ok())
            exercise(doc.value());
    }
}

namespace {

// A one-page tree whose nodes claim `rootCount` and `middleCount` pages.
QByteArray lyingTree(const QByteArray& rootCount, const QByteArray& middleCount)
{
    // The real pages are object 5, 100 wide, under node 4, and then object 3, 200 wide, under the
    // root. Node 4 also lists the root and itself, and those loops must add no pages, so the true
    // count is 2.
    return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
           "2 0 obj << /Type /Pages /Kids [4 0 R 3 0 R] /Count " + rootCount + " >> endobj\n"
           "4 0 obj << /Type /Pages /Parent 2 0 R /Kids [5 0 R 2 0 R 4 0 R] /Count " + middleCount + " >> endobj\n"
           "5 0 obj << /Type /Page /Parent 4 0 R /MediaBox [0 0 100 100] >> endobj\n"
           "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100]\n"
           "/Contents 6 0 R /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>"
           " endobj\n6 0 obj << /Length 35 >> stream\nBT /F1 12 Tf 10 50 Td (found) Tj ET\nendstream endobj\n"
           "trailer << /Root 1 0 R >>\n%%EOF\n";
}

} // namespace

// MuPDF believes the root's /Count; a count the file cannot hold is replaced
// by the pages the tree really holds, so searches and layouts end.
TEST(PdfDamagedInput, PageCountsThatLieAreRecounted)
{
    // The last case respells the root's /Count as /Kount, leaving the root with no count at all.
    const struct {
        const char* name;
        QByteArray bytes;
        int pages;
    } cases[] = {
        {"largest int", lyingTree("2147483647", "1"), 2},
        {"ten million", lyingTree("10000000", "1"), 2},
        {"negative", lyingTree("-5", "1"), 2},
        {"middle node lies too", lyingTree("2147483647", "1000000"), 2},
        {"truthful", lyingTree("2", "1"), 2},
        {"none at all", lyingTree("2", "1").replace("/Kids [4 0 R 3 0 R] /Count 2", "/Kids [4 0 R 3 0 R] /Kount 2"), 2},
    };
    for (const auto& c : cases) {
        PdfResult<PdfDocument> opened = PdfDocument::openData(c.bytes);
        ASSERT_TRUE(opened.ok()) << c.name;
        const PdfDocument& doc = opened.value();
        ASSERT_EQ(doc.pageCount(), c.pages) << c.name;
        // The widths tell the two pages apart, which shows that the recount kept the order of the
        // tree.
        EXPECT_DOUBLE_EQ(doc.page(0).mediaBox().width(), 100) << c.name;
        EXPECT_DOUBLE_EQ(doc.page(1).mediaBox().width(), 200) << c.name;
        EXPECT_TRUE(doc.page(2).isNull()) << c.name;
        // Only object 3 holds the word. A search trusting the claimed 2147483647 pages would
        // hardly end, and one following the loops could find it twice.
        const QList<PdfSelection> hits = doc.findString(QStringLiteral("found"));
        ASSERT_EQ(hits.size(), 1) << c.name;
        // The repaired count is what a save writes.
        PdfResult<QByteArray> saved = doc.writeToData();
        ASSERT_TRUE(saved.ok()) << c.name;
        EXPECT_EQ(PdfDocument::openData(saved.value()).value().pageCount(), c.pages) << c.name;
    }
}

// Every reader of a page's place (the view, the navigator, the page manager,
// Add PDF) asks page(i).index(): it must give the page's place exactly where
// isReadablePage() counts the page readable, and nothing elsewhere, or the
// page manager writes a readable page empty.
TEST(PdfDamagedInput, APageHasItsPlaceExactlyWhereItIsReadable)
{
    struct Case {
        QString name;
        QByteArray bytes;
        std::optional<QList<int>> unreadable; // where the case settles it
    };
    QList<Case> cases;
    const QDir folder(QString::fromUtf8(DAVU_SOURCE_DIR "/tests/platform/damaged"));
    for (const QString& name : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        cases.append({name, file.readAll(), {}});
    }
    // Has to come before the built cases are added, or they would hide a folder that is missing or
    // empty.
    ASSERT_FALSE(cases.isEmpty());
    for (PdfDamage damage : {PdfDamage::kidsEntryFlipped, PdfDamage::pageTypeFlipped, PdfDamage::countTooLarge,
                             PdfDamage::cutAtLastPage, PdfDamage::pageObjLineFlipped, PdfDamage::firstTwoPagesHit})
        cases.append({QStringLiteral("three pages, damage %1").arg(int(damage)), threePagePdf(damage), {}});
    // A flipped bit in /Kids names an action: MuPDF's walk takes any
    // dictionary without /Kids for a page, but nothing of a page is there.
    cases.append({QStringLiteral("kids naming an action"),
                  rawObjectsPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R 5 0 R 4 0 R] /Count 3 /MediaBox [0 0 300 400] >>",
                                 "<< /Type /Page /Parent 2 0 R >>", "<< /Parent 2 0 R >>", "<< /S /GoTo /D (ch.1) >>"}),
                  QList<int>{1}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        PdfResult<PdfDocument> opened = PdfDocument::openData(c.bytes);
        if (!opened.ok())
            continue; // refused whole: no page has a place to disagree on
        const PdfDocument& doc = opened.value();
        const QList<int> unreadable = doc.unreadablePages();
        // In the action case /Kids is [3 0 R 5 0 R 4 0 R], so the action, object 5, is at place 1.
        // Object 4 has no /Type but still has to count as readable.
        if (c.unreadable) {
            EXPECT_EQ(unreadable, *c.unreadable);
        }
        for (int i = 0; i < doc.pageCount(); ++i) {
            const bool readable = doc.isReadablePage(i);
            EXPECT_EQ(readable, !unreadable.contains(i)) << "page " << i + 1;
            const PdfPage page = doc.page(i);
            // Expects i itself, so a file added to the folder whose tree lists one readable page
            // object twice would fail here: index() names the first place.
            EXPECT_EQ(page.index(), readable ? i : -1) << "page " << i + 1;
            EXPECT_EQ(doc.indexOf(page), readable ? i : -1) << "page " << i + 1;
        }
    }
}
