// The page manager's result, Find and outline edits on the pages controller
// built from one editor's pieces: the new document is shown and the
// annotations follow their pages, Find reaches the navigator's search, an
// outline edit is an edit and is saved. The window is built only to see it
// hear those edits.
#include "editor/EditorViewController.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/WindowEditMarks.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "pages/EditorNavigatorViewController.h"
#include "pages/NavigatorOutlineTab.h"
#include "pages/PageGridCollectionView.h"
#include "pages/PageManagerResult.h"
#include "pages/PageManagerViewController.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"

#include "editor/SessionPieces.h"
#include "support/ExternalTools.h"
#include "support/PdfFixtureBuilder.h"
#include "support/RawObjectsPdf.h"
#include "support/ScriptedSavePrompts.h"
#include "support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

using namespace davu;

namespace {

// The bounds and the two points describe one box: 50 + 120 = 170 and 60 + 80 = 140, so a change to
// the rectangle has to be carried into `endPoint` by hand. `page` is 0-based, and the id the tests
// compare later comes from `fresh`.
AnyAnnotation pageBox(int page)
{
    ShapeAnnotation shape;
    // Assigning through the base reference replaces only the base part; the shape's own fields
    // keep their defaults until they are set below.
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(page, QRectF(50, 60, 120, 80));
    shape.startPoint = {50, 60};
    shape.endPoint = {170, 140};
    shape.lineWidth = 2;
    shape.color = QStringLiteral("#FF0000");
    return shape;
}

// The text counts from 1 while page indices count from 0, so index 2 says "Page 3". The tests know
// a page by this text after it has moved. With ten pages or more, a search for "Page 1" would also
// match "Page 10".
QByteArray pagesSaying(int count)
{
    test::PdfFixtureBuilder builder;
    for (int i = 1; i <= count; ++i)
        builder.addPage({.lines = {QStringLiteral("Page %1").arg(i)}});
    return builder.build();
}

// The pages controller with its navigator, on the session pieces; what it
// tells the window is counted.
struct PagesPieces : test::SessionPieces {
    // The view the sheets run over.
    QWidget host;
    // The panels lay out a stand-in: the pages stay the pieces' own.
    EditorSidePanels panels{new QWidget};
    // Members are built in the order they are declared, so `panels` and `host` have to stand above
    // the controller that is given their addresses.
    EditorPagesController pages{session, &pageView, &panels, &host};
    int edits = 0;
    int outlineEdits = 0;

    // The navigator is built here because `navigator()` dereferences the controller's pointer
    // without a check. The counters are raised through `this`, so they count from before the first
    // document is opened.
    PagesPieces()
    {
        pages.buildNavigator();
        QObject::connect(&pages, &EditorPagesController::edited, [this] { ++edits; });
        QObject::connect(&pages, &EditorPagesController::outlineEdited, [this] { ++outlineEdits; });
    }

