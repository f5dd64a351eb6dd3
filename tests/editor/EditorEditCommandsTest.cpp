// The Edit and Arrange commands on one document's annotations: which
// commands the selection allows, and copy, cut, paste and duplicate through
// the system clipboard, also between two documents. Built on the edit
// commands alone; the window's share is its wiring at the end.
#include "editor/EditorEditCommands.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorSelectionImage.h"
#include "editor/AnnotationClip.h"
#include "model/AnnotationClipboard.h"
#include "model/AnnotationStore.h"
#include "model/EditorTool.h"
#include "model/PolyShapeAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "model/TextMarkupAnnotation.h"
#include "strings/Strings.h"

#include "editor/EditorBanners.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorViewController.h"
#include "editor/panels/PasteStyleBannerView.h"
#include "editor/ShownEditor.h"
#include "editor/SessionPieces.h"
#include "support/KeptClipboard.h"
#include "support/PdfFixtureBuilder.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Drives the edit commands the way a menu does, asking first whether a command is allowed and then
// running it, and reads the outcome back from the annotation store, the system clipboard and the
// undo manager. Small builders make a three-page PDF and annotations with known bounds. EditPieces
// joins one open document to its commands, and the fixture holds one such document, so a test that
// needs a second one builds it beside it and shares the clipboard. The window tests at the end
// send the same commands through a whole editor, to check where requests for tools, banners and
// Undo arrive.
QByteArray threePages()
{
    test::PdfFixtureBuilder pdf;
    pdf.addPage({});
    pdf.addPage({});
    // Page index 2 is turned by 90 degrees, so a test there can tell screen directions from page
    // directions.
    test::FixturePage turned;
    turned.rotate = 90;
    pdf.addPage(turned);
    return pdf.build();
}

AnyAnnotation box(qint64 page, QRectF bounds, bool locked = false)
{
    ShapeAnnotation shape;
    // Assigns just the base part, which carries the id, page and bounds; the shape's own fields
    // keep their defaults until they are set below.
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(page, bounds);
    shape.shapeType = ShapeType::rectangle;
    shape.isLocked = locked;
    return AnyAnnotation(shape);
}

AnyAnnotation highlight(qint64 page)
{
    TextMarkupAnnotation markup;
    static_cast<AnnotationBase&>(markup) = AnnotationBase::fresh(page, QRectF(50, 700, 100, 12));
    markup.markupType = TextMarkupType::highlight;
    // The one quad covers the same rectangle as the bounds, so the two agree.
    markup.quads = {QRectF(50, 700, 100, 12)};
    return AnyAnnotation(markup);
}

// One document's edit commands with the commands beside them in the Edit
// menu: Copy (reading) and Save as Image; the tools they ask for are kept.
struct EditPieces {
    // Declared first because the members below are constructed from its parts; they are also
    // destroyed before it.
    test::SessionPieces pieces;
    EditorEditCommands edits{pieces.session, pieces.toolState, pieces.pageView};
    // Takes the edit commands as well as the page view, so `edits` has to be declared above it.
    EditorReadingCommands reading{pieces.pageView, edits};
    EditorSelectionImage selectionImage{pieces.session, &pieces.pageView};
    // Tools asked for through toolWanted, in order of arrival; back() is the latest request.
    std::vector<EditorTool> wantedTools;

    explicit EditPieces(const QString& name)
    {
        pieces.open(name, threePages());
        edits.registerCommands(pieces.commands);
        reading.registerCommands(pieces.commands);
        // The lambda holds `this`, so the pieces must stay where they were constructed.
        selectionImage.selectedAnnotations = [this] { return edits.selectedAnnotations(); };
        selectionImage.registerCommands(pieces.commands);
        QObject::connect(&edits, &EditorEditCommands::toolWanted,
                         [this](const EditorTool& tool) { wantedTools.push_back(tool); });
    }

