// The navigator panel over a real page view: thumbnails and their refresh
// through the store's signals, outline edits written into the document, and
// folded search stepping into the page view.
#include "model/AnnotationStore.h"
#include "pages/NavigatorOutlineTab.h"
#include "pages/NavigatorPagesTab.h"
#include "pages/EditorNavigatorViewController.h"
#include "pages/NavigatorSearchTab.h"
#include "design/DSInputField.h"
#include "design/DSSegmentedView.h"
#include "design/DSToggleRow.h"
#include "platform/core/Settings.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"
#include "PagesTestSupport.h"
#include "support/DamagedPdf.h"
#include "support/DestinationsPdf.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

using namespace davu;
using namespace davu::test;

namespace {

// The search summary as read: its counts are held to their words by
// no-break spaces.
QString summaryOf(const NavigatorSearchTab* search)
{
    return search->summary()->text().replace(QChar(0x00A0), QLatin1Char(' '));
}

// What the search tab shows under its field.
struct Shown {
    QString summary;
    int rows = 0;
    std::optional<QString> hint; // the hint under the summary, where it shows
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << "summary \"" << shown.summary.toStdString() << "\", " << shown.rows << " rows, hint \""
               << shown.hint.value_or(QStringLiteral("(none)")).toStdString() << "\"";
}

struct NavigatorFixture {
    AnnotationStore store;
    PageView view;
    EditorNavigatorViewController panel;

