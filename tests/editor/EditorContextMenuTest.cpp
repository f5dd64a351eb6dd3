// The menus of a secondary click over the pages: which items each situation
// shows, that a right click reaches them, and that the clicked annotation
// becomes the selection first.
#include "editor/EditorContextMenus.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorEditCommands.h"
#include "design/DSPalette.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "model/TextMarkupAnnotation.h"
#include "strings/Strings.h"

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

class EditorContextMenuTest : public ::testing::Test, public test::ShownEditor {
protected:
    // The Paste entries follow the clipboard.
    const test::KeptClipboard keptClipboard;
    test::TempEnvironment env;

    void SetUp() override
    {
        test::PdfFixtureBuilder pdf;
        pdf.addPage({});
        pdf.addPage({});
        open(env.root() + QStringLiteral("/menus.pdf"), pdf.build());
    }

    AnnotationStore& store() const { return editor->store(); }
    QUuid add(const AnyAnnotation& a)
    {
        store().addAnnotations({a});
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
        editor->activation().activate(EditorTool(c.tool));
        store().setMultiSelection(c.multi);
        const auto menu = editor->contextMenus().contextMenu(c.click, 0);
        ASSERT_TRUE(menu);
        EXPECT_EQ(contextMenuOutline(*menu), c.menu);
    }
    // The pen-tool case left the clicked annotation selected with the select tool.
    editor->activation().activate(EditorTool(K::pen));
    store().setMultiSelection({});
    store().select(std::nullopt);
    editor->contextMenus().contextMenu({125, 125}, 0);
    EXPECT_EQ(editor->activation().currentTool().kind, K::select);
    EXPECT_EQ(store().selectedAnnotationID(), plain);
}

TEST_F(EditorContextMenuTest, DistributeAppearsOnlyWithMoreThanTwoUnlocked)
{
    std::vector<QUuid> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(add(contextMenuRectangle({100.0 + 60 * i, 400, 40, 40}, i == 3)));
    editor->activation().activate(EditorTool(EditorTool::Kind::multiSelect));
    const auto alignItems = [&](const QSet<QUuid>& set) {
        store().setMultiSelection(set);
        const auto menu = editor->contextMenus().contextMenu({120, 420}, 0);
        for (QAction* item : menu->actions())
            if (item->menu())
                return int(item->menu()->actions().size());
        return 0;
    };
    EXPECT_EQ(alignItems({ids[0], ids[1], ids[3]}), 6);
    EXPECT_EQ(alignItems({ids[0], ids[1], ids[2], ids[3]}), 9); // six, a separator and two
}

TEST_F(EditorContextMenuTest, ARightClickReachesTheMenuAndUnlockIsOneNamedStep)
{
    const QUuid locked = add(contextMenuRectangle({100, 100, 50, 50}, true));
    const QUuid other = add(contextMenuRectangle({300, 100, 50, 50}, true));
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
    EXPECT_EQ(store().selectedAnnotationID(), locked);
    QAction* unlock = shown->actions().value(0);
    ASSERT_TRUE(unlock);
    EXPECT_EQ(unlock->text(), Strings::selectionUnlock());
    unlock->trigger();
    EXPECT_FALSE(store().annotationWithID(locked)->isLocked());
    EXPECT_TRUE(store().annotationWithID(other)->isLocked());
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::selectionUnlock());

    // A standard item runs the editor's own command: Delete removes it.
    mouse(QEvent::MouseButtonPress, onPage({125, 125}), Qt::RightButton, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, onPage({125, 125}), Qt::RightButton, Qt::NoButton);
    ASSERT_TRUE(shown);
    QAction* remove = shown->actions().last();
    EXPECT_EQ(remove->text(), Strings::commonDelete());
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    EXPECT_FALSE(store().annotationWithID(locked));
}

TEST_F(EditorContextMenuTest, ThePageViewAsksTheSameProvider)
{
    // Without a tool the interaction view lets clicks through to the page view.
    const QUuid shape = add(contextMenuRectangle({100, 100, 50, 50}));
    ContextMenuShowCatcher shown;
    QWidget* viewport = pages()->viewport();
    const QPoint at = viewport->mapFromGlobal(pages()->mapToGlobal(pages()->convertPointFromPage(0, {125, 125}).toPoint()));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    EXPECT_EQ(store().selectedAnnotationID(), shape);
    EXPECT_EQ(shown.firstTitle, Strings::menuCut());
    EXPECT_FALSE(QApplication::activePopupWidget());
}

TEST(EditorContextMenuPageTest, CopiedAnnotationsAndSelectedTextLeadThePageMenu)
{
    const test::KeptClipboard keptClipboard;
    test::TempEnvironment env;
    test::ShownEditor shown;
    shown.open(env.root() + QStringLiteral("/contents.pdf"), test::linkedPdf());
    EditorViewController& editor = *shown.editor;
    const PdfPage page = editor.document().page(0);
    const int index = int(page.string().indexOf(QStringLiteral("Chapter four")));
    ASSERT_GE(index, 0);
    shown.dragAcross(shown.onPage(page.characterBounds(index).center()),
                     shown.onPage(page.characterBounds(index + 11).center()));
    ASSERT_TRUE(editor.reading().selectedPageText());
    const QString addItems = QStringLiteral("Add Text Here, Add Note Here, Add Image Here…, -, ");

    auto menu = editor.contextMenus().contextMenu({400, 300}, 0);
    EXPECT_TRUE(contextMenuOutline(*menu).startsWith(QStringLiteral("Copy Text, -, ") + addItems));

    const AnyAnnotation rectangle = contextMenuRectangle({100, 100, 40, 20});
    editor.store().addAnnotations({rectangle});
    editor.edits().copyAnnotations({rectangle});
    menu = editor.contextMenus().contextMenu({400, 300}, 0);
    EXPECT_TRUE(contextMenuOutline(*menu).startsWith(QStringLiteral("Paste Here, Copy Text, -, ") + addItems));

    // Paste Here centres the copy on the click, not at the cascading offset.
    menu->actions().value(0)->trigger();
    const auto all = editor.store().annotations();
    ASSERT_EQ(all.size(), 2u);
    const AnyAnnotation& pasted = all.back().id() == rectangle.id() ? all.front() : all.back();
    EXPECT_NEAR(pasted.bounds().center().x(), 400, 0.5);
    EXPECT_NEAR(pasted.bounds().center().y(), 300, 0.5);
}

TEST_F(EditorContextMenuTest, DeleteIsDrawnInTheDangerColour)
{
    const QUuid shape = add(contextMenuRectangle({100, 100, 50, 50}));
    ASSERT_FALSE(shape.isNull());
    const auto menu = editor->contextMenus().contextMenu({125, 125}, 0);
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