    AnnotationStore& store() const { return pieces.store(); }
    bool enabled(CommandId id, QString* title = nullptr)
    {
        // Validation works on this local command and may change its title, as it does for Lock and
        // Unlock, so the title is read after the call and also when the command is disabled.
        MenuCommand c = MenuCommand::of(id);
        const bool on = pieces.commands.validateMenuCommand(c);
        if (title)
            *title = c.title;
        return on;
    }
    // Refuses to run what the menu would show disabled. ASSERT_TRUE needs a void function and
    // returns from this one alone: on a disabled command the failure is recorded, the command is
    // not run, and the calling test goes on.
    void run(CommandId id)
    {
        ASSERT_TRUE(enabled(id)) << CommandTable::traits(id).selector;
        pieces.commands.runCommand(id);
    }
    void showPage(int page)
    {
        pieces.pageView.navigator().goToPage(page);
        // Lets the page view handle its pending events before the current page is checked; Paste
        // and Select All work on that page.
        QCoreApplication::processEvents();
        ASSERT_EQ(pieces.pageView.currentPage(), page);
    }
};

class EditorEditCommandsTest : public ::testing::Test {
protected:
    // Copy and Cut put annotations on the clipboard.
    const test::KeptClipboard keptClipboard;
    EditPieces a{QStringLiteral("a.pdf")};

    AnnotationStore& store() const { return a.store(); }
    bool enabled(CommandId id, QString* title = nullptr) { return a.enabled(id, title); }
    void run(CommandId id) { a.run(id); }

    // Returns the id so that a test can find the annotation again after commands have changed the
    // store.
    QUuid add(const AnyAnnotation& annotation)
    {
        store().addAnnotations({annotation});
        return annotation.id();
    }

    // The annotations on a page that are not the given ones.
    std::vector<AnyAnnotation> othersOnPage(qint64 page, const QSet<QUuid>& known) const
    {
        // Pasted and duplicated annotations get new ids, so leaving out the known ones finds them
        // without relying on their place in the store.
        std::vector<AnyAnnotation> out;
        for (const AnyAnnotation& annotation : store().annotationsOnPage(page))
            if (!known.contains(annotation.id()))
                out.push_back(annotation);
        return out;
    }
};

} // namespace

