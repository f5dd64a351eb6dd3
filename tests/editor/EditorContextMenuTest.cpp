// The menus of a secondary click over the pages, on the menus built from
// their pieces: which items each situation shows, that the clicked annotation
// becomes the selection first, and what their own items do. The window tests
// at the end check that a right click on either view reaches these menus and
// that their standard items run the window's commands.
#include "editor/EditorContextMenus.h"
#include "editor/EditorViewController.h"
#include "design/DSPalette.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "model/TextMarkupAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfSelection.h"
#include "strings/Strings.h"

#include "editor/ContextMenuPieces.h"
#include "editor/SessionPieces.h"
#include "editor/ShownEditor.h"
#include "support/KeptClipboard.h"
#include "support/LinkedPdf.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

using namespace davu;

namespace {

AnyAnnotation contextMenuRectangle(QRectF bounds, bool locked = false)
{
    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, bounds);
    shape.shapeType = ShapeType::rectangle;
    shape.isLocked = locked;
    return AnyAnnotation(shape);
}

AnyAnnotation contextMenuHighlight(QRectF bounds, bool locked)
{
    TextMarkupAnnotation markup;
    static_cast<AnnotationBase&>(markup) = AnnotationBase::fresh(0, bounds);
    markup.markupType = TextMarkupType::highlight;
    markup.quads = {bounds};
    markup.isLocked = locked;
    return AnyAnnotation(markup);
}

// The menu as a user reads it: titles, "-" for separators, "Title >" for submenus.
QString contextMenuOutline(const QMenu& menu)
{
    QStringList out;
    for (const QAction* item : menu.actions()) {
        if (item->isSeparator())
            out << QStringLiteral("-");
        else if (item->menu())
            out << item->text() + QStringLiteral(" >");
        else
            out << item->text();
    }
    return out.join(QStringLiteral(", "));
}

QByteArray twoPages()
{
    test::PdfFixtureBuilder pdf;
    pdf.addPages(2);
    return pdf.build();
}

// The menus over two empty pages.
class EditorContextMenuTest : public ::testing::Test, public test::SessionPieces {
protected:
    // The Paste entries follow the clipboard.
    const test::KeptClipboard keptClipboard;
    test::ContextMenuPieces parts{*this};

    void SetUp() override { open(QStringLiteral("menus.pdf"), twoPages()); }

    QUuid add(const AnyAnnotation& a)
    {
        store().addAnnotations({a});
        return a.id();
    }
};

const QString pageMenuTail = QStringLiteral(
    "Zoom In, Zoom Out, Fit Width, Fit Page, -, Scroll Direction >, Background >, -, Previous Page, Next Page, "
    "Go to Page…, -, Manage Pages…");

} // namespace

