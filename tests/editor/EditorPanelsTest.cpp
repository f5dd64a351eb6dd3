// The editor's side panels: handle widths within the window's room, stored
// widths, and inspector visibility as the chrome's command changes it; then,
// on the whole window, the undo and redo buttons and the toasts it shows.
#include "editor/EditorChrome.h"
#include "editor/EditorCommands.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorSidePanels.h"
#include "editor/EditorViewController.h"
#include "design/ChromeIconButton.h"
#include "design/PanelResizeHandle.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "platform/core/Settings.h"

#include "editor/ChromeCommandsPieces.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace davu;

namespace {

constexpr const char* navigatorKey = "editor.navigatorWidth";
constexpr const char* inspectorKey = "editor.inspectorWidth";
constexpr const char* visibleKey = "editor.inspectorVisible";

std::optional<double> storedWidth(const char* key) { return Settings::shared().number(QString::fromLatin1(key)); }

void sendMouse(QWidget* w, QEvent::Type type, double x, Qt::MouseButtons buttons)
{
    const QPointF p(x, 10);
    QMouseEvent e(type, p, p, w->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void doubleClick(PanelResizeHandle* handle)
{
    sendMouse(handle, QEvent::MouseButtonDblClick, 3, Qt::LeftButton);
}

class EditorPanelsTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
};

// The panels take the page area as their child.
QWidget* pageArea() { return new QWidget; }

} // namespace

TEST_F(EditorPanelsTest, NavigatorResetGivesTheDefaultOrWhatTheRoomAllows)
{
    // room = window − inspector (240 when shown) − 320 for the pages.
    struct Case {
        int window;
        bool inspectorShown;
        double expected;
    };
    for (const Case& c : {Case{810, true, 232}, Case{770, true, 210}, Case{710, true, 200}, Case{530, false, 210},
                          Case{2000, true, 232}}) {
        EditorSidePanels panels(pageArea());
        panels.setInspectorVisible(c.inspectorShown);
        panels.resize(c.window, 600);
        panels.resizeNavigator(390);
        doubleClick(panels.navigatorHandle());
        EXPECT_EQ(panels.preferredNavigatorWidth(), c.expected) << c.window;
        EXPECT_EQ(panels.navContainer()->minimumWidth(), int(c.expected)) << c.window;
        // The double click ends as a drag does: the width is stored.
        EXPECT_EQ(storedWidth(navigatorKey), c.expected) << c.window;
    }
}

TEST_F(EditorPanelsTest, DragsStayWithinRangeAndRoomInWholePoints)
{
    struct Case {
        const char* name;
        int window;
        bool navigatorShown;
        double navigatorRequest, navigatorExpected;
        double inspectorRequest, inspectorExpected;
    };
    const Case cases[] = {
        {"ample room", 3000, true, 1000, 400, 1000, 420},
        {"fractions round", 3000, true, 250.4, 250, 300.6, 301},
        {"below the minimum", 3000, true, 20, 200, 20, 230},
        // room for the navigator 900 − 240 − 320 = 340; for the inspector 900 − 340 − 320 = 240
        {"the window's room", 900, true, 1000, 340, 1000, 240},
        // room below the minimum: the minimum wins
        {"too narrow", 600, true, 1000, 200, 1000, 230},
        {"hidden navigator keeps its width", 900, false, 390, 232, 1000, 420},
    };
    for (const Case& c : cases) {
        EditorSidePanels panels(pageArea());
        panels.resize(c.window, 600);
        panels.setNavigatorVisible(c.navigatorShown);
        panels.resizeNavigator(c.navigatorRequest);
        EXPECT_EQ(panels.preferredNavigatorWidth(), c.navigatorExpected) << c.name;
        panels.resizeInspector(c.inspectorRequest);
        EXPECT_EQ(panels.preferredInspectorWidth(), c.inspectorExpected) << c.name;
        // Only the end of a drag stores a width.
        EXPECT_FALSE(storedWidth(navigatorKey)) << c.name;
        EXPECT_FALSE(storedWidth(inspectorKey)) << c.name;
    }
}

TEST_F(EditorPanelsTest, HandleDragsFollowThePointerAndStoreTheirWidthWhenTheyEnd)
{
    EditorSidePanels panels(pageArea());
    panels.resize(1400, 700);
    panels.show();
    QApplication::processEvents();
    PanelResizeHandle* nav = panels.navigatorHandle();
    sendMouse(nav, QEvent::MouseButtonPress, 3, Qt::LeftButton);
    sendMouse(nav, QEvent::MouseMove, 63, Qt::LeftButton);
    EXPECT_EQ(panels.preferredNavigatorWidth(), 292);
    EXPECT_FALSE(storedWidth(navigatorKey));
    sendMouse(nav, QEvent::MouseButtonRelease, 63, Qt::NoButton);
    EXPECT_EQ(storedWidth(navigatorKey), 292);

    PanelResizeHandle* inspector = panels.inspectorHandle();
    sendMouse(inspector, QEvent::MouseButtonPress, 3, Qt::LeftButton);
    sendMouse(inspector, QEvent::MouseMove, -47, Qt::LeftButton); // leftwards widens
    sendMouse(inspector, QEvent::MouseButtonRelease, -47, Qt::NoButton);
    EXPECT_EQ(panels.preferredInspectorWidth(), 290);
    EXPECT_EQ(storedWidth(inspectorKey), 290);
    doubleClick(inspector);
    EXPECT_EQ(panels.preferredInspectorWidth(), 240);

    // Stored widths come back, clamped, with the next editor.
    Settings::shared().setNumber(QString::fromLatin1(inspectorKey), 900);
    EditorSidePanels next(pageArea());
    EXPECT_EQ(next.preferredNavigatorWidth(), 292);
    EXPECT_EQ(next.preferredInspectorWidth(), 420);
}

TEST_F(EditorPanelsTest, InspectorVisibilityIsStoredByCommandsOnly)
{
    EditorDocumentSession session;
    PageView pageView;
    auto toolState = std::make_shared<EditorToolState>();
    Settings::shared().setBoolean(QString::fromLatin1(visibleKey), false);
    {
        EditorCommands commands;
        test::ChromeCommandsPieces pieces(session, pageView, commands, toolState);
        EditorSidePanels* panels = pieces.panels;
        EXPECT_FALSE(panels->inspectorVisible());
        EXPECT_FALSE(panels->inspectorHandle()->isVisibleTo(panels));
        Settings::shared().remove(QString::fromLatin1(visibleKey));
        EXPECT_TRUE(commands.performMenuCommand(MenuCommand::of(CommandId::toggleInspector)));
        EXPECT_TRUE(panels->inspectorVisible());
        EXPECT_EQ(Settings::shared().boolean(QString::fromLatin1(visibleKey)), true);
        commands.performMenuCommand(MenuCommand::of(CommandId::toggleInspector));
        EXPECT_EQ(Settings::shared().boolean(QString::fromLatin1(visibleKey)), false);
    }
    // Restoring the stored choice at start writes nothing.
    Settings::shared().remove(QString::fromLatin1(visibleKey));
    EditorCommands commands;
    test::ChromeCommandsPieces pieces(session, pageView, commands, toolState);
    EXPECT_TRUE(pieces.panels->inspectorVisible());
    EXPECT_FALSE(Settings::shared().boolean(QString::fromLatin1(visibleKey)));
}

TEST_F(EditorPanelsTest, UndoAndRedoButtonsFollowTheUndoManager)
{
    EditorViewController editor;
    ChromeIconButton* undo = editor.chrome()->undoButton();
    ChromeIconButton* redo = editor.chrome()->redoButton();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    ShapeAnnotation shape;
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, QRectF(10, 10, 50, 50));
    editor.store().addAnnotation(shape);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    undo->click();
    EXPECT_TRUE(editor.store().annotations().empty());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());

    redo->click();
    EXPECT_EQ(editor.store().annotations().size(), 1u);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    // Changes made straight on the undo manager reach the buttons too.
    editor.store().undoManager().removeAllActions();
    EXPECT_FALSE(undo->isEnabled());
}