TEST_F(EditorEditCommandsTest, ValidationFollowsTheSelection)
{
    // The order of adding is the stacking order, later ones lying in front.
    const QUuid free = add(box(0, {100, 100, 50, 50}));
    const QUuid locked1 = add(box(0, {200, 100, 50, 50}, true));
    const QUuid locked2 = add(box(0, {300, 100, 50, 50}, true));
    const QUuid marked = add(highlight(0));
    const QUuid free2 = add(box(0, {100, 300, 50, 50}));
    // Added last and used in no row of the table, so every selection there still has something in
    // front of it and Bring to Front depends on there being a selection.
    const QUuid free3 = add(box(0, {100, 400, 50, 50}));

    struct Case {
        const char* name;
        // A single selection and a multi-selection are set separately in the store; each row uses
        // at most one of them.
        std::optional<QUuid> single;
        QSet<QUuid> multi;
        bool cut, copy, duplicate, align, distribute, reorder;
        const QString& lockTitle;
    };
    // The rows show the rules: Cut needs something unlocked, while Copy takes locked annotations
    // too. Align is on for one unlocked and one locked box, but Distribute is off for two unlocked
    // and one locked; it is on for three unlocked, the highlight counted. The lock title reads
    // Unlock when the whole selection is locked, and Lock for a mixed one.
    const Case cases[] = {
        {"nothing", std::nullopt, {}, false, false, false, false, false, false, Strings::selectionLock()},
        {"one unlocked box", free, {}, true, true, true, false, false, true, Strings::selectionLock()},
        {"one highlight", marked, {}, true, true, false, false, false, true, Strings::selectionLock()},
        {"two locked", std::nullopt, {locked1, locked2}, false, true, true, false, false, true,
         Strings::selectionUnlock()},
        {"locked and unlocked", std::nullopt, {free, locked1}, true, true, true, true, false, true,
         Strings::selectionLock()},
        {"three unlocked with a highlight", std::nullopt, {free, free2, marked}, true, true, true, true, true, true,
         Strings::selectionLock()},
        {"three of which one locked", std::nullopt, {free, free2, locked1}, true, true, true, true, false, true,
         Strings::selectionLock()},
    };
    for (const Case& c : cases) {
        // Clears what the row before left behind; select() with no id then clears the single
        // selection as well.
        store().clearMultiSelection();
        store().select(c.single);
        if (!c.multi.isEmpty())
            store().setMultiSelection(c.multi);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enabled(CommandId::cut), c.cut);
        // Delete shares Cut's column, as both remove unlocked annotations.
        EXPECT_EQ(enabled(CommandId::deleteSelection), c.cut);
        EXPECT_EQ(enabled(CommandId::copy), c.copy);
        EXPECT_EQ(enabled(CommandId::duplicateSelection), c.duplicate);
        EXPECT_EQ(enabled(CommandId::alignLeft), c.align);
        EXPECT_EQ(enabled(CommandId::distributeHorizontally), c.distribute);
        // Saving as an image and toggling the lock need just a selection, locked or not.
        EXPECT_EQ(enabled(CommandId::saveAnnotationAsImage), c.single || !c.multi.isEmpty());
        QString title;
        EXPECT_EQ(enabled(CommandId::toggleLock, &title), c.single || !c.multi.isEmpty());
        EXPECT_EQ(title, c.lockTitle);
        EXPECT_EQ(enabled(CommandId::bringToFront), c.reorder);
    }
    // The last annotation can go to the back but not further to the front.
    store().clearMultiSelection();
    store().select(free3);
    EXPECT_FALSE(enabled(CommandId::bringToFront));
    EXPECT_TRUE(enabled(CommandId::sendToBack));
}

TEST_F(EditorEditCommandsTest, PasteNeedsTheAnnotationFormatNotPlainText)
{
    // Puts known content on the clipboard first, so that Paste turning on later can be traced to
    // the Copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    EXPECT_FALSE(enabled(CommandId::paste));
    const QUuid id = add(box(0, {100, 100, 50, 50}));
    store().select(id);
    run(CommandId::copy);
    EXPECT_TRUE(enabled(CommandId::paste));
    // Shapes carry no text: only the private format is offered.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());
}

TEST_F(EditorEditCommandsTest, RepeatedPastesCascadeOnTheSourcePageOnly)
{
    const QUuid id = add(box(0, {100, 100, 50, 50}));
    store().select(id);
    run(CommandId::copy);
    // Grows with each paste, so that each round finds exactly the one new annotation.
    QSet<QUuid> known{id};
    for (int n = 1; n <= 3; ++n) {
        run(CommandId::paste);
        const auto pasted = othersOnPage(0, known);
        ASSERT_EQ(pasted.size(), 1u);
        // Page space is y up, so a step down and to the right adds 16 to x and takes 16 from y:
        // the pastes land at (116, 84), (132, 68) and (148, 52).
        EXPECT_EQ(pasted[0].bounds(), QRectF(100 + 16 * n, 100 - 16 * n, 50, 50)) << n;
        EXPECT_EQ(store().selectedAnnotationID(), pasted[0].id());
        EXPECT_EQ(store().undoManager().undoActionName(), Strings::menuPaste());
        known.insert(pasted[0].id());
    }
    // On another page the copy keeps its source's place.
    a.showPage(1);
    // The fourth paste of the same copy, yet its bounds are the source's own, without the steps
    // counted on page 0.
    run(CommandId::paste);
    ASSERT_EQ(store().annotationsOnPage(1).size(), 1u);
    EXPECT_EQ(store().annotationsOnPage(1)[0].bounds(), QRectF(100, 100, 50, 50));
    // A new copy starts again one step away.
    a.showPage(0);
    // The last paste has taken the selection, so the source is selected again before it is copied.
    store().select(id);
    run(CommandId::copy);
    run(CommandId::paste);
    const auto again = othersOnPage(0, known);
    ASSERT_EQ(again.size(), 1u);
    // The same place as the first paste of the first round; the two are told apart by id, through
    // `known`.
    EXPECT_EQ(again[0].bounds(), QRectF(116, 84, 50, 50));
}