TEST_F(EditorContextMenuTest, EachSituationShowsItsEntries)
{
    const QUuid plain = add(contextMenuRectangle({100, 100, 50, 50}));
    const QUuid locked = add(contextMenuRectangle({200, 100, 50, 50}, true));
    const QUuid lockedMarkup = add(contextMenuHighlight({300, 100, 60, 12}, true));
    const QUuid group1 = add(contextMenuRectangle({100, 400, 40, 40}));
    const QUuid group2 = add(contextMenuRectangle({160, 400, 40, 40}));
    const QUuid group3 = add(contextMenuRectangle({220, 400, 40, 40}, true));
    using K = EditorTool::Kind;

    struct Case {
        const char* name;
        K tool;
        QSet<QUuid> multi;
        QPointF click;
        QString menu;
    };
    const Case cases[] = {
        {"empty page area", K::select, {}, {400, 600},
         QStringLiteral("Add Text Here, Add Note Here, Add Image Here…, -, ") + pageMenuTail},
        {"text-edit tool over an annotation", K::editText, {}, {125, 125}, pageMenuTail},
        {"one unlocked annotation, pen tool", K::pen, {}, {125, 125},
         QStringLiteral("Cut, Copy, Paste, Duplicate, -, Copy Style, Paste Style, -, Bring to Front, Send to Back, "
                        "Lock, Save as Image…, -, Delete")},
        {"locked annotation", K::select, {}, {225, 125},
         QStringLiteral("Unlock, -, Copy, Paste, Duplicate, -, Copy Style, -, Bring to Front, Send to Back, "
                        "Save as Image…")},
        {"locked text markup", K::select, {}, {330, 106},
         QStringLiteral("Unlock, -, Copy, Paste, -, Copy Style, -, Bring to Front, Send to Back, Save as Image…")},
        {"several, one locked, just outside the group", K::multiSelect, {group1, group2, group3}, {95, 395},
         QStringLiteral("Cut, Copy, Paste, Duplicate, -, Paste Style, -, Align >, Bring to Front, Send to Back, "
                        "Lock, Save as Image…, -, Delete 2 Items")},
        {"several, all locked", K::multiSelect, {locked, lockedMarkup}, {225, 125},
         QStringLiteral("Copy, Paste, Duplicate, -, Bring to Front, Send to Back, Unlock, Save as Image…")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().select(std::nullopt);
        store().setMultiSelection({});
        parts.activation.activate(EditorTool(c.tool));
        store().setMultiSelection(c.multi);
        const auto menu = parts.menus.contextMenu(c.click, 0);
        ASSERT_TRUE(menu);
        EXPECT_EQ(contextMenuOutline(*menu), c.menu);
    }
    // The pen-tool case left the clicked annotation selected with the select tool.
    parts.activation.activate(EditorTool(K::pen));
    store().setMultiSelection({});
    store().select(std::nullopt);
    parts.menus.contextMenu({125, 125}, 0);
    EXPECT_EQ(parts.activation.currentTool().kind, K::select);
    EXPECT_EQ(store().selectedAnnotationID(), plain);
}

TEST_F(EditorContextMenuTest, DistributeAppearsOnlyWithMoreThanTwoUnlocked)
{
    std::vector<QUuid> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(add(contextMenuRectangle({100.0 + 60 * i, 400, 40, 40}, i == 3)));
    parts.activation.activate(EditorTool(EditorTool::Kind::multiSelect));
    const auto alignItems = [&](const QSet<QUuid>& set) {
        store().setMultiSelection(set);
        const auto menu = parts.menus.contextMenu({120, 420}, 0);
        for (QAction* item : menu->actions())
            if (item->menu())
                return int(item->menu()->actions().size());
        return 0;
    };
    EXPECT_EQ(alignItems({ids[0], ids[1], ids[3]}), 6);
    EXPECT_EQ(alignItems({ids[0], ids[1], ids[2], ids[3]}), 9); // six, a separator and two
}

TEST_F(EditorContextMenuTest, UnlockIsOneNamedStepOnTheClickedAnnotationOnly)
{
    const QUuid locked = add(contextMenuRectangle({100, 100, 50, 50}, true));
    const QUuid other = add(contextMenuRectangle({300, 100, 50, 50}, true));
    const auto menu = parts.menus.contextMenu({125, 125}, 0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(store().selectedAnnotationID(), locked);
    QAction* unlock = menu->actions().value(0);
    ASSERT_TRUE(unlock);
    EXPECT_EQ(unlock->text(), Strings::selectionUnlock());
    unlock->trigger();
    EXPECT_FALSE(store().annotationWithID(locked)->isLocked());
    EXPECT_TRUE(store().annotationWithID(other)->isLocked());
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::selectionUnlock());
}

TEST_F(EditorContextMenuTest, DeleteIsDrawnInTheDangerColour)
{
    const QUuid shape = add(contextMenuRectangle({100, 100, 50, 50}));
    ASSERT_FALSE(shape.isNull());
    const auto menu = parts.menus.contextMenu({125, 125}, 0);
    ASSERT_TRUE(menu);
    const QColor danger = DSPalette::danger().current();
    // Text pixels of a row that come close to the danger colour.
    const auto dangerPixels = [&](const QAction* item) {
        const QImage image = menu->grab(menu->actionGeometry(const_cast<QAction*>(item))).toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::abs(c.red() - danger.red()) + std::abs(c.green() - danger.green())
                             + std::abs(c.blue() - danger.blue()) < 40;
            }
        return count;
    };
    const QList<QAction*> items = menu->actions();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.back()->text(), Strings::commonDelete());
    EXPECT_GT(dangerPixels(items.back()), 10);
    EXPECT_EQ(dangerPixels(items.front()), 0); // Cut
}

