/*
 * Checks the editable page list behind the page manager. Each test builds a small PDF, puts a
 * model over it with annotations tied to page indexes, edits the list and compares what comes out.
 * Pages are asked for by their original number, counted from 1, while moves and expected positions
 * are indexes from 0; the helpers translate between the two. Edits are made on the list, and
 * buildResult() turns it into a new document with its annotations re-indexed. The end-to-end test
 * also needs qpdf, pdftotext and pdfinfo on the machine, since a tool that gives no output fails
 * its checks.
 */
#include "pages/PageManagerModel.h"
#include "pages/PageItemsDocument.h"
#include "PagesTestSupport.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/DamagedPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

// Writes the list as one string: a number for a page of the source, "+" for an item without an
// original number, such as a copy or a blank page. "1+23+4" is thus six items. The numbers run
// together, so the string is clear only for sources of up to nine pages.
QString order(const PageManagerModel& model)
{
    QString out;
    for (const PageItem& item : model.items())
        out += item.originalNumber ? QString::number(*item.originalNumber) : QStringLiteral("+");
    return out;
}

// Indexes come back in the order the numbers were asked for, not in list order: with the list 4 1
// 2 3, asking for {1, 4} gives {1, 0}. A number that has left the list gives nothing, and an item
// without an original number cannot match, as an empty optional is unequal to every int.
QList<int> positions(const PageManagerModel& model, const QList<int>& originalNumbers)
{
    QList<int> out;
    for (int n : originalNumbers)
        for (int i = 0; i < model.items().size(); ++i)
            if (model.items()[i].originalNumber == n)
                out << i;
    return out;
}

// Toggles rather than sets, so a page that is already selected drops out of the selection. Copies
// and added pages have no original number and must be toggled by their id instead.
void select(PageManagerModel& model, const QList<int>& originalNumbers)
{
    for (int i : positions(model, originalNumbers))
        model.toggleSelection(model.items()[i].id);
}

TEST(PageManagerModelTest, MoveItemsTable)
{
    struct Case {
        QList<int> from;
        int to;
        const char* expected;
    };
    // The target is a gap counted in the list before the move, so moved items that lay before it
    // shift it back. For {1, 3} to 4, pages 2 and 4 come out, 1 3 5 stay, and the gap becomes 4 -
    // 2 = 2: 13245. With {4, 0} the moved pages keep their list order, 1 before 5, whatever the
    // order of the indexes.
    const QList<Case> cases{
        {{1, 3}, 4, "13245"}, {{1, 3}, 5, "13524"}, {{3}, 0, "41235"},
        {{0}, 5, "23451"},    {{4, 0}, 2, "21534"}, {{}, 2, "12345"},
    };
    const PdfDocument doc = numberedDocument(5);
    for (const Case& c : cases) {
        PageManagerModel model(doc, {});
        model.moveItems(c.from, c.to);
        EXPECT_EQ(order(model), QString::fromLatin1(c.expected)) << c.to;
    }
}

TEST(PageManagerModelTest, ItemsCarryTheirAnnotationsAndOrphansSurvive)
{
    // Two shapes share page index 2, while 7 and -1 lie outside the three pages and so belong to
    // no item.
    const std::vector<AnyAnnotation> annotations{shapeOn(0), shapeOn(2), shapeOn(2), shapeOn(7), shapeOn(-1)};
    PageManagerModel model(numberedDocument(3), annotations);
    ASSERT_EQ(model.items().size(), 3);
    EXPECT_EQ(model.items()[0].annotations.size(), 1u);
    EXPECT_EQ(model.items()[1].annotations.size(), 0u);
    EXPECT_EQ(model.items()[2].annotations.size(), 2u);
    // Counts pages, not annotations: three shapes lie on two pages.
    EXPECT_EQ(model.annotatedCount(), 2);
    model.setFilter(PageFilter::annotated);
    EXPECT_EQ(model.visibleIndexes(), (QList<int>{0, 2}));

    model.moveItems({2}, 0); // 3 1 2
    auto result = model.buildResult();
    ASSERT_TRUE(result.ok());
    const auto& out = result.value().annotations;
    // The result follows the new page order. Page 3 now leads, so its two shapes come first with
    // index 0, in the order they were given; page 1's shape follows with index 1, and the two
    // without a page come last.
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].id(), annotations[1].id());
    EXPECT_EQ(out[0].pageIndex(), 0);
    EXPECT_EQ(out[1].id(), annotations[2].id());
    EXPECT_EQ(out[2].id(), annotations[0].id());
    EXPECT_EQ(out[2].pageIndex(), 1);
    // Annotations that lay on no page are kept as they were.
    EXPECT_EQ(out[3].pageIndex(), 7);
    EXPECT_EQ(out[4].pageIndex(), -1);
}