TEST_F(EditorEditCommandsTest, AnnotationsTravelToAnotherDocumentWithoutOffset)
{
    // Locked, so that the check below can show that the lock does not travel with the copy.
    AnyAnnotation locked = box(0, {100, 100, 50, 50}, true);
    const QUuid first = add(locked);
    const QUuid second = add(box(0, {200, 200, 40, 40}));
    store().setMultiSelection({first, second});
    run(CommandId::copy);

    // Has a store and commands of its own; what it shares with the first document is the system
    // clipboard.
    EditPieces other(QStringLiteral("b.pdf"));
    other.run(CommandId::paste);
    const auto pasted = other.store().annotationsOnPage(0);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0].bounds(), QRectF(100, 100, 50, 50));
    EXPECT_EQ(pasted[1].bounds(), QRectF(200, 200, 40, 40));
    // Copies are new, unlocked and selected together, with the tool that holds them.
    EXPECT_NE(pasted[0].id(), first);
    EXPECT_FALSE(pasted[0].isLocked());
    EXPECT_EQ(other.store().multiSelectedIDs(), (QSet<QUuid>{pasted[0].id(), pasted[1].id()}));
    ASSERT_FALSE(other.wantedTools.empty());
    // More than one pasted annotation is held as a multi-selection, so that tool is asked for.
    EXPECT_EQ(other.wantedTools.back().kind, EditorTool::Kind::multiSelect);
    // The source document is untouched.
    EXPECT_EQ(store().annotations().size(), 2u);
}

TEST_F(EditorEditCommandsTest, CutRemovesOnlyUnlockedButCopiesAll)
{
    const QUuid locked = add(box(0, {100, 100, 50, 50}, true));
    const QUuid free = add(box(0, {200, 200, 50, 50}));
    store().setMultiSelection({locked, free});
    // Ends the undo group that holds the two adds, so that the cut is a step of its own and the
    // undo below takes back the cut alone.
    store().undoManager().closeGroup();
    run(CommandId::cut);
    EXPECT_TRUE(store().annotationWithID(locked));
    EXPECT_FALSE(store().annotationWithID(free));
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::menuCut());
    // Reads the clip straight from the clipboard, since the store cannot show that the locked box
    // was copied although it stayed.
    const auto clip = AnnotationClip::decode(
        QGuiApplication::clipboard()->mimeData()->data(AnnotationClip::mimeType()));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->items.size(), 2u);
    store().undoManager().undo();
    EXPECT_TRUE(store().annotationWithID(free));
}

TEST_F(EditorEditCommandsTest, DuplicateStepsDownRightOnARotatedPageAndStaysOnIt)
{
    const QUuid id = add(box(2, {100, 100, 50, 50}));
    store().select(id);
    run(CommandId::duplicateSelection);
    // The copy lands on the source's page although that page was never shown; Paste, in contrast,
    // goes to the current page.
    const auto copies = othersOnPage(2, {id});
    ASSERT_EQ(copies.size(), 1u);
    // With the page turned by 90 degrees, right on the screen is up in page y and down is up in
    // page x, so both coordinates grow by 16.
    EXPECT_EQ(copies[0].bounds(), QRectF(116, 116, 50, 50));
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::fbDuplicate());

    // At the page's edge the copy is held on the page.
    const QUuid edge = add(box(0, {570, 100, 40, 40}));
    store().select(edge);
    run(CommandId::duplicateSelection);
    const auto held = othersOnPage(0, {edge});
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].bounds(), QRectF(572, 84, 40, 40));

    // A single highlight is never duplicated.
    const QUuid marked = add(highlight(1));
    store().select(marked);
    EXPECT_FALSE(enabled(CommandId::duplicateSelection));
}

