// The commands on the pages: Find in the navigator's search tab, the
// navigator's tabs, moving through the pages and the page manager.
#include "editor/EditorPagesController.h"

#include "editor/CommandTable.h"
#include "editor/EditorCommands.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorReadingCommands.h"
#include "editor/EditorSidePanels.h"
#include "pages/EditorNavigatorViewController.h"
#include "platform/ui/PageView.h"

namespace davu {

namespace pagecommands {

// Connects command ids to the pages, giving each a check that is asked for its current state and
// an action that runs it. Find and the two tab commands go through the helpers here, which treat a
// missing navigator as tab 0 and still show its panel. The Go commands call the page view's
// navigator directly, while the sheet and the page manager are opened by this controller's own
// methods. The actions keep the controller and the reading commands by pointer or reference, so
// both must outlive any use of the registered commands.
int navigatorTab(const EditorNavigatorViewController* navigator) { return navigator ? navigator->currentTab() : 0; }

// The panel is shown before the tab is chosen, and is left alone if already visible. A null
// navigator skips only the tab choice.
void showNavigator(EditorSidePanels& panels, EditorNavigatorViewController* navigator, int tab)
{
    if (!panels.navigatorVisible())
        panels.setNavigatorVisible(true);
    if (navigator)
        navigator->selectTab(tab);
}

} // namespace pagecommands

void EditorPagesController::registerCommands(EditorCommands& commands, const EditorReadingCommands& reading)
{
    using namespace pagecommands;
    const std::pair<CommandId, FindPanelAction> finds[] = {
        {CommandId::findShow, FindPanelAction::showFindPanel},
        {CommandId::findNext, FindPanelAction::next},
        {CommandId::findPrevious, FindPanelAction::previous},
        {CommandId::findUseSelection, FindPanelAction::setFindString},
    };
    for (const auto& [id, action] : finds) {
        // The init-capture gives each lambda its own copy of the action, which must last after the
        // loop has moved on.
        commands.add(id, [this, &reading, action = action] {
            const EditorNavigatorViewController* nav = navigator();
            switch (action) {
            case FindPanelAction::next:
            case FindPanelAction::previous: return nav && nav->hasSearchText();
            case FindPanelAction::setFindString: return reading.selectedPageText().has_value();
            case FindPanelAction::showFindPanel: break;
            }
            return !m_session.pdfDocument.isNull();
        }, [this, &reading, action = action] {
            // Without a navigator yet, Find only shows the sidebar.
            EditorNavigatorViewController* nav = navigator();
            switch (action) {
            case FindPanelAction::next:
            case FindPanelAction::previous:
                // Stepping leaves the panel and its tab as they are. The navigator is looked up on
                // each run, because the guarded pointer turns null once the panels let it go.
                if (nav)
                    nav->stepSearchResult(action == FindPanelAction::next ? +1 : -1);
                return;
            case FindPanelAction::setFindString: {
                // Read again when run, since the selection may have changed after the check. With
                // no text, it returns before the panel or tab is touched.
                const auto text = reading.selectedPageText();
                if (!text)
                    return;
                showNavigator(*m_panels, nav, 2);
                if (nav)
                    nav->setSearchText(*text);
                return;
            }
            case FindPanelAction::showFindPanel: break;
            }
            showNavigator(*m_panels, nav, 2);
        });
    }

    commands.add(
        CommandId::showThumbnails,
        EditorCommands::Check([this](MenuCommand& c) {
            const int tab = navigatorTab(navigator());
            // Thumbnails counts as shown for whatever is neither outline (1) nor search (2),
            // including the 0 given without a navigator. On tab 2, neither this command nor the
            // outline one is checked.
            c.checked = m_panels->navigatorVisible() && tab != 1 && tab != 2;
            return true;
        }),
        [this](const MenuCommand&) { showNavigator(*m_panels, navigator(), 0); });
    commands.add(
        CommandId::showOutline,
        EditorCommands::Check([this](MenuCommand& c) {
            c.checked = m_panels->navigatorVisible() && navigatorTab(navigator()) == 1;
            return true;
        }),
        [this](const MenuCommand&) { showNavigator(*m_panels, navigator(), 1); });

    // A Go command: enabled as the page view's navigator says, run on it.
    auto addPageMove = [this, &commands](CommandId id, bool (PageNavigator::*can)() const,
                                         void (PageNavigator::*go)()) {
        // The member pointers are copied, as the parameters end with this call, and are applied to
        // the navigator the page view returns at that moment.
        commands.add(id, [this, can] { return (m_pageView->navigator().*can)(); },
                     [this, go] { (m_pageView->navigator().*go)(); });
    };
    addPageMove(CommandId::goBack, &PageNavigator::canGoBack, &PageNavigator::goBack);
    addPageMove(CommandId::goForward, &PageNavigator::canGoForward, &PageNavigator::goForward);
    addPageMove(CommandId::previousPage, &PageNavigator::canGoToPreviousPage, &PageNavigator::goToPreviousPage);
    addPageMove(CommandId::nextPage, &PageNavigator::canGoToNextPage, &PageNavigator::goToNextPage);
    // First and Last go as far as Previous and Next: on the first or last
    // spread there is nowhere to go.
    addPageMove(CommandId::firstPage, &PageNavigator::canGoToPreviousPage, &PageNavigator::goToFirstPage);
    addPageMove(CommandId::lastPage, &PageNavigator::canGoToNextPage, &PageNavigator::goToLastPage);

    // Tests only that a document exists. One without pages still enables both commands, whose
    // methods then return without opening anything.
    auto hasDocument = [this] { return !m_session.pdfDocument.isNull(); };
    commands.add(CommandId::goToPage, hasDocument, [this] { showGoToPageSheet(); });
    commands.add(CommandId::pageManager, hasDocument, [this] { openPageManager(); });
}

} // namespace davu
