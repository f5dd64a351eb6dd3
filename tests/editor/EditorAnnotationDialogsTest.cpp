// The annotation dialogs on their own pieces: a text box, a sticky note and
// a link made and changed through their sheets, and an activated link that
// leads to a local file never opened, whether its sheet or the context menu's
// Open Link follows it. The text box goes through the free-text controller,
// which types upright boxes in place and turned ones in the dialog.
#include "editor/EditorAnnotationDialogs.h"
#include "editor/EditorCallbackHandlers.h"
#include "editor/EditorContextMenus.h"
#include "editor/EditorEditCommands.h"
#include "editor/EditorFreeTextController.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorToolActivation.h"
#include "editor/sheets/LinkEditSheet.h"
#include "editor/sheets/LinkOpenSheet.h"
#include "editor/sheets/NoteEntrySheet.h"
#include "editor/sheets/TextEntrySheet.h"
#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "design/DSTextArea.h"
#include "inspector/SwatchInspectorView.h"
#include "model/AnnotationStore.h"
#include "model/CommentAuthor.h"
#include "model/FreeTextAnnotation.h"
#include "model/LinkAnnotation.h"
#include "model/StickyNoteAnnotation.h"
#include "pageedit/FreeTextInlineEditor.h"
#include "platform/core/Settings.h"
#include "strings/Strings.h"
#include "tools/canvas/AnnotationCanvasView.h"
#include "tools/controllers/ToolContext.h"
#include "tools/controllers/ToolController.h"
#include "tools/controllers/InteractionView.h"
#include "tools/geometry/PageViewGeometry.h"

#include "editor/ContextMenuPieces.h"
#include "editor/FreeTextPieces.h"
#include "support/PdfFixtureBuilder.h"

#include <QDesktopServices>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Takes the place of the desktop's URL handling for the schemes a test registers it for, so a
// followed link ends up in a list the test can read and no browser or file manager starts. It
// needs Q_OBJECT, and with it the .moc include at the end of the file, because Qt finds the slot
// through the meta-object.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Registered by the string "open", which the compiler does not check: renaming the slot means
    // changing the setUrlHandler calls too.
    void open(const QUrl& url) { opened.append(url); }
};

// The dialogs and the free-text controller with the pieces the window gives
// them; an activated link is followed as the window follows it.
class EditorAnnotationDialogsTest : public ::testing::Test, public test::FreeTextPieces {
protected:

    void SetUp() override
    {
        // The author was asked before: no name prompt comes first.
        Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true);
        // The lambda reads the session's document and the page view when a link is followed, so it
        // can be set here before the document is opened.
        dialogs.followLink = [this](const LinkAnnotation& link) {
            return EditorCallbackHandlers::followLink(session.pdfDocument, pageView, link);
        };
        // The tests count on three pages: page field "3" and target index 2 both mean the last
        // page, and index 9 lies past the end.
        test::PdfFixtureBuilder pdf;
        pdf.addPages(3);
        open(QStringLiteral("d.pdf"), pdf.build());
    }

    // Answers the next sheet, inside its modal loop, with answer.
    template <typename Sheet>
    void answerNext(std::function<void(Sheet&)> answer)
    {
        // Each call replaces the handler before it. Otherwise an earlier answer would run on the
        // new sheet as well, and fail its type check if the sheet is of another type.
        QObject::disconnect(&dialogs, &EditorAnnotationDialogs::sheetShown, nullptr, nullptr);
        QObject::connect(&dialogs, &EditorAnnotationDialogs::sheetShown, &dialogs, [answer](DSSheetController& shown) {
            auto* sheet = dynamic_cast<Sheet*>(&shown);
            ASSERT_NE(sheet, nullptr);
            // The signal arrives before the sheet can take input, so the answer waits for the
            // first turn of the event loop. The sheet is the timer's context, which drops the
            // answer if the sheet is gone by then; the answer is captured by copy because
            // answerNext has long returned.
            QTimer::singleShot(0, sheet, [sheet, answer] { answer(*sheet); });
        });
    }
};

} // namespace