TEST(PageManagerModelTest, BlankPagePlacement)
{
    struct Case {
        QList<int> selected;
        int expectedPosition;
    };
    // The blank page goes right after the last selected page in list order, or to the end without
    // a selection. {3, 1} gives index 3, behind page 3, although page 1 was selected last.
    const QList<Case> cases{{{}, 5}, {{2, 5}, 5}, {{1}, 1}, {{3, 1}, 3}};
    for (const Case& c : cases) {
        PageManagerModel model(numberedDocument(5, {842, 595}), {});
        select(model, c.selected);
        // No page here has an annotation, so this filter shows nothing. Adding a page has to
        // return to all pages, or the new one would be out of sight.
        model.setFilter(PageFilter::annotated);
        ASSERT_TRUE(model.addBlankPage().ok());
        EXPECT_FALSE(model.items()[c.expectedPosition].originalNumber.has_value());
        EXPECT_EQ(model.items()[c.expectedPosition].page.mediaBox().size(), QSizeF(842, 595));
        EXPECT_TRUE(model.selectedIDs().isEmpty());
        EXPECT_EQ(model.filter(), PageFilter::all);
        EXPECT_TRUE(model.didChange());
    }
}

TEST(PageManagerModelTest, RotateDuplicateDeleteAndTheirGuards)
{
    PageManagerModel model(numberedDocument(4), {shapeOn(0), shapeOn(2)});
    // Taken while the page is upright, to be compared after the turn: with equal keys the
    // thumbnails of the two states could not be told apart.
    const QString key = PageManagerModel::thumbnailKey(model.items()[0]);
    model.rotateSelected();
    EXPECT_FALSE(model.didChange());

    select(model, {1, 3});
    // Four quarter turns wrap round to 0 instead of reaching 360, and the fifth gives 90. The
    // selection stays through all of them, which is what lets the turns follow each other.
    model.rotateSelected();
    model.rotateSelected();
    model.rotateSelected();
    model.rotateSelected();
    EXPECT_EQ(model.items()[0].rotation, 0);
    model.rotateSelected();
    EXPECT_EQ(model.items()[0].rotation, 90);
    EXPECT_EQ(model.selectedIDs().size(), 2);
    EXPECT_NE(PageManagerModel::thumbnailKey(model.items()[0]), key);

    model.duplicateSelected();
    // Each copy stands directly behind its own page, not behind the whole selection, and takes
    // over the rotation and the annotations.
    EXPECT_EQ(order(model), QStringLiteral("1+23+4"));
    EXPECT_TRUE(model.selectedIDs().isEmpty());
    EXPECT_EQ(model.items()[1].rotation, 90);
    ASSERT_EQ(model.items()[1].annotations.size(), 1u);
    // The copied shape needs an id of its own, as both shapes end up in the same document.
    EXPECT_NE(model.items()[1].annotations[0].id(), model.items()[0].annotations[0].id());

    // With all six items selected, removal must do nothing, since the list may not become empty.
    model.toggleSelectAll();
    EXPECT_FALSE(model.canDeleteSelection());
    model.removeSelected();
    EXPECT_EQ(model.items().size(), 6);
    model.clearSelection();
    model.toggleSelection(model.items()[0].id);
    EXPECT_TRUE(model.canDeleteSelection());
    model.removeSelected();
    EXPECT_EQ(order(model), QStringLiteral("+23+4"));
}