TEST_F(EditorPanelsTest, EachToastGoesAfterItsOwnTime)
{
    EditorViewController editor;
    editor.resize(1200, 820);
    editor.show();
    auto shown = [&editor](const QString& text) {
        int count = 0;
        for (QLabel* label : editor.findChildren<QLabel*>())
            count += label->text() == text && label->isVisibleTo(&editor) ? 1 : 0;
        return count;
    };
    // A toast lasts 1.6 s (give or take the 5% Qt allows its timer). The
    // second comes 0.8 s after the first, and what shows at 2 s is looked at,
    // by precise timers of the test's own: timers run in the order their
    // times fall however long the machine keeps them waiting, so each look
    // comes after every toast due before it and before every one due after.
    editor.showToast(QStringLiteral("first"));
    std::optional<std::pair<int, int>> whenSecondCame, atTwoSeconds;
    QTimer::singleShot(800, Qt::PreciseTimer, [&] {
        editor.showToast(QStringLiteral("second"));
        whenSecondCame = {shown(QStringLiteral("first")), shown(QStringLiteral("second"))};
    });
    QTimer::singleShot(2000, Qt::PreciseTimer, [&] {
        // A toast goes as its panel is deleted, which waits for the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        atTwoSeconds = {shown(QStringLiteral("first")), shown(QStringLiteral("second"))};
    });
    test::waitFor([&] { return atTwoSeconds.has_value(); });
    EXPECT_EQ(*whenSecondCame, std::pair(1, 1));
    EXPECT_EQ(editor.lastToastText(), QStringLiteral("second"));
    EXPECT_EQ(*atTwoSeconds, std::pair(0, 1));
    test::waitFor([&] { return shown(QStringLiteral("second")) == 0; });
}