TEST_F(EditorEditCommandsTest, DeleteAndSelectAllKeepToTheirRules)
{
    const QUuid locked = add(box(0, {100, 100, 50, 50}, true));
    const QUuid free = add(box(0, {200, 200, 50, 50}));
    // Lies on another page, to show that Select All keeps to the current one.
    add(box(1, {200, 200, 50, 50}));
    run(CommandId::selectAll);
    // Select All takes the locked box too; the delete that follows leaves it in place.
    EXPECT_EQ(store().multiSelectedIDs(), (QSet<QUuid>{locked, free}));
    ASSERT_FALSE(a.wantedTools.empty());
    EXPECT_EQ(a.wantedTools.back().kind, EditorTool::Kind::multiSelect);
    run(CommandId::deleteSelection);
    EXPECT_EQ(store().annotationsOnPage(0).size(), 1u);
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::commonDelete());
    // A page without annotations offers no Select All.
    store().removeAnnotations({locked});
    // The box on page 1 is still there, so it is the current page that decides, not the document.
    EXPECT_FALSE(enabled(CommandId::selectAll));
}

TEST_F(EditorEditCommandsTest, AlignOnATurnedPageUsesTheScreenLeft)
{
    // On a page turned by 90 degrees the screen's left is the smallest page y.
    const QUuid first = add(box(2, {100, 100, 50, 50}));
    const QUuid second = add(box(2, {300, 250, 50, 50}));
    // Has the smallest y of the three, so it sets the line the others move to, though it does not
    // move itself.
    const QUuid locked = add(box(2, {200, 60, 20, 20}, true));
    store().setMultiSelection({first, second, locked});
    run(CommandId::alignLeft);
    // QRectF::top() is the smaller y. The boxes start at 100 and 250 and both come to the locked
    // box's 60.
    EXPECT_EQ(store().annotationWithID(first)->bounds().top(), 60);
    EXPECT_EQ(store().annotationWithID(second)->bounds().top(), 60);
    EXPECT_EQ(store().annotationWithID(locked)->bounds(), QRectF(200, 60, 20, 20));
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::selectionAlignLeft());
}

TEST_F(EditorEditCommandsTest, LockToggleAndPasteStyleMode)
{
    const QUuid id = add(box(0, {100, 100, 50, 50}));
    store().select(id);
    run(CommandId::toggleLock);
    EXPECT_TRUE(store().annotationWithID(id)->isLocked());
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::selectionLock());
    run(CommandId::toggleLock);
    EXPECT_FALSE(store().annotationWithID(id)->isLocked());

    // Records the signal's argument, which tells whether the paste changed anything; comparing the
    // whole vector also checks that it was sent exactly once.
    std::vector<bool> modeWanted;
    QObject::connect(&a.edits, &EditorEditCommands::pasteStyleModeWanted,
                     [&modeWanted](bool changed) { modeWanted.push_back(changed); });
    run(CommandId::copyAnnotationStyle);
    EXPECT_TRUE(AnnotationClipboard::shared().hasStyleClip());
    run(CommandId::pasteAnnotationStyle);
    // Its own style again changes nothing, but the mode starts all the same.
    EXPECT_EQ(modeWanted, std::vector<bool>{false});
}

