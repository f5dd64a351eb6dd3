// The Edit menu in a shown editor: which commands the selection allows,
// and copy, cut, paste and duplicate through the system clipboard, also
// between two editor windows.
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorPagesController.h"
#include "editor/EditorSelectionImage.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorBanners.h"
#include "editor/AnnotationClip.h"
#include "design/DSButton.h"
#include "editor/panels/PasteStyleBannerView.h"
#include "editor/panels/SignedDocumentBannerView.h"
#include "model/AnnotationClipboard.h"
#include "model/AnnotationStore.h"
#include "model/ImageAnnotation.h"
#include "model/PolyShapeAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "model/TextMarkupAnnotation.h"
#include "strings/Strings.h"

#include "editor/ShownEditor.h"
#include "support/KeptClipboard.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace davu;

namespace {

QByteArray threePages()
{
    test::PdfFixtureBuilder pdf;
    pdf.addPage({});
    pdf.addPage({});
    test::FixturePage turned;
    turned.rotate = 90;
    pdf.addPage(turned);
    return pdf.build();
}

AnyAnnotation box(qint64 page, QRectF bounds, bool locked = false)
{
    ShapeAnnotation shape;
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
    markup.quads = {QRectF(50, 700, 100, 12)};
    return AnyAnnotation(markup);
}

class EditorEditCommandsTest : public ::testing::Test, public test::ShownEditor {
protected:
    // Copy and Cut put annotations on the clipboard.
    const test::KeptClipboard keptClipboard;
    test::TempEnvironment env;

    void SetUp() override { open(env.root() + QStringLiteral("/a.pdf"), threePages()); }

    AnnotationStore& store() const { return editor->store(); }

    QUuid add(const AnyAnnotation& a)
    {
        store().addAnnotations({a});
        return a.id();
    }

    static bool enabled(EditorViewController& e, CommandId id, QString* title = nullptr)
    {
        MenuCommand c = MenuCommand::of(id);
        const bool on = e.validateMenuCommand(c);
        if (title)
            *title = c.title;
        return on;
    }
    static void run(EditorViewController& e, CommandId id)
    {
        MenuCommand c = MenuCommand::of(id);
        ASSERT_TRUE(e.validateMenuCommand(c)) << CommandTable::traits(id).selector;
        e.performMenuCommand(c);
    }

    // The annotations on a page that are not the given ones.
    std::vector<AnyAnnotation> othersOnPage(qint64 page, const QSet<QUuid>& known) const
    {
        std::vector<AnyAnnotation> out;
        for (const AnyAnnotation& a : store().annotationsOnPage(page))
            if (!known.contains(a.id()))
                out.push_back(a);
        return out;
    }
};

} // namespace

TEST_F(EditorEditCommandsTest, ValidationFollowsTheSelection)
{
    const QUuid free = add(box(0, {100, 100, 50, 50}));
    const QUuid locked1 = add(box(0, {200, 100, 50, 50}, true));
    const QUuid locked2 = add(box(0, {300, 100, 50, 50}, true));
    const QUuid marked = add(highlight(0));
    const QUuid free2 = add(box(0, {100, 300, 50, 50}));
    const QUuid free3 = add(box(0, {100, 400, 50, 50}));

    struct Case {
        const char* name;
        std::optional<QUuid> single;
        QSet<QUuid> multi;
        bool cut, copy, duplicate, align, distribute, reorder;
        const QString& lockTitle;
    };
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
        store().clearMultiSelection();
        store().select(c.single);
        if (!c.multi.isEmpty())
            store().setMultiSelection(c.multi);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(enabled(*editor, CommandId::cut), c.cut);
        EXPECT_EQ(enabled(*editor, CommandId::deleteSelection), c.cut);
        EXPECT_EQ(enabled(*editor, CommandId::copy), c.copy);
        EXPECT_EQ(enabled(*editor, CommandId::duplicateSelection), c.duplicate);
        EXPECT_EQ(enabled(*editor, CommandId::alignLeft), c.align);
        EXPECT_EQ(enabled(*editor, CommandId::distributeHorizontally), c.distribute);
        EXPECT_EQ(enabled(*editor, CommandId::saveAnnotationAsImage), c.single || !c.multi.isEmpty());
        QString title;
        EXPECT_EQ(enabled(*editor, CommandId::toggleLock, &title), c.single || !c.multi.isEmpty());
        EXPECT_EQ(title, c.lockTitle);
        EXPECT_EQ(enabled(*editor, CommandId::bringToFront), c.reorder);
    }
    // The last annotation can go to the back but not further to the front.
    store().clearMultiSelection();
    store().select(free3);
    EXPECT_FALSE(enabled(*editor, CommandId::bringToFront));
    EXPECT_TRUE(enabled(*editor, CommandId::sendToBack));
}