TEST(PageManagerModelTest, SelectAllTouchesOnlyVisiblePages)
{
    PageManagerModel model(numberedDocument(4), {shapeOn(1)});
    // Page 3 is selected but hidden by the filter, which shows only page 2. Selecting all and then
    // none changes page 2 alone, so index 2 is still selected at the end.
    select(model, {3});
    model.setFilter(PageFilter::annotated);
    model.toggleSelectAll();
    EXPECT_TRUE(model.allVisibleSelected());
    model.toggleSelectAll();
    EXPECT_EQ(model.selectedIndices(), (QList<int>{2}));
}

// Reorder, turn, delete, add an image and another PDF, then check the file
// with the command-line tools.
TEST(PageManagerModelTest, ResultDocumentEndToEnd)
{
    QTemporaryDir dir;
    PdfFixtureBuilder builder;
    for (int i = 1; i <= 4; ++i)
        builder.addPage({.lines = {QStringLiteral("Page %1").arg(i)}});
    builder.setInfo(QStringLiteral("Kept title"));
    PdfDocument source = PdfDocument::openData(builder.build()).value();
    // Destinations are indexes from 0: "Four" points at the last page, which will move to the
    // front, and "Two" at the page that will be deleted.
    ASSERT_TRUE(source.setOutline(QList<PdfOutlineItem>{{QStringLiteral("Four"), PdfDestination{3, {0, 792}}, false, {}},
                                                        {QStringLiteral("Two"), PdfDestination{1, {0, 792}}, false, {}}})
                    .ok());

    const QString otherPath = dir.filePath(QStringLiteral("other.pdf"));
    PdfFixtureBuilder other;
    other.addPage({.lines = {QStringLiteral("Other A")}});
    other.addPage({.lines = {QStringLiteral("Other B")}});
    ASSERT_TRUE(other.writeTo(otherPath));

    PageManagerModel model(source, {shapeOn(3)});
    model.moveItems({3}, 0);          // 4 1 2 3
    select(model, {4});
    model.rotateSelected();           // page 4 turned
    model.clearSelection();
    select(model, {2});
    model.removeSelected();           // 4 1 3
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The null image is skipped and not counted. Nothing is selected at this point, so the image
    // page goes to the end.
    EXPECT_EQ(model.addImagePages({image, QImage()}), 1); // 4 1 3 img
    select(model, {1});
    // The file that does not exist adds nothing and does not stop the other; its two pages go in
    // behind the selected page 1.
    EXPECT_EQ(model.addPdfPages({otherPath, dir.filePath(QStringLiteral("missing.pdf"))}), 2); // 4 1 A B 3 img

    auto result = model.buildResult();
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().annotations.size(), 1u);
    EXPECT_EQ(result.value().annotations[0].pageIndex(), 0);
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(result.value().document.writeToFile(out).ok());

    EXPECT_TRUE(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).has_value());
    EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), out}).value_or(QString()).trimmed(),
              QStringLiteral("6"));
    const QStringList expected{QStringLiteral("Page 4"), QStringLiteral("Page 1"), QStringLiteral("Other A"),
                               QStringLiteral("Other B"), QStringLiteral("Page 3")};
    // Reads one page at a time, so text on the wrong page is noticed. The sixth page is the image
    // and has no text to look for.
    for (int i = 0; i < expected.size(); ++i) {
        const QString n = QString::number(i + 1);
        EXPECT_TRUE(runTool(QStringLiteral("pdftotext"),
                            {QStringLiteral("-f"), n, QStringLiteral("-l"), n, out, QStringLiteral("-")})
                        .value_or(QString())
                        .contains(expected[i]))
            << i;
    }
    const QString info = runTool(QStringLiteral("pdfinfo"), {out}).value_or(QString());
    EXPECT_TRUE(info.contains(QStringLiteral("Kept title")));
    const QString rotations = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                  QStringLiteral("-l"), QStringLiteral("2"), out})
                                  .value_or(QString());
    EXPECT_TRUE(rotations.contains(QRegularExpression(QStringLiteral("Page +1 rot: +90"))));
    EXPECT_TRUE(rotations.contains(QRegularExpression(QStringLiteral("Page +2 rot: +0"))));
    // The outline follows the pages; the entry of the deleted page is gone.
    auto reopened = PdfDocument::openFile(out);
    ASSERT_TRUE(reopened.ok());
    const auto outline = reopened.value().outline();
    ASSERT_TRUE(outline.has_value());
    ASSERT_EQ(outline->size(), 1);
    EXPECT_EQ(outline->at(0).label, QStringLiteral("Four"));
    EXPECT_EQ(outline->at(0).destination->pageIndex, 0);
}