TEST_F(EditorEditCommandsTest, DeletingTheSelectedPointIsOneStep)
{
    PolyShapeAnnotation poly;
    static_cast<AnnotationBase&>(poly) = AnnotationBase::fresh(0, QRectF(0, 0, 100, 100));
    poly.vertices = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const QUuid polyID = add(AnyAnnotation(poly));
    store().select(polyID);
    // Returns false and leaves the shape alone, so a caller can tell that no point was deleted.
    EXPECT_FALSE(a.edits.deleteSelectedVertex()) << "no point selected";
    // Index 1 is the corner (100, 0); the other three keep their order.
    store().setSelectedVertexIndex(1);
    EXPECT_TRUE(a.edits.deleteSelectedVertex());
    // Read from the store again, as the local `poly` does not follow the command's change.
    const auto after = store().annotationWithID(polyID);
    ASSERT_TRUE(after);
    const auto* left = after->as<PolyShapeAnnotation>();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->vertices, (std::vector<QPointF>{{0, 0}, {100, 100}, {0, 100}}));
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::selectionDeletePoint());
}

// The window: what the edit and pages commands ask for reaches the tools and
// the banners, and Undo reaches a text field anywhere in it.
class EditorEditWindowTest : public ::testing::Test, public test::ShownEditor {
protected:
    const test::KeptClipboard keptClipboard;
    test::TempEnvironment env;

    void SetUp() override { open(env.root() + QStringLiteral("/a.pdf"), threePages()); }
    // Gives the result back instead of asserting, so that the test itself can stop on a failure. A
    // command that fails validation is not performed.
    bool run(CommandId id)
    {
        MenuCommand c = MenuCommand::of(id);
        return editor->validateMenuCommand(c) && editor->performMenuCommand(c);
    }
};

TEST_F(EditorEditWindowTest, RequestsReachTheToolsAndTheBanners)
{
    AnyAnnotation shape = box(0, {100, 100, 50, 50});
    editor->store().addAnnotations({shape});
    editor->store().select(shape.id());
    ASSERT_TRUE(run(CommandId::copyAnnotationStyle));
    // Moves the editor to the multi-select tool, so that the return to the select tool below is a
    // real change.
    ASSERT_TRUE(run(CommandId::selectAll));
    EXPECT_EQ(editor->activation().currentTool().kind, EditorTool::Kind::multiSelect);
    // Paste Style goes back to the select tool and shows its banner.
    ASSERT_TRUE(run(CommandId::pasteAnnotationStyle));
    EXPECT_EQ(editor->activation().currentTool().kind, EditorTool::Kind::select);
    EXPECT_TRUE(editor->banners().isPasteStyleMode());
    EXPECT_TRUE(editor->banners().pasteStyleBanner()->isVisible());
    editor->banners().exitPasteStyle();

    // Revealing an annotation from the list takes the select tool too.
    editor->activation().activate(EditorTool(EditorTool::Kind::pen));
    // The pen was active just before, so the select tool found afterwards comes from this call.
    editor->pages().revealAnnotation(shape.id());
    EXPECT_EQ(editor->activation().currentTool().kind, EditorTool::Kind::select);
}

TEST_F(EditorEditWindowTest, UndoGoesToAFocusedTextField)
{
    // Gives the document a step of its own that Undo could take back, so that the count at the end
    // shows which of the two was undone.
    editor->store().addAnnotations({box(0, {100, 100, 50, 50})});
    // The editor is the parent and deletes the field.
    auto* field = new QLineEdit(editor.get());
    field->show();
    field->setFocus();
    QCoreApplication::processEvents();
    // insert() goes into the field's undo history, whereas setText() would clear it and leave
    // nothing to undo.
    field->insert(QStringLiteral("typed"));
    // Without the focus, Undo would not be aimed at the field and the checks below would say
    // nothing.
    ASSERT_EQ(QApplication::focusWidget(), field);
    MenuCommand undo = MenuCommand::of(CommandId::undo);
    EXPECT_TRUE(editor->validateMenuCommand(undo));
    EXPECT_EQ(undo.title, Strings::toolbarUndo());
    editor->performMenuCommand(undo);
    EXPECT_EQ(field->text(), QString());
    // The annotation is still there: the undo was spent on the typed text, not on the document.
    EXPECT_EQ(editor->store().annotations().size(), 1u);
}