TEST_F(EditorEditCommandsTest, PasteNeedsTheAnnotationFormatNotPlainText)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    EXPECT_FALSE(enabled(*editor, CommandId::paste));
    const QUuid id = add(box(0, {100, 100, 50, 50}));
    store().select(id);
    run(*editor, CommandId::copy);
    EXPECT_TRUE(enabled(*editor, CommandId::paste));
    // Shapes carry no text: only the private format is offered.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());
}

TEST_F(EditorEditCommandsTest, RepeatedPastesCascadeOnTheSourcePageOnly)
{
    const QUuid id = add(box(0, {100, 100, 50, 50}));
    store().select(id);
    run(*editor, CommandId::copy);
    QSet<QUuid> known{id};
    for (int n = 1; n <= 3; ++n) {
        run(*editor, CommandId::paste);
        const auto pasted = othersOnPage(0, known);
        ASSERT_EQ(pasted.size(), 1u);
        EXPECT_EQ(pasted[0].bounds(), QRectF(100 + 16 * n, 100 - 16 * n, 50, 50)) << n;
        EXPECT_EQ(store().selectedAnnotationID(), pasted[0].id());
        EXPECT_EQ(store().undoManager().undoActionName(), Strings::menuPaste());
        known.insert(pasted[0].id());
    }
    // On another page the copy keeps its source's place.
    pages()->navigator().goToPage(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(pages()->currentPage(), 1);
    run(*editor, CommandId::paste);
    ASSERT_EQ(store().annotationsOnPage(1).size(), 1u);
    EXPECT_EQ(store().annotationsOnPage(1)[0].bounds(), QRectF(100, 100, 50, 50));
    // A new copy starts again one step away.
    pages()->navigator().goToPage(0);
    QCoreApplication::processEvents();
    store().select(id);
    run(*editor, CommandId::copy);
    run(*editor, CommandId::paste);
    const auto again = othersOnPage(0, known);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].bounds(), QRectF(116, 84, 50, 50));
}

TEST_F(EditorEditCommandsTest, AnnotationsTravelToAnotherWindowWithoutOffset)
{
    AnyAnnotation locked = box(0, {100, 100, 50, 50}, true);
    const QUuid a = add(locked);
    const QUuid b = add(box(0, {200, 200, 40, 40}));
    store().setMultiSelection({a, b});
    run(*editor, CommandId::copy);

    test::ShownEditor other;
    other.open(env.root() + QStringLiteral("/b.pdf"), threePages());
    run(*other.editor, CommandId::paste);
    const auto pasted = other.editor->store().annotationsOnPage(0);
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0].bounds(), QRectF(100, 100, 50, 50));
    EXPECT_EQ(pasted[1].bounds(), QRectF(200, 200, 40, 40));
    // Copies are new, unlocked and selected together.
    EXPECT_NE(pasted[0].id(), a);
    EXPECT_FALSE(pasted[0].isLocked());
    EXPECT_EQ(other.editor->store().multiSelectedIDs(), (QSet<QUuid>{pasted[0].id(), pasted[1].id()}));
    EXPECT_EQ(other.editor->activation().currentTool().kind, EditorTool::Kind::multiSelect);
    // The source window is untouched.
    EXPECT_EQ(store().annotations().size(), 2u);
}

TEST_F(EditorEditCommandsTest, CutRemovesOnlyUnlockedButCopiesAll)
{
    const QUuid locked = add(box(0, {100, 100, 50, 50}, true));
    const QUuid free = add(box(0, {200, 200, 50, 50}));
    store().setMultiSelection({locked, free});
    store().undoManager().closeGroup();
    run(*editor, CommandId::cut);
    EXPECT_TRUE(store().annotationWithID(locked));
    EXPECT_FALSE(store().annotationWithID(free));
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::menuCut());
    const auto clip = AnnotationClip::decode(
        QGuiApplication::clipboard()->mimeData()->data(AnnotationClip::mimeType()));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->items.size(), 2u);
    editor->activation().undo();
    EXPECT_TRUE(store().annotationWithID(free));
}