TEST(EditorContextMenuPageTest, CopiedAnnotationsAndSelectedTextLeadThePageMenu)
{
    const test::KeptClipboard keptClipboard;
    test::SessionPieces pieces;
    pieces.open(QStringLiteral("contents.pdf"), test::linkedPdf());
    test::ContextMenuPieces parts(pieces);
    const PdfPage page = pieces.pageView.document().page(0);
    const int index = int(page.string().indexOf(QStringLiteral("Chapter four")));
    ASSERT_GE(index, 0);
    pieces.pageView.setTextSelection(page.selection(index, 12));
    ASSERT_TRUE(parts.reading.selectedPageText());
    const QString addItems = QStringLiteral("Add Text Here, Add Note Here, Add Image Here…, -, ");

    auto menu = parts.menus.contextMenu({400, 300}, 0);
    EXPECT_TRUE(contextMenuOutline(*menu).startsWith(QStringLiteral("Copy Text, -, ") + addItems));

    const AnyAnnotation rectangle = contextMenuRectangle({100, 100, 40, 20});
    pieces.store().addAnnotations({rectangle});
    parts.edits.copyAnnotations({rectangle});
    menu = parts.menus.contextMenu({400, 300}, 0);
    EXPECT_TRUE(contextMenuOutline(*menu).startsWith(QStringLiteral("Paste Here, Copy Text, -, ") + addItems));

    // Paste Here centres the copy on the click, not at the cascading offset.
    menu->actions().value(0)->trigger();
    const auto all = pieces.store().annotations();
    ASSERT_EQ(all.size(), 2u);
    const AnyAnnotation& pasted = all.back().id() == rectangle.id() ? all.front() : all.back();
    EXPECT_NEAR(pasted.bounds().center().x(), 400, 0.5);
    EXPECT_NEAR(pasted.bounds().center().y(), 300, 0.5);
}

namespace {

// The whole window, for what only it connects: the views' right clicks and
// the command registry the menus' standard items run.
class EditorContextMenuWindowTest : public ::testing::Test, public test::ShownEditor {
protected:
    test::TempEnvironment env;

    void SetUp() override { open(env.root() + QStringLiteral("/menus.pdf"), twoPages()); }

    QUuid add(const AnyAnnotation& a)
    {
        editor->store().addAnnotations({a});
        return a.id();
    }
};

// Reads the first menu that opens at the moment it is shown and closes it
// from inside the menu's own loop. A call queued before the menu existed
// would run in whatever order that loop meets it among the other events
// ready at the time (window-system events of the new popup, results of
// page renders), and a call run before the menu is up leaves it open.
class ContextMenuShowCatcher : public QObject {
public:
    ContextMenuShowCatcher() { qApp->installEventFilter(this); }
    ~ContextMenuShowCatcher() override { qApp->removeEventFilter(this); }
    QString firstTitle;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (event->type() == QEvent::Show && menu && !m_seen) {
            m_seen = true;
            firstTitle = menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
            // Posted while the menu shows, so it is delivered by the menu's loop.
            QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

TEST_F(EditorContextMenuWindowTest, ARightClickReachesTheMenuWhoseItemsRunTheEditorsCommands)
{
    const QUuid shape = add(contextMenuRectangle({100, 100, 50, 50}));
    // The menu would block headless: record it instead of showing it.
    auto editorsProvider = overlay()->contextMenuProvider;
    ASSERT_TRUE(editorsProvider);
    std::unique_ptr<QMenu> shown;
    overlay()->contextMenuProvider = [&](const QPoint& pos, Qt::KeyboardModifiers mods) -> std::unique_ptr<QMenu> {
        shown = editorsProvider(pos, mods);
        return nullptr;
    };
    mouse(QEvent::MouseButtonPress, onPage({125, 125}), Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, onPage({125, 125}), Qt::RightButton, Qt::NoButton);
    ASSERT_TRUE(shown);
    EXPECT_EQ(editor->store().selectedAnnotationID(), shape);

    // A standard item runs the editor's own command: Delete removes it.
    QAction* remove = shown->actions().last();
    EXPECT_EQ(remove->text(), Strings::commonDelete());
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    EXPECT_FALSE(editor->store().annotationWithID(shape));
}

TEST_F(EditorContextMenuWindowTest, ThePageViewAsksTheSameProvider)
{
    // Without a tool the interaction view lets clicks through to the page view.
    const QUuid shape = add(contextMenuRectangle({100, 100, 50, 50}));
    ContextMenuShowCatcher shown;
    QWidget* viewport = pages()->viewport();
    const QPoint at = viewport->mapFromGlobal(pages()->mapToGlobal(pages()->convertPointFromPage(0, {125, 125}).toPoint()));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    EXPECT_EQ(editor->store().selectedAnnotationID(), shape);
    EXPECT_EQ(shown.firstTitle, Strings::menuCut());
    EXPECT_FALSE(QApplication::activePopupWidget());
}