    explicit NavigatorFixture(const PdfDocument& document)
    {
        view.resize(600, 800);
        view.setDocument(document);
        panel.resize(232, 700);
        panel.setAnnotationsProvider([this](int page) { return store.annotationsOnPage(page); }, nullptr);
        QObject::connect(&store, &AnnotationStore::changed, &panel,
                         &EditorNavigatorViewController::scheduleThumbnailRefresh);
        panel.attach(&view);
        panel.show();
    }
};

TEST(EditorNavigatorViewControllerTest, ThumbnailsRenderVisiblePagesAndRefreshOnlyChangedOnes)
{
    NavigatorFixture f(numberedDocument(60));
    NavigatorPagesTab* pages = f.panel.pages();
    waitFor([&] { return pages->hasThumbnail(0) && pages->hasThumbnail(1) && !pages->isRendering(); });
    EXPECT_FALSE(pages->hasThumbnail(50)); // never shown, never drawn
    EXPECT_EQ(pages->footer()->text(), QStringLiteral("Page 1 / 60"));

    const QImage before0 = pages->thumbnail(0);
    const QImage before1 = pages->thumbnail(1);
    // Five changes in a burst; only page 0 carries them.
    for (int i = 0; i < 5; ++i)
        f.store.addAnnotation(shapeOn(0, QRectF(100 + i, 300, 300, 300)));
    waitFor([&] { return pages->thumbnail(0) != before0 && !pages->isRendering(); });
    EXPECT_EQ(pages->thumbnail(1).cacheKey(), before1.cacheKey());

    f.view.navigator().goToPage(7);
    waitFor([&] { return pages->currentPageIndex() == 7; });
    EXPECT_EQ(pages->footer()->text(), QStringLiteral("Page 8 / 60"));
}

// Every page the document counts has a card: one it cannot read says so
// and is never drawn, the others get their thumbnails, also one whose
// damaged /Type MuPDF's own lookup refuses.
TEST(EditorNavigatorViewControllerTest, APageThatCannotBeReadHasACardThatSaysSo)
{
    const PdfDocument document = PdfDocument::openData(threePagePdf(PdfDamage::firstTwoPagesHit)).value();
    ASSERT_EQ(document.pageCount(), 3);
    ASSERT_FALSE(document.isReadablePage(0));
    NavigatorFixture f(document);
    NavigatorPagesTab* pages = f.panel.pages();
    ASSERT_EQ(pages->list()->model()->rowCount(), 3);
    waitFor([&] { return pages->hasThumbnail(1) && pages->hasThumbnail(2) && !pages->isRendering(); });
    EXPECT_TRUE(pages->isUnreadable(0));
    EXPECT_FALSE(pages->hasThumbnail(0));
    for (int page : {1, 2}) {
        EXPECT_FALSE(pages->isUnreadable(page)) << page;
        const QImage thumb = pages->thumbnail(page).convertToFormat(QImage::Format_Grayscale8);
        int ink = 0;
        for (int y = 0; y < thumb.height(); ++y)
            for (int x = 0; x < thumb.width(); ++x)
                ink += qGray(thumb.pixel(x, y)) < 100;
        EXPECT_GT(ink, 0) << "page " << page << " shows its number";
    }
    EXPECT_EQ(pages->footer()->text(), QStringLiteral("Page 1 / 3"));
}

TEST(EditorNavigatorViewControllerTest, TabTitlesShowWholeFromTheNarrowestPanelUp)
{
    for (int width : {200, 232, 400}) {
        SCOPED_TRACE(width);
        EditorNavigatorViewController panel;
        panel.resize(width, 600);
        panel.show();
        QCoreApplication::processEvents();
        for (const DSSegmentButton* tab : panel.tabs()->buttons()) {
            EXPECT_GE(tab->label()->width(), tab->label()->naturalWidth()) << tab->label()->text().toStdString();
            EXPECT_LE(tab->geometry().right(), panel.tabs()->width());
        }
    }
}

TEST(EditorNavigatorViewControllerTest, EmptyDocumentShowsNothing)
{
    PageView view;
    EditorNavigatorViewController panel;
    panel.attach(&view);
    EXPECT_EQ(panel.pages()->list()->model()->rowCount(), 0);
    EXPECT_TRUE(panel.pages()->footer()->text().isEmpty());
    EXPECT_EQ(panel.pages()->currentPageIndex(), 0);
    EXPECT_EQ(panel.outline()->countLabel()->text(), QStringLiteral("0 items"));
}

TEST(EditorNavigatorViewControllerTest, OutlineEditsReachTheDocumentAndTheFile)
{
    PdfDocument document = numberedDocument(5);
    NavigatorFixture f(document);
    NavigatorOutlineTab* outline = f.panel.outline();
    int changes = 0;
    f.panel.onOutlineChanged = [&] { ++changes; };
    std::optional<OutlineItemSheetController::Result> answer;
    outline->askItem = [&](const QString&, const QString&, int, int) { return answer; };

    EXPECT_FALSE(outline->emptyLabel()->isHidden());
    answer = OutlineItemSheetController::Result{QString(), 0, false};
    outline->addItem(); // an empty name changes nothing
    EXPECT_EQ(changes, 0);
    answer = OutlineItemSheetController::Result{QStringLiteral("Chương một"), 2, true};
    outline->addItem();
    EXPECT_EQ(outline->countLabel()->text(), QStringLiteral("1 item"));
    answer = OutlineItemSheetController::Result{QStringLiteral("Second"), 4, true};
    outline->addItem();
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(outline->emptyLabel()->isHidden());
    EXPECT_EQ(outline->countLabel()->text(), QStringLiteral("2 items"));
    ASSERT_EQ(document.outline()->size(), 2);
    EXPECT_EQ(document.outline()->at(0).destination->pageIndex, 2);

    // Drag the second under the first, then rename it keeping its page.
    EXPECT_TRUE(outline->moveItem({1}, {0}, -1));
    outline->selectPath({0, 0});
    answer = OutlineItemSheetController::Result{QStringLiteral("Renamed"), 4, false};
    outline->renameItem();
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(outline->tree()->topLevelItem(0)->child(0)->text(0), QStringLiteral("Renamed"));
    EXPECT_EQ(outline->tree()->topLevelItem(0)->child(0)->text(1), QStringLiteral("5"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("outlined.pdf"));
    ASSERT_TRUE(document.writeToFile(path).ok());
    const QString shown = runTool(QStringLiteral("mutool"), {QStringLiteral("show"), path, QStringLiteral("outline")})
                              .value_or(QString());
    EXPECT_TRUE(shown.contains(QStringLiteral("Chương một"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Renamed")));

    outline->selectPath({0});
    outline->deleteItem();
    EXPECT_EQ(outline->countLabel()->text(), QStringLiteral("0 items"));
    EXPECT_FALSE(document.outline().has_value() && !document.outline()->isEmpty());
}

// Outline entries lead where the document says, by page or by a name kept
// in the catalog's /Dests or in the /Names tree (the file has both): the
// row shows the page, and a click on it shows that page.
TEST(EditorNavigatorViewControllerTest, OutlineEntriesShowAndGoToTheirPages)
{
    const PdfDocument document = PdfDocument::openData(destinationsPdf()).value();
    NavigatorFixture f(document);
    QTreeWidget* tree = f.panel.outline()->tree();
    // Read when its tab shows, not with the document.
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    f.panel.selectTab(EditorNavigatorViewController::outlineTab);
    ASSERT_EQ(tree->topLevelItemCount(), 6);
    ASSERT_EQ(tree->topLevelItem(5)->childCount(), 1);
    struct Case {
        QTreeWidgetItem* row;
        const char* title;
        int page; // 1-based
    };
    const Case cases[] = {
        {tree->topLevelItem(0), "One", 1},   {tree->topLevelItem(1), "Two", 2},
        {tree->topLevelItem(2), "Three", 3}, {tree->topLevelItem(3), "Four", 4},
        {tree->topLevelItem(4), "Five", 5},  {tree->topLevelItem(5)->child(0), "Six b", 6},
        {tree->topLevelItem(5), "Six", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.row->text(0), QString::fromLatin1(c.title));
        EXPECT_EQ(c.row->text(1), QString::number(c.page));
        f.view.navigator().goToPage(c.page == 1 ? 2 : 0);
        waitFor([&] { return f.view.currentPage() != c.page - 1; });
        emit tree->itemClicked(c.row, 0);
        waitFor([&] { return f.view.currentPage() == c.page - 1; });
    }
}

TEST(EditorNavigatorViewControllerTest, SearchFoldsAccentsAndStepsIntoThePageView)
{
    const TempEnvironment env; // the search option it sets stays with this test
    Settings::shared().setBoolean(QString::fromLatin1(NavigatorSearchTab::matchDiacriticsKey), false);
    PdfFixtureBuilder builder;
    builder.addPage({.lines = {QStringLiteral("Le café du coin"), QStringLiteral("Ðoan")}});
    builder.addPage({.lines = {QStringLiteral("nothing")}});
    builder.addPage({.lines = {QStringLiteral("CAFE noir")}});
    NavigatorFixture f(PdfDocument::openData(builder.build()).value());
    NavigatorSearchTab* search = f.panel.search();

    f.panel.setSearchText(QStringLiteral("cafe"));
    waitFor([&] { return !search->isSearching(); });
    ASSERT_EQ(search->hits().size(), 2);
    EXPECT_EQ(search->rows().size(), 4);
    EXPECT_EQ(summaryOf(search), QStringLiteral("2 results · 2 pages"));
    EXPECT_TRUE(f.panel.hasSearchText());

    f.panel.stepSearchResult(-1); // nothing chosen: the last
    EXPECT_EQ(search->currentResult(), 1);
    ASSERT_FALSE(f.view.currentSelection().empty());
    EXPECT_EQ(f.view.currentSelection().front().pageIndex, 2);
    f.panel.stepSearchResult(+1);
    EXPECT_EQ(search->currentResult(), 0);

    f.panel.setSearchText(QStringLiteral("noir"));
    waitFor([&] { return !search->isSearching(); });
    EXPECT_EQ(summaryOf(search), QStringLiteral("1 result · 1 page"));
    f.panel.setSearchText(QStringLiteral("c"));
    waitFor([&] { return !search->isSearching(); });
    EXPECT_EQ(summaryOf(search), QStringLiteral("3 results · 2 pages")); // "café", "coin", "CAFE"

    f.panel.setSearchText(QStringLiteral("d"));
    waitFor([&] { return !search->isSearching(); });
    EXPECT_EQ(search->hits().size(), 2); // "du" and "Ðoan"

    f.panel.setSearchText(QStringLiteral("   "));
    EXPECT_TRUE(search->hits().isEmpty());
    EXPECT_TRUE(search->summary()->text().isEmpty());
    EXPECT_EQ(search->emptyLabel()->text(), QStringLiteral("Type a word to find it in this document."));
}

// What the panel shows under a typed text is that text's: while its search
// waits for the typing pause or runs, the panel says it is searching, with
// no results listed and no hint to type a word; a second text drops the
// first's results at once; an emptied field asks for a word. Results reach
// the panel only through the event loop, so each row looks before it turns.
TEST(EditorNavigatorViewControllerTest, ThePanelShowsWhatItSearchesFor)
{
    const TempEnvironment env;
    PdfFixtureBuilder builder;
    builder.addPage({.lines = {QStringLiteral("quantile one")}});
    builder.addPage({.lines = {QStringLiteral("gaussian two")}});
    NavigatorFixture f(PdfDocument::openData(builder.build()).value());
    NavigatorSearchTab* search = f.panel.search();
    QLineEdit* editor = search->field()->editor();
    const auto typeOver = [&](const QString& text) {
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, text);
    };

    const auto shown = [&] {
        return Shown{summaryOf(search), search->results()->model()->rowCount(),
                     search->emptyLabel()->isHidden() ? std::nullopt : std::optional(search->emptyLabel()->text())};
    };
    const Shown searching{Strings::navSearchSearching(), 0, std::nullopt};
    const struct {
        const char* what;
        QString first;         // searched to its end first; none: nothing
        std::function<void()> change;
        Shown at;              // at once
        Shown after;           // once the search has ended
    } cases[] = {
        {"a word typed, within the pause", {}, [&] { typeOver(QStringLiteral("quantile")); }, searching,
         {QStringLiteral("1 result · 1 page"), 2, std::nullopt}},
        {"a word searched for once the pause is over", {},
         [&] {
             search->field()->setText(QStringLiteral("gaussian"));
             search->performSearch(search->field()->text());
         },
         searching,
         {QStringLiteral("1 result · 1 page"), 2, std::nullopt}},
        {"a second word typed over the first's results", QStringLiteral("quantile"),
         [&] { typeOver(QStringLiteral("gaussian")); }, searching, {QStringLiteral("1 result · 1 page"), 2, std::nullopt}},
        {"a second word set over the first's results", QStringLiteral("quantile"),
         [&] { f.panel.setSearchText(QStringLiteral("gaussian")); }, searching,
         {QStringLiteral("1 result · 1 page"), 2, std::nullopt}},
        {"a word nothing holds", QStringLiteral("quantile"), [&] { typeOver(QStringLiteral("poisson")); }, searching,
         {Strings::navSearchNoResults(), 0, Strings::navSearchNoResultsHint()}},
        {"the field emptied", QStringLiteral("quantile"), [&] { typeOver(QString()); },
         {QString(), 0, Strings::navSearchEmptyHint()}, {QString(), 0, Strings::navSearchEmptyHint()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.panel.setSearchText(c.first);
        waitFor([&] { return !search->isSearching(); });
        ASSERT_EQ(search->hits().size(), c.first.isEmpty() ? 0 : 1);
        c.change();
        EXPECT_EQ(shown(), c.at);
        waitFor([&] { return !search->isSearchPending() && !search->isSearching(); });
        EXPECT_EQ(shown(), c.after);
        for (const SearchHit& hit : search->hits())
            EXPECT_EQ(hit.pageIndex, search->field()->text() == QLatin1String("quantile") ? 0 : 1);
    }
}

// A long document's summary, as wide as that of a reference manual (tens of
// thousands of results over thousands of pages), shows whole beside its
// buttons from the narrowest panel up: on two lines where one is too
// narrow, broken between its counts.
TEST(EditorNavigatorViewControllerTest, TheSearchSummaryShowsWholeFromTheNarrowestPanelUp)
{
    const TempEnvironment env;
    PdfFixtureBuilder builder;
    for (int page = 0; page < 1000; ++page)
        builder.addPage({.lines = {QStringLiteral("the one, the two, the three, the four, the five, the six"),
                                   QStringLiteral("the seven, the eight, the nine, the ten, the eleven")}});
    NavigatorFixture f(PdfDocument::openData(builder.build()).value());
    NavigatorSearchTab* search = f.panel.search();
    f.panel.selectTab(EditorNavigatorViewController::searchTab);
    f.panel.setSearchText(QStringLiteral("the"));
    waitFor([&] { return !search->isSearching(); });
    ASSERT_EQ(summaryOf(search), QStringLiteral("11000 results · 1000 pages"));

    QLabel* summary = search->summary();
    const QFontMetrics metrics(summary->font());
    for (int width : {200, 232, 400}) {
        SCOPED_TRACE(width);
        f.panel.setFixedSize(width, 700); // as the editor holds it
        QCoreApplication::processEvents();
        const QRect room = summary->contentsRect();
        const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, summary->text());
        EXPECT_LE(needed.width(), room.width());
        EXPECT_LE(needed.height(), room.height());
        // Each count keeps its word: a line holds "11000 results" or
        // "1000 pages" whole.
        EXPECT_GE(room.width(), metrics.horizontalAdvance(QStringLiteral("11000\u00A0results\u00A0\u00B7")));
        // The buttons stay beside it, inside the panel.
        for (const QWidget* other : search->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != summary && other->isVisible())
                EXPECT_FALSE(other->geometry().intersects(summary->geometry())) << other->metaObject()->className();
    }
    // Where one line holds it, it takes one.
    f.panel.setFixedSize(400, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(metrics.boundingRect(summary->contentsRect(), Qt::TextWordWrap, summary->text()).height(),
              metrics.height());
}

// A chosen result out of view comes into the view's upper part, never to
// its bottom edge; one already in view is shown where it is.
TEST(EditorNavigatorViewControllerTest, AResultOutOfViewComesToTheViewsUpperPart)
{
    const TempEnvironment env;
    PdfFixtureBuilder builder;
    for (int page = 0; page < 40; ++page) {
        FixturePage filler{.lines = {QStringLiteral("filler")}};
        if (page == 10 || page == 30)
            filler.lines = {QStringLiteral("quantile here"), QStringLiteral("and quantile again")};
        builder.addPage(filler);
    }
    NavigatorFixture f(PdfDocument::openData(builder.build()).value());
    NavigatorSearchTab* search = f.panel.search();
    f.panel.setSearchText(QStringLiteral("quantile"));
    waitFor([&] { return !search->isSearching(); });
    ASSERT_EQ(search->hits().size(), 4);
    const auto shownAt = [&] {
        const PageSelectionRect& hit = f.view.currentSelection().front();
        return f.view.convertRectFromPage(hit.pageIndex, hit.rect);
    };

    struct Case {
        const char* what;
        int step;
        int page;
        bool scrolls;
    };
    const Case cases[] = {
        {"from page 1 to page 11", +1, 10, true},
        {"the hit below it, in view", +1, 10, false},
        {"on to page 31", +1, 30, true},
        {"back to page 11", -1, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPointF before = f.view.scrollOrigin();
        f.panel.stepSearchResult(c.step);
        ASSERT_EQ(f.view.currentSelection().front().pageIndex, c.page);
        const QRectF shown = shownAt();
        const double height = f.view.viewport()->height();
        EXPECT_EQ(f.view.scrollOrigin() != before, c.scrolls);
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.bottom(), height);
        if (c.scrolls) {
            EXPECT_LE(shown.center().y(), height / 2) << shown.center().y() << " of " << height;
        }
    }
}

// Changing the text drops the results listed at once. A step asked for
// within the typing pause drops the search waiting for it and goes on
// through the earlier text's results, which are listed again; with none, the
// typed text is searched now and nothing is chosen. A step asked for while
// the new text's search runs waits for its results and goes to the first.
TEST(EditorNavigatorViewControllerTest, AStepAfterChangingTheTextGoesOnAsTheSearchStands)
{
    const TempEnvironment env;
    Settings::shared().setBoolean(QString::fromLatin1(NavigatorSearchTab::matchDiacriticsKey), false);
    PdfFixtureBuilder builder;
    builder.addPage({.lines = {QStringLiteral("quantile one")}});
    builder.addPage({.lines = {QStringLiteral("quantile two")}});
    builder.addPage({.lines = {QStringLiteral("gaussian three")}});
    builder.addPage({.lines = {QStringLiteral("gaussian four")}});
    NavigatorFixture f(PdfDocument::openData(builder.build()).value());
    NavigatorSearchTab* search = f.panel.search();
    QLineEdit* editor = search->field()->editor();
    const auto shownPage = [&] {
        return f.view.currentSelection().empty() ? -1 : f.view.currentSelection().front().pageIndex;
    };

    enum class Step { returnKey, findNext };
    struct Chosen {
        std::optional<int> result;
        int page; // the page index the view shows selected; -1: none
    };
    struct Case {
        const char* what;
        QString first;  // searched first, its first result chosen where it has one
        Step step;
        bool pauseOver; // the pause after typing has passed: the new text's search runs
        QString listed; // whose results are listed after the step
        Chosen chosen;  // after the step
        Chosen next;    // after one more Return
    };
    const QString quantile = QStringLiteral("quantile"), gaussian = QStringLiteral("gaussian");
    const Case cases[] = {
        {"Return within the pause", quantile, Step::returnKey, false, quantile, {1, 1}, {0, 0}},
        {"Find Next within the pause", quantile, Step::findNext, false, quantile, {1, 1}, {0, 0}},
        {"Return within the pause after a text nothing holds", QStringLiteral("poisson"), Step::returnKey, false,
         gaussian, {std::nullopt, -1}, {0, 2}},
        {"Return while the search runs", quantile, Step::returnKey, true, gaussian, {0, 2}, {1, 3}},
        {"Find Next while the search runs", quantile, Step::findNext, true, gaussian, {0, 2}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.view.setCurrentSelection({}, QColor());
        f.panel.setSearchText(c.first);
        waitFor([&] { return !search->isSearching(); });
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(shownPage(), search->hits().isEmpty() ? -1 : 0);

        // No event is handled between typing and the step: the pause has
        // not passed unless the search it starts is run here.
        editor->selectAll();
        QTest::keyClicks(editor, gaussian);
        ASSERT_TRUE(search->isSearchPending());
        EXPECT_TRUE(search->hits().isEmpty());
        EXPECT_EQ(summaryOf(search), Strings::navSearchSearching());
        if (c.pauseOver) {
            search->performSearch(search->field()->text());
            ASSERT_TRUE(search->isSearching());
        }
        if (c.step == Step::returnKey)
            QTest::keyClick(editor, Qt::Key_Return);
        else
            f.panel.stepSearchResult(+1);
        EXPECT_FALSE(search->isSearchPending());
        waitFor([&] { return !search->isSearching(); });
        EXPECT_EQ(search->currentResult(), c.chosen.result);
        EXPECT_EQ(shownPage(), c.chosen.page);
        ASSERT_EQ(search->hits().size(), 2);
        EXPECT_EQ(search->hits().front().pageIndex, c.listed == quantile ? 0 : 2);
        EXPECT_EQ(search->results()->model()->rowCount(), 4);
        EXPECT_EQ(summaryOf(search), QStringLiteral("2 results · 2 pages"));
        EXPECT_EQ(search->field()->text(), gaussian);
        // The next Return goes on through the same results.
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(search->currentResult(), c.next.result);
        EXPECT_EQ(shownPage(), c.next.page);
    }
}

} // namespace

#include "pages/OutlineTree.h"
#include "pages/PageGridCollectionView.h"

#include <QDropEvent>
#include <QMimeData>

namespace {

// A plain-text drop from another program never moves outline items or pages.
TEST(EditorNavigatorViewControllerTest, ForeignDropsAreRefused)
{
    PdfDocument document = numberedDocument(3);
    ASSERT_TRUE(document.setOutline(QList<PdfOutlineItem>{{QStringLiteral("A"), PdfDestination{0, {0, 792}}, false, {}},
                                                          {QStringLiteral("B"), PdfDestination{1, {0, 792}}, false, {}}})
                    .ok());
    NavigatorFixture f(document);
    QTreeWidget* tree = f.panel.outline()->tree();
    int moves = 0;
    static_cast<OutlineTree*>(tree)->onMove = [&](const OutlinePath&, const OutlinePath&, int) {
        ++moves;
        return true;
    };
    QMimeData data;
    data.setText(QStringLiteral("outline"));
    const QPoint at = tree->visualItemRect(tree->topLevelItem(0)).center();
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &drop);
    EXPECT_EQ(moves, 0);

    PageGridCollectionView grid;
    int gridMoves = 0;
    grid.onMove = [&](const QList<int>&, int) { ++gridMoves; };
    QDropEvent gridDrop(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid.viewport(), &gridDrop);
    EXPECT_EQ(gridMoves, 0);
}

} // namespace