TEST_F(EditorAnnotationDialogsTest, TextBoxIsCreatedEditedAndLeftOutWhenEmpty)
{
    // Upright boxes opened from a menu are typed in place.
    QObject::connect(&dialogs, &EditorAnnotationDialogs::sheetShown, &dialogs,
                     [](DSSheetController&) { ADD_FAILURE() << "an upright box opened the dialog"; });
    // No annotation is passed, so this asks for a new box at the point. Finishing it without
    // typing must leave nothing in the store.
    freeText.requestTextEditor(std::nullopt, 0, QPointF(100, 600));
    ASSERT_TRUE(freeText.freeTextEditor());
    freeText.finishFreeTextEditor();
    EXPECT_TRUE(store().annotations().empty());

    freeText.requestTextEditor(std::nullopt, 1, QPointF(100, 600));
    ASSERT_TRUE(freeText.freeTextEditor());
    freeText.freeTextEditor()->textView()->setPlainText(QStringLiteral("Hello"));
    freeText.finishFreeTextEditor();
    ASSERT_EQ(store().annotations().size(), 1u);
    const auto* box = store().annotations()[0].as<FreeTextAnnotation>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, QStringLiteral("Hello"));
    EXPECT_EQ(box->pageIndex, 1);
    EXPECT_DOUBLE_EQ(box->bounds.left(), 96); // the caret's inset left of the point

    // With an existing annotation the box is edited where it lies, so the point is left empty.
    freeText.requestTextEditor(*box, 1, QPointF());
    ASSERT_TRUE(freeText.freeTextEditor());
    EXPECT_EQ(freeText.freeTextEditor()->textView()->toPlainText(), QStringLiteral("Hello"));
    // Opened from a menu: the caret is at the end of the text.
    EXPECT_EQ(freeText.freeTextEditor()->textView()->textCursor().position(), 5);
    freeText.freeTextEditor()->textView()->setPlainText(QStringLiteral("Changed"));
    freeText.finishFreeTextEditor();
    EXPECT_EQ(store().annotations()[0].as<FreeTextAnnotation>()->text, QStringLiteral("Changed"));

    // A copy, since the box is about to be deleted; the copy also serves below as the base of the
    // turned box, which is why that one starts with the text "Changed".
    const FreeTextAnnotation current = *store().annotations()[0].as<FreeTextAnnotation>();
    freeText.requestTextEditor(current, 1, QPointF());
    ASSERT_TRUE(freeText.freeTextEditor());
    // Emptying an existing box deletes it when the editor finishes, rather than keeping a box
    // without text.
    freeText.freeTextEditor()->textView()->clear();
    freeText.finishFreeTextEditor();
    EXPECT_TRUE(store().annotations().empty());

    // A turned box is typed in the dialog, and deleted there too.
    FreeTextAnnotation turned = current;
    turned.rotation = 90;
    store().addAnnotation(turned);
    // This also removes the handler from the start of the test that fails on any sheet; from here
    // on a dialog is expected.
    answerNext<TextEntrySheet>([](TextEntrySheet& s) {
        EXPECT_EQ(s.area()->textView()->toPlainText(), QStringLiteral("Changed"));
        s.area()->textView()->setPlainText(QStringLiteral("Turned"));
        s.doneButton()->click();
    });
    // The call returns once the sheet has been answered, so the store can be checked on the next
    // lines without waiting.
    freeText.requestTextEditor(turned, 1, QPointF());
    EXPECT_FALSE(freeText.freeTextEditor());
    ASSERT_EQ(store().annotations().size(), 1u);
    EXPECT_EQ(store().annotations()[0].as<FreeTextAnnotation>()->text, QStringLiteral("Turned"));
    answerNext<TextEntrySheet>([](TextEntrySheet& s) { s.deleteButton()->click(); });
    // The annotation is fetched again because the local copy still holds the text from before the
    // dialog changed it.
    freeText.requestTextEditor(*store().annotations()[0].as<FreeTextAnnotation>(), 1, QPointF());
    EXPECT_TRUE(store().annotations().empty());
}