TEST_F(EditorEditCommandsTest, DuplicateStepsDownRightOnARotatedPageAndStaysOnIt)
{
    const QUuid id = add(box(2, {100, 100, 50, 50}));
    store().select(id);
    run(*editor, CommandId::duplicateSelection);
    const auto copies = othersOnPage(2, {id});
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].bounds(), QRectF(116, 116, 50, 50));
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::fbDuplicate());

    // At the page's edge the copy is held on the page.
    const QUuid edge = add(box(0, {570, 100, 40, 40}));
    store().select(edge);
    run(*editor, CommandId::duplicateSelection);
    const auto held = othersOnPage(0, {edge});
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].bounds(), QRectF(572, 84, 40, 40));

    // A single highlight is never duplicated.
    const QUuid marked = add(highlight(1));
    store().select(marked);
    EXPECT_FALSE(enabled(*editor, CommandId::duplicateSelection));
}

TEST_F(EditorEditCommandsTest, DeleteAndSelectAllKeepToTheirRules)
{
    const QUuid locked = add(box(0, {100, 100, 50, 50}, true));
    const QUuid free = add(box(0, {200, 200, 50, 50}));
    add(box(1, {200, 200, 50, 50}));
    run(*editor, CommandId::selectAll);
    EXPECT_EQ(store().multiSelectedIDs(), (QSet<QUuid>{locked, free}));
    EXPECT_EQ(editor->activation().currentTool().kind, EditorTool::Kind::multiSelect);
    run(*editor, CommandId::deleteSelection);
    EXPECT_EQ(store().annotationsOnPage(0).size(), 1u);
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::commonDelete());
    // A page without annotations offers no Select All.
    store().removeAnnotations({locked});
    EXPECT_FALSE(enabled(*editor, CommandId::selectAll));
}

TEST_F(EditorEditCommandsTest, AlignOnATurnedPageUsesTheScreenLeft)
{
    // On a page turned by 90 degrees the screen's left is the smallest page y.
    const QUuid a = add(box(2, {100, 100, 50, 50}));
    const QUuid b = add(box(2, {300, 250, 50, 50}));
    const QUuid locked = add(box(2, {200, 60, 20, 20}, true));
    store().setMultiSelection({a, b, locked});
    run(*editor, CommandId::alignLeft);
    EXPECT_EQ(store().annotationWithID(a)->bounds().top(), 60);
    EXPECT_EQ(store().annotationWithID(b)->bounds().top(), 60);
    EXPECT_EQ(store().annotationWithID(locked)->bounds(), QRectF(200, 60, 20, 20));
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::selectionAlignLeft());
}

TEST_F(EditorEditCommandsTest, LockToggleAndPasteStyleMode)
{
    const QUuid a = add(box(0, {100, 100, 50, 50}));
    store().select(a);
    run(*editor, CommandId::toggleLock);
    EXPECT_TRUE(store().annotationWithID(a)->isLocked());
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::selectionLock());
    run(*editor, CommandId::toggleLock);
    EXPECT_FALSE(store().annotationWithID(a)->isLocked());

    run(*editor, CommandId::copyAnnotationStyle);
    EXPECT_TRUE(AnnotationClipboard::shared().hasStyleClip());
    run(*editor, CommandId::pasteAnnotationStyle);
    EXPECT_TRUE(editor->banners().isPasteStyleMode());
    PasteStyleBannerView* banner = editor->banners().pasteStyleBanner();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_LE(banner->width(), pages()->viewport()->width() - 32);
    editor->banners().exitPasteStyle();
    EXPECT_FALSE(banner->isVisible());
}

TEST_F(EditorEditCommandsTest, UndoGoesToAFocusedTextField)
{
    add(box(0, {100, 100, 50, 50}));
    auto* field = new QLineEdit(editor.get());
    field->show();
    field->setFocus();
    QCoreApplication::processEvents();
    field->insert(QStringLiteral("typed"));
    ASSERT_EQ(QApplication::focusWidget(), field);
    QString title;
    EXPECT_TRUE(enabled(*editor, CommandId::undo, &title));
    EXPECT_EQ(title, Strings::toolbarUndo());
    run(*editor, CommandId::undo);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(store().annotations().size(), 1u);
}

