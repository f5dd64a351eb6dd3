// The editor's title-bar row and tool strip at a narrow and a wide window,
// the all-tools popover (whole and filtered) and the More menu, light and dark.
#include "Gallery.h"

#include "app/WelcomeDocument.h"
#include "design/ChromeIconButton.h"
#include "design/DSInputField.h"
#include "design/SolidPopoverController.h"
#include "design/Theme.h"
#include "editor/EditorChrome.h"
#include "editor/EditorChromeCommands.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorToolbar.h"
#include "editor/EditorViewController.h"
#include "platform/pdf/PdfDocument.h"

#include <QApplication>
#include <QMenu>
#include <QThread>

using namespace davu;
using davu::gallery::save;

namespace {
// Builds real editors around the welcome document, puts them into one state after another and
// saves a picture of each. A theme is applied before the editors of that round are created, and
// each picture follows the same path: change something, call settle, grab the widget, save under a
// name ending in the look. settle handles events and sleeps for 20 rounds, at least 200 ms in all,
// so that layout, timers and deferred work can finish. Without it a grab could show a half-built
// state.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}
} // namespace

DAVU_GALLERY(editorChrome)
{
    const std::pair<AppTheme::Value, const char*> appearances[] = {{AppTheme::light, "light"}, {AppTheme::dark, "dark"}};
    for (const auto& [appearance, name] : appearances) {
        AppTheme::apply(appearance);
        const QLatin1String look(name);
        // Each width gets a new editor, so nothing carries over from the one before. The names
        // follow the pattern toolbar-1000-light.
        for (int width : {1000, 1600}) {
            EditorViewController editor;
            // The document is handed over first and loaded by loadPendingDocument below. It comes
            // from memory; the path set next is not opened here.
            editor.loader().setPendingDocument(PdfDocument::openData(WelcomeDocument::pdfData()).value());
            editor.setPdfFileURL(QStringLiteral("/tmp/Quarterly report – final draft.pdf"));
            editor.loader().loadPendingDocument();
            editor.resize(width, 640);
            editor.show();
            settle();
            EditorChrome* chrome = editor.chrome();
            save(chrome->grab().toImage(), out, QStringLiteral("toolbar-%1-%2").arg(width).arg(look));
        }

        // A second editor serves the popover, the More menu and the overflow pictures, which build
        // on each other in this order.
        EditorViewController editor;
        editor.loader().setPendingDocument(PdfDocument::openData(WelcomeDocument::pdfData()).value());
        editor.loader().loadPendingDocument();
        editor.resize(1200, 760);
        editor.show();
        settle();
        AllToolsPopover* popover = editor.chromeCommands().showAllToolsPopover(editor.chrome()->allToolsTile());
        settle();
        // The window is asked for again before each grab, and the picture is skipped when there is
        // none.
        if (QWidget* window = popover->popover())
            save(window->grab().toImage(), out, QStringLiteral("all-tools-%1").arg(look));
        popover->searchField()->setText(QStringLiteral("line"));
        // Passing the same text directly makes sure that the list is filtered, whether or not
        // setText alone would do it.
        popover->rebuild(QStringLiteral("line"));
        settle();
        if (QWidget* window = popover->popover())
            save(window->grab().toImage(), out, QStringLiteral("all-tools-filtered-%1").arg(look));
        popover->searchField()->setText(QStringLiteral("zzz"));
        popover->rebuild(QStringLiteral("zzz"));
        settle();
        if (QWidget* window = popover->popover()) {
            save(window->grab().toImage(), out, QStringLiteral("all-tools-empty-%1").arg(look));
            // Closed here so the popover is gone before the More menu opens.
            window->close();
        }

        QMenu* menu = editor.chromeCommands().showMoreMenu(editor.chrome()->toolbar()->moreButton());
        settle();
        save(menu->grab().toImage(), out, QStringLiteral("more-menu-%1").arg(look));
        menu->close();

        // A window too narrow for every item: standard items overflow.
        editor.resize(640, 600);
        settle();
        save(editor.chrome()->grab().toImage(), out, QStringLiteral("toolbar-640-overflow-%1").arg(look));
        std::unique_ptr<QMenu> overflow = editor.chrome()->toolbar()->makeOverflowMenu();
        // popup returns at once, so the code can go on to settle and grab; exec would wait for the
        // menu to close. The menu is owned here and destroyed before the editor.
        overflow->popup(QPoint(0, 0));
        settle();
        save(overflow->grab().toImage(), out, QStringLiteral("toolbar-overflow-menu-%1").arg(look));
        overflow->close();
    }
}