TEST_F(EditorAnnotationDialogsTest, NoteIsAddedWithItsIconAndLockedNotesStayShut)
{
    // A new note comes from the note tool, whose defaults keep the icon.
    toolState->setCurrentTool(EditorTool(EditorTool::Kind::stickyNote));
    answerNext<NoteEntrySheet>([](NoteEntrySheet& s) {
        s.area()->textView()->setPlainText(QStringLiteral("Look here"));
        s.selectIcon(NoteIconType::flag);
        s.saveButton()->click();
    });
    dialogs.requestNoteEditor(std::nullopt, 0, QPointF(50, 50));
    ASSERT_EQ(store().annotations().size(), 1u);
    // A copy, which is locked further down while the note in the store stays as it is.
    StickyNoteAnnotation note = *store().annotations()[0].as<StickyNoteAnnotation>();
    EXPECT_EQ(note.text, QStringLiteral("Look here"));
    EXPECT_EQ(note.iconType, NoteIconType::flag);
    // The requested point becomes the corner with the smallest x and y, and a new note measures 40
    // by 40.
    EXPECT_EQ(note.bounds, QRectF(50, 50, 40, 40));

    // The next new note starts with the icon chosen last.
    answerNext<NoteEntrySheet>([](NoteEntrySheet& s) {
        EXPECT_EQ(s.icon(), NoteIconType::flag);
        // Cancelling must add nothing, so the store still holds the one note from before.
        s.finish(DSSheetController::responseCancel);
    });
    dialogs.requestNoteEditor(std::nullopt, 0, QPointF(80, 80));
    EXPECT_EQ(store().annotations().size(), 1u);

    note.isLocked = true;
    bool shown = false;
    QStringList toasts;
    // Removes the cancelling answer left from the last request, so that a sheet opened by mistake
    // is recorded by the flag.
    QObject::disconnect(&dialogs, &EditorAnnotationDialogs::sheetShown, nullptr, nullptr);
    QObject::connect(&dialogs, &EditorAnnotationDialogs::sheetShown, &dialogs,
                     [&shown](DSSheetController&) { shown = true; });
    QObject::connect(&dialogs, &EditorAnnotationDialogs::toastRequested, &dialogs,
                     [&toasts](const QString& message) { toasts << message; });
    dialogs.requestNoteEditor(note, 0, QPointF());
    EXPECT_FALSE(shown);
    EXPECT_EQ(toasts, QStringList{Strings::selectionLockedHint()}) << "a locked note says why it stays shut";
}

TEST_F(EditorAnnotationDialogsTest, LinkIsAddedRetargetedAndRemoved)
{
    answerNext<LinkEditSheet>([](LinkEditSheet& s) {
        s.setURLKind(false, true);
        // The field counts pages from 1 and the annotation from 0, so "3" is stored as index 2;
        // the next sheet has to turn it back into "3".
        s.pageField()->setText(QStringLiteral("3"));
        s.submit();
    });
    dialogs.requestLinkEditor(std::nullopt, 0, QRectF(10, 10, 100, 20));
    ASSERT_EQ(store().annotations().size(), 1u);
    LinkAnnotation link = *store().annotations()[0].as<LinkAnnotation>();
    EXPECT_EQ(link.linkType, LinkType::page);
    EXPECT_EQ(link.targetPageIndex, 2);
    EXPECT_EQ(link.bounds, QRectF(10, 10, 100, 20));

    answerNext<LinkEditSheet>([](LinkEditSheet& s) {
        EXPECT_FALSE(s.isURL());
        EXPECT_EQ(s.pageField()->text(), QStringLiteral("3"));
        s.setURLKind(true, true);
        s.urlField()->setText(QStringLiteral("mailto:a@b.c"));
        s.submit();
    });
    dialogs.requestLinkEditor(link, 0, link.bounds);
    // Read again from the store, as the sheet changed the link there and not in this copy.
    link = *store().annotations()[0].as<LinkAnnotation>();
    EXPECT_EQ(link.linkType, LinkType::url);
    EXPECT_EQ(link.urlString, QStringLiteral("mailto:a@b.c"));
    // Changing the kind clears the old target, so a link does not hold both an address and a page.
    EXPECT_FALSE(link.targetPageIndex);
    // An address that already has a scheme is kept as it is; one without gets https, as the tests
    // below show.
    EXPECT_EQ(link.normalizedURL(), QUrl(QStringLiteral("mailto:a@b.c")));

    answerNext<LinkEditSheet>([](LinkEditSheet& s) { s.removeButton()->click(); });
    dialogs.requestLinkEditor(link, 0, link.bounds);
    EXPECT_TRUE(store().annotations().empty());
}