TEST_F(EditorEditCommandsTest, GoToPageAndRevealMoveThePages)
{
    run(*editor, CommandId::goToPage);
    editor->pages().goToPage(99);
    QCoreApplication::processEvents();
    EXPECT_EQ(pages()->currentPage(), 2);
    editor->pages().goToPage(0);
    QCoreApplication::processEvents();

    const QUuid id = add(box(1, {100, 100, 50, 50}));
    editor->activation().activate(EditorTool(EditorTool::Kind::pen));
    editor->pages().revealAnnotation(id);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->activation().currentTool().kind, EditorTool::Kind::select);
    EXPECT_EQ(store().selectedAnnotationID(), id);
    // The box is in view, near the middle of it.
    const QRectF shown = pages()->convertRectFromPage(1, QRectF(100, 100, 50, 50));
    const QRectF viewport(QPointF(0, 0), QSizeF(pages()->viewport()->size()));
    EXPECT_TRUE(viewport.contains(shown.center()));
    EXPECT_LT(std::abs(shown.center().y() - viewport.center().y()), viewport.height() / 4);

    editor->pages().revealAnnotation(QUuid::createUuid()); // gone: nothing happens
    EXPECT_EQ(store().selectedAnnotationID(), id);
}

TEST_F(EditorEditCommandsTest, SelectionIsSavedAsAPictureUnderANumberedName)
{
    const QUuid id = add(box(0, {100, 100, 80, 40}));
    store().select(id);
    QString proposed;
    editor->selectionImage().chooseImagePath = [&proposed](const QString& path) -> std::optional<QString> {
        proposed = path;
        return path;
    };
    run(*editor, CommandId::saveAnnotationAsImage);
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("a-annotation-1.png"));
    QImage saved(proposed);
    ASSERT_FALSE(saved.isNull());
    EXPECT_GT(saved.width(), 200); // three pixels per point
    EXPECT_EQ(editor->lastToastText(), QStringLiteral("Image saved: a-annotation-1.png"));
    // The next proposal skips the name just used.
    EXPECT_EQ(editor->selectionImage().proposedImageFileName(), QStringLiteral("a-annotation-2.png"));
}

TEST_F(EditorEditCommandsTest, ImageIsReplacedAndTheSelectedPointDeleted)
{
    ImageAnnotation image;
    static_cast<AnnotationBase&>(image) = AnnotationBase::fresh(0, QRectF(100, 100, 100, 50));
    image.imageFileName = QStringLiteral("old.png");
    image.originalSize = QSizeF(200, 100);
    const QUuid id = add(AnyAnnotation(image));
    const QString picture = env.root() + QStringLiteral("/new.png");
    QImage square(40, 40, QImage::Format_ARGB32);
    square.fill(Qt::red);
    ASSERT_TRUE(square.save(picture));
    editor->selectionImage().chooseReplacementImage = [picture]() -> std::optional<QString> { return picture; };
    editor->selectionImage().replaceImage(image);
    const auto* replaced = store().annotationWithID(id)->as<ImageAnnotation>();
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced->imageFileName, QStringLiteral("old.png"));
    EXPECT_TRUE(replaced->imageFileName.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(replaced->bounds.width(), 100);
    EXPECT_EQ(replaced->bounds.height(), 100); // the new picture's square shape
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::selectionReplaceImage());

    PolyShapeAnnotation poly;
    static_cast<AnnotationBase&>(poly) = AnnotationBase::fresh(0, QRectF(0, 0, 100, 100));
    poly.vertices = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const QUuid polyID = add(AnyAnnotation(poly));
    store().select(polyID);
    store().setSelectedVertexIndex(1);
    EXPECT_TRUE(editor->edits().deleteSelectedVertex());
    EXPECT_EQ(store().annotationWithID(polyID)->as<PolyShapeAnnotation>()->vertices.size(), 3u);
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::selectionDeletePoint());
}

TEST_F(EditorEditCommandsTest, SignedBannerShowsUntilClosedAndPushesThePasteBannerDown)
{
    editor->session().signedSaveState = SignedSaveState::undecided;
    editor->banners().refreshSignedDocumentBanner();
    SignedDocumentBannerView* signedBanner = editor->banners().signedDocumentBanner();
    ASSERT_TRUE(signedBanner->isVisible());
    PasteStyleBannerView* paste = editor->banners().pasteStyleBanner();
    paste->showPrompt();
    editor->banners().placeBanners();
    EXPECT_EQ(paste->y(), signedBanner->geometry().bottom() + 1 + 8);
    signedBanner->closeButton()->click();
    EXPECT_FALSE(signedBanner->isVisible());
    editor->banners().refreshSignedDocumentBanner();
    EXPECT_FALSE(signedBanner->isVisible()); // closed for this document
    EXPECT_EQ(paste->y(), 10);
}