// A page the document cannot read is an item of its own: a placeholder the
// size of the page beside it, which moves and goes like the others and
// stays as the file holds it; it is not turned, duplicated or copied.
TEST(PageManagerModelTest, AnUnreadablePageMovesAndGoesAsTheFileHoldsIt)
{
    const PdfDocument source = PdfDocument::openData(threePagePdf(PdfDamage::pageObjLineFlipped)).value();
    ASSERT_EQ(source.unreadablePages(), QList<int>{0});
    PageManagerModel model(source, {});
    ASSERT_EQ(order(model), QStringLiteral("123"));
    EXPECT_TRUE(model.items()[0].unreadable());
    EXPECT_EQ(model.items()[0].unreadableSize, QSizeF(300, 400));
    EXPECT_FALSE(model.items()[1].unreadable());

    // Page 1 is the unreadable one. Turning and duplicating pass over it and still work on page 2,
    // hence a single "+".
    select(model, {1, 2});
    EXPECT_EQ(model.unreadableAmong(model.selectedIndices()), QList<int>{0});
    model.rotateSelected();
    model.duplicateSelected();
    EXPECT_EQ(order(model), QStringLiteral("12+3"));
    EXPECT_EQ(model.items()[0].rotation, 0);
    EXPECT_EQ(model.items()[1].rotation, 90);
    // Building a document from the items refuses the unreadable page and names its index, whereas
    // buildResult() below carries it over.
    const auto copied = PageItemsDocument::build(source, model.items());
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error().code, PdfErrorCode::PagesUnreadable);
    EXPECT_EQ(copied.error().pages, QList<int>{0});

    // After page 2, page 3 deleted: the file's page, still unreadable.
    PageManagerModel moved(source, {});
    // Page 1 leaves index 0, so the gap at 2 becomes 1 and the list reads 2 1 3 before page 3 is
    // removed.
    moved.moveItems({0}, 2);
    select(moved, {3});
    moved.removeSelected();
    ASSERT_EQ(order(moved), QStringLiteral("21"));
    auto result = moved.buildResult();
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    const PdfDocument& made = result.value().document;
    ASSERT_EQ(made.pageCount(), 2);
    EXPECT_EQ(made.page(0).string().simplified(), QStringLiteral("P2"));
    EXPECT_EQ(made.unreadablePages(), QList<int>{1});

    // Here the file still holds page 2, whose dictionary MuPDF gives up and
    // which is read leniently: it comes along.
    PdfDocument damaged = PdfDocument::openData(test::threePagePdf(test::PdfDamage::pageDictTokenFlipped)).value();
    ASSERT_TRUE(damaged.isDamaged());
    auto built = PageManagerModel(damaged, {}).buildResult();
    ASSERT_TRUE(built.ok()) << built.error().message.toStdString();
    QStringList texts;
    for (const PdfPage& page : built.value().document.pages())
        texts.append(page.string().simplified());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}));
}

} // namespace