    EditorNavigatorViewController& navigator() const { return *pages.navigator(); }
};

TEST(EditorPageManagerTest, ResultReplacesDocumentAndReindexesAnnotations)
{
    PagesPieces pieces;
    pieces.open(QStringLiteral("three.pdf"), pagesSaying(3));
    // The boxes are kept here so that their ids can be looked for after the store has been
    // rewritten.
    const AnyAnnotation onFirst = pageBox(0), onThird = pageBox(2), onSecond = pageBox(1);
    pieces.store().addAnnotations({onFirst, onSecond, onThird});

    pieces.pages.openPageManager();
    PageManagerViewController* sheet = pieces.pages.pageManager();
    ASSERT_NE(sheet, nullptr);
    sheet->quiet = true;
    sheet->confirmDeleteOverride = true;
    sheet->model().moveItems({2}, 0);                       // 3 1 2
    // The item is looked up after the move, when position 2 holds page 2; before it, the same
    // position held page 3. Selection goes by id, not by position.
    sheet->toggleSelection(sheet->model().items()[2].id);   // page 2
    sheet->deleteSelected();                                 // 3 1
    sheet->applyAndClose();

    const PdfDocument& document = pieces.session.pdfDocument;
    EXPECT_EQ(document.pageCount(), 2);
    // Session and view each hold a document, and both must have changed to the same one.
    EXPECT_EQ(pieces.pageView.document(), document);
    EXPECT_TRUE(document.page(0).string().contains(QStringLiteral("Page 3")));
    const auto& annotations = pieces.store().annotations();
    // The box on page 2 went with its page. The other two come in the new page order, so the box
    // added last is now first: page 3 went from index 2 to 0, page 1 from 0 to 1.
    ASSERT_EQ(annotations.size(), 2u);
    EXPECT_EQ(annotations[0].id(), onThird.id());
    EXPECT_EQ(annotations[0].pageIndex(), 0);
    EXPECT_EQ(annotations[1].id(), onFirst.id());
    EXPECT_EQ(annotations[1].pageIndex(), 1);
    // A step recorded before the change could bring back page indices that belong to the old
    // document.
    EXPECT_FALSE(pieces.store().undoManager().canUndo());
    // A move and a deletion on the sheet reach the window as one edit, signalled when the result
    // is applied.
    EXPECT_EQ(pieces.edits, 1);
}

// Done leaves the view on the page it showed, wherever the manager put that
// page, and where it was on it; a page that went gives way to the one that
// followed it. The pages are tall enough to show a part of one.
TEST(EditorPageManagerTest, DoneKeepsThePageThatWasShown)
{
    using Sheet = PageManagerViewController;
    // Makes a change that toggles the cards at the given positions. The captured list does not own
    // its numbers, so the function returned has to be called in the same expression that made it,
    // as `select({0})(s)` does; kept for later, it would read numbers that are gone.
    const auto select = [](std::initializer_list<int> positions) {
        return [positions](Sheet& sheet) {
            for (int p : positions)
                sheet.toggleSelection(sheet.model().items()[p].id);
        };
    };
    // `page` is checked against the text and `at` against the index, so a right position holding
    // the wrong page fails too.
    struct Case {
        const char* name;
        int shown; // 0-based, of six pages
        std::function<void(Sheet&)> change;
        int page;         // 1-based number of the page shown after Done
        int at;           // its 0-based place in the new document
        bool keepsOffset; // still where it was on its page
    };
    // The target of `moveItems` is a gap in the old order: page 2 moved from index 1 to gap 5
    // lands at 4, since its own removal shifts the rest down by one.
    const Case cases[] = {
        {"nothing changed", 2, [](Sheet&) {}, 3, 2, true},
        {"a page before it deleted", 3,
         [&](Sheet& s) {
             select({0})(s);
             s.deleteSelected();
         },
         4, 2, true},
        {"moved further on", 1, [](Sheet& s) { s.model().moveItems({1}, 5); }, 2, 4, true},
        {"a page before it duplicated", 3,
         [&](Sheet& s) {
             // The copy of page 1 goes in ahead of the page shown, which moves from index 3 to 4.
             select({0})(s);
             s.duplicateSelected();
         },
         4, 4, true},
        {"its page and the next deleted", 2,
         [&](Sheet& s) {
             // Pages 3 and 4 go, so page 5, the first one left after them, drops to index 2 and is
             // shown from its top.
             select({2, 3})(s);
             s.deleteSelected();
         },
         5, 2, false},
        {"the last page deleted", 5,
         [&](Sheet& s) {
             // No page follows the last one, so the view falls back to the one before it, page 5
             // at index 4.
             select({5})(s);
             s.deleteSelected();
         },
         5, 4, false},
        {"its page turned", 2,
         [&](Sheet& s) {
             // The page keeps its place at index 2, but a height measured on the upright page
             // means nothing once it is turned, so it is shown from its top.
             select({2})(s);
             s.rotateSelected();
         },
         3, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagesPieces pieces;
        pieces.open(QStringLiteral("six.pdf"), pagesSaying(6));
        pieces.pageView.show();
        PageView& view = pieces.pageView;
        // The point lies part-way along the page, so that a kept offset can be told from a jump to
        // the page's top.
        view.navigator().goToDestination({c.shown, QPointF(0, 400)});
        QCoreApplication::processEvents();
        // The place is read back from the view rather than taken as 400, because the comparison
        // below is with where the view really came to rest.
        const std::optional<PageDestination> before = view.navigator().currentDestination();
        ASSERT_TRUE(before);
        ASSERT_EQ(before->pageIndex, c.shown);

        pieces.pages.openPageManager();
        PageManagerViewController* sheet = pieces.pages.pageManager();
        ASSERT_NE(sheet, nullptr);
        sheet->quiet = true;
        sheet->confirmDeleteOverride = true;
        c.change(*sheet);
        sheet->applyAndClose();
        QCoreApplication::processEvents();

        const std::optional<PageDestination> after = view.navigator().currentDestination();
        ASSERT_TRUE(after);
        EXPECT_EQ(after->pageIndex, c.at);
        EXPECT_TRUE(pieces.session.pdfDocument.page(c.at).string().contains(QStringLiteral("Page %1").arg(c.page)));
        if (c.keepsOffset) {
            EXPECT_NEAR(after->point.y(), before->point.y(), 1.0);
        } else { // from the page's top
            // This moves the view to learn what the top of the page reads as, so it may only come
            // after `after` has been taken.
            view.navigator().goToPage(c.at);
            const std::optional<PageDestination> top = view.navigator().currentDestination();
            ASSERT_TRUE(top);
            EXPECT_NEAR(after->point.y(), top->point.y(), 1.0);
        }
    }
}

// Forty pages "Page 1" to "Page 40", of which nothing can read page
// `unreadable` (0-based): the "obj" keyword of its object is damaged.
QByteArray fortyWithOneUnreadable(int unreadable)
{
    // An object's number is its index here plus one: catalog 1, page tree 2, font 3. The empty
    // second entry holds the page tree's place until the kids are known.
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", {},
                             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (int i = 0; i < 40; ++i) {
        bodies.append(test::rawStream("BT /F1 24 Tf 50 700 Td (Page " + QByteArray::number(i + 1) + ") Tj ET"));
        // The size is read before this append, so it is the number of the content stream just
        // added. For the first page the stream is 4 and the page 5.
        bodies.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents "
                      + QByteArray::number(bodies.size()) + " 0 R >>");
        kids += QByteArray::number(bodies.size()) + " 0 R ";
    }
    bodies[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 40 >>";
    QByteArray bytes = test::rawObjectsPdf(bodies);
    // Pages are every second object from 5 on, so index 21 is object 47. The newline put before it
    // in the search keeps "47 0 obj" from matching inside "147 0 obj".
    const QByteArray object = QByteArray::number(5 + 2 * unreadable) + " 0 obj\n";
    // The match starts at that newline, so adding the size less one lands on the "j" of "obj". One
    // byte replaces another, and the byte offsets of the other objects stay true.
    bytes[bytes.indexOf("\n" + object) + object.size() - 1] = 'k';
    return bytes;
}

// The sheet opens with the page the editor shows in the middle of its grid,
// wherever that page lies and whether or not the document can read it;
// nothing is selected for it.
TEST(EditorPageManagerTest, TheSheetOpensOnThePageShown)
{
    // The first and last pages are the ends of the grid's scrolling, and 21 lies where the card
    // can be centred.
    const struct {
        const char* name;
        QByteArray bytes;
        QList<int> shown;
    } cases[] = {
        {"every page read", pagesSaying(40), {0, 21, 39}},
        {"the page shown unreadable", fortyWithOneUnreadable(21), {21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagesPieces pieces;
        pieces.open(QStringLiteral("forty.pdf"), c.bytes);
        pieces.pageView.show();
        for (const int shown : c.shown) {
            SCOPED_TRACE(shown);
            pieces.pageView.navigator().goToPage(shown);
            QCoreApplication::processEvents();
            ASSERT_EQ(pieces.pageView.currentPage(), shown);
            // A single page in `shown` marks the damaged document. The check proves that the
            // damage hit that page and no other; a sound document listed with one page would fail
            // here.
            if (c.shown.size() == 1) {
                ASSERT_EQ(pieces.session.pdfDocument.unreadablePages(), QList<int>{shown});
            }

            pieces.pages.openPageManager();
            PageManagerViewController* sheet = pieces.pages.pageManager();
            ASSERT_NE(sheet, nullptr);
            // The grid has to be laid out and scrolled before its cards are measured.
            QCoreApplication::processEvents();
            QListView& grid = *sheet->grid();
            const QRect viewport = grid.viewport()->rect();
            const QRect card = grid.visualRect(grid.model()->index(shown, 0));
            EXPECT_TRUE(viewport.contains(card)) << card.y() << " in " << viewport.height();
            if (shown > 0 && shown < 39) // in the middle, where the grid can scroll that far
                EXPECT_NEAR(card.center().y(), viewport.center().y(), card.height() / 2);
            // A card at the far end must be out of sight; otherwise all forty might fit and the
            // check above would prove nothing about scrolling.
            EXPECT_FALSE(viewport.intersects(grid.visualRect(grid.model()->index(shown == 0 ? 39 : 0, 0))));
            EXPECT_TRUE(sheet->model().selectedIDs().isEmpty());
            EXPECT_TRUE(sheet->selectionBar()->isHidden());
            // Closing without applying leaves the document as it was for the next page in the
            // list.
            sheet->reject();
            QCoreApplication::processEvents();
        }
    }
}

TEST(EditorPageManagerTest, FindCommandsReachTheNavigatorSearch)
{
    PagesPieces pieces;
    test::PdfFixtureBuilder builder;
    builder.addPage({.lines = {QStringLiteral("alpha")}});
    pieces.open(QStringLiteral("alpha.pdf"), builder.build());
    EditorEditCommands edits(pieces.session, pieces.toolState, pieces.pageView);
    EditorReadingCommands reading(pieces.pageView, edits);
    // The find commands are looked up in `pieces.commands`, so nothing below can be validated
    // before this call.
    pieces.pages.registerCommands(pieces.commands, reading);

    MenuCommand find = MenuCommand::of(CommandId::findShow);
    ASSERT_TRUE(pieces.commands.validateMenuCommand(find));
    EXPECT_TRUE(pieces.commands.performMenuCommand(find));
    EXPECT_TRUE(pieces.panels.navigatorVisible());
    EXPECT_EQ(pieces.navigator().currentTab(), EditorNavigatorViewController::searchTab);
    MenuCommand next = MenuCommand::of(CommandId::findNext);
    EXPECT_FALSE(pieces.commands.validateMenuCommand(next)); // nothing typed yet
    pieces.navigator().setSearchText(QStringLiteral("alpha"));
    // The text alone enables the command at once: no events are run between typing and asking.
    EXPECT_TRUE(pieces.commands.validateMenuCommand(next));
}

TEST(EditorPageManagerTest, OutlineEditsAreEditsAndAreSaved)
{
    PagesPieces pieces;
    const QString path = pieces.open(QStringLiteral("outlined.pdf"), test::PdfFixtureBuilder().addPages(3).build());
    EditorSaveController save(pieces.session);
    test::scriptSavePrompts(save);
    test::answerSaveAsTheWindowDoes(pieces.session, pieces.loader, save);

    NavigatorOutlineTab* outline = pieces.navigator().outline();
    // Answers in place of the item sheet, which would wait for a user. The page is 0-based: 2 here
    // is the "#page=3" looked for in the saved file.
    outline->askItem = [](const QString&, const QString&, int, int) {
        return std::optional<OutlineItemSheetController::Result>({QStringLiteral("Appendix"), 2, true});
    };
    outline->addItem();
    EXPECT_EQ(pieces.outlineEdits, 1);
    ASSERT_TRUE(save.saveInPlaceAfterLoad());

    // An outside tool reads the file back, so the outline is proved to be on disk and not just in
    // the session.
    const test::ToolRun shown =
        test::runTool(QStringLiteral("mutool"), {QStringLiteral("show"), path, QStringLiteral("outline")});
    ASSERT_EQ(shown.exitCode, 0) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains("Appendix")) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains("#page=3")) << shown.out.toStdString();
}

// The window counts what the pages changed as edits of its document.
TEST(EditorPageManagerTest, TheWindowMarksThePagesEditsAsEdits)
{
    // Each edit goes in through the window's own pages controller, so it is the window's own
    // connections that are tested, not the counters of `PagesPieces`.
    struct Case {
        const char* name;
        std::function<void(EditorViewController&)> edit;
    };
    const Case cases[] = {
        {"page manager result",
         [](EditorViewController& editor) {
             editor.pages().applyPageManagerResult({PdfDocument::openData(pagesSaying(2)).value(), {}});
         }},
        {"outline item added",
         [](EditorViewController& editor) {
             NavigatorOutlineTab* outline = editor.pages().navigator()->outline();
             outline->askItem = [](const QString&, const QString&, int, int) {
                 return std::optional<OutlineItemSheetController::Result>({QStringLiteral("Appendix"), 1, true});
             };
             outline->addItem();
         }},
    };
    test::TempEnvironment env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorViewController editor;
        editor.loader().setPendingDocument(PdfDocument::openData(pagesSaying(3)).value());
        editor.loader().loadPendingDocument();
        // Loading must not count as an edit, or the check after the change would pass whatever the
        // change did.
        ASSERT_FALSE(editor.hasEdits());
        c.edit(editor);
        EXPECT_TRUE(editor.hasEdits());
    }
}

} // namespace