TEST_F(EditorAnnotationDialogsTest, ALinkToALocalFileIsNeverOpened)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    LinkAnnotation link;
    // Assigning through the base reference fills in the common annotation fields and leaves the
    // link's own fields at their defaults.
    static_cast<AnnotationBase&>(link) = AnnotationBase::fresh(0, QRectF(10, 10, 50, 20));
    link.urlString = QStringLiteral("file:///etc/passwd");
    answerNext<LinkOpenSheet>([](LinkOpenSheet& s) { s.openButton()->click(); });
    dialogs.openLinkSheet(link);
    EXPECT_TRUE(catcher.opened.isEmpty());

    // The counterpart to the refused file: this link does reach the catcher, which shows that the
    // empty list above was not due to a handler that missed the call.
    link.urlString = QStringLiteral("example.org");
    answerNext<LinkOpenSheet>([](LinkOpenSheet& s) {
        EXPECT_EQ(s.subtitle(), QStringLiteral("https://example.org"));
        s.openButton()->click();
    });
    dialogs.openLinkSheet(link);
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org"))});
    // URL handlers hold for the whole process, so they are removed before the catcher goes out of
    // scope and later tests run.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST_F(EditorAnnotationDialogsTest, OpenLinkInTheContextMenuFollowsTheLinkAsItsSheetDoes)
{
    test::ContextMenuPieces context(*this, geometry);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    struct Case {
        const char* name;
        LinkType type;
        std::optional<QString> url;
        std::optional<qint64> target;
        QList<QUrl> opened;
        int pageAfter;
    };
    // Targets count from 0. Each case expects either an opened address or a page change, or
    // neither when the link is refused or leads nowhere.
    const Case cases[] = {
        {"address without scheme", LinkType::url, QStringLiteral("example.org/a"), std::nullopt,
         {QUrl(QStringLiteral("https://example.org/a"))}, 0},
        {"local file refused", LinkType::url, QStringLiteral("file:///etc/passwd"), std::nullopt, {}, 0},
        {"page that exists", LinkType::page, std::nullopt, 2, {}, 2},
        {"page past the end stays put", LinkType::page, std::nullopt, 9, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third case ends on page index 2, so without this reset the fourth would start there
        // and could not show that the view stays on 0.
        pageView.navigator().goToPage(0);
        catcher.opened.clear();
        LinkAnnotation link;
        static_cast<AnnotationBase&>(link) = AnnotationBase::fresh(0, QRectF(100, 100, 80, 30));
        link.linkType = c.type;
        link.urlString = c.url;
        link.targetPageIndex = c.target;
        // The menu is asked for by point and page, so the link has to be in the store to be found;
        // its centre is (140, 115).
        store().addAnnotations({AnyAnnotation(link)});
        std::unique_ptr<QMenu> menu = context.menus.contextMenu(link.bounds.center(), 0);
        ASSERT_NE(menu, nullptr);
        QAction* open = nullptr;
        for (QAction* item : menu->actions())
            if (item->text() == Strings::ctxOpenLink())
                open = item;
        ASSERT_NE(open, nullptr);
        open->trigger();
        EXPECT_EQ(catcher.opened, c.opened);
        // The fallback of -1 matches no case, so a view without a current page fails the check.
        EXPECT_EQ(pageView.currentPage().value_or(-1), c.pageAfter);
        // Every case puts its link on the same spot; one left behind would lie under the next and
        // could be the one the menu picks.
        store().removeAnnotations({link.id});
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

#include "EditorAnnotationDialogsTest.moc"
