// The View menu's zoom and display commands, which act on the display
// controller the zoom controls follow.
#include "editor/EditorZoomControls.h"

#include "editor/EditorCommands.h"
#include "editor/EditorDisplayController.h"
#include "editor/EditorDocumentSession.h"

namespace davu {

namespace zoomcommands {

// Vertical leaves the switch and takes the final return, which also gives a result for a value
// outside the enum. With no default case, compilers can warn when a new direction is not handled.
CommandId scrollCommand(EditorDisplayDirection direction)
{
    switch (direction) {
    case EditorDisplayDirection::horizontal: return CommandId::scrollHorizontal;
    case EditorDisplayDirection::book: return CommandId::scrollBook;
    case EditorDisplayDirection::vertical: break;
    }
    return CommandId::scrollVertical;
}

// Built like scrollCommand(), with light as the fallback. The names differ between the two enums:
// dark maps to themeBlack and light to themeWhite.
CommandId themeCommand(EditorPageTheme theme)
{
    switch (theme) {
    case EditorPageTheme::sepia: return CommandId::themeSepia;
    case EditorPageTheme::dark: return CommandId::themeBlack;
    case EditorPageTheme::light: break;
    }
    return CommandId::themeWhite;
}

} // namespace zoomcommands

// The callbacks keep plain pointers to this object and its display controller and a reference to
// the session, so all three must live for as long as the commands can be run or checked.
void EditorZoomControls::registerCommands(EditorCommands& commands, const EditorDocumentSession& session)
{
    using Check = EditorCommands::Check;
    EditorDisplayController* display = m_display;
    // The items go grey at the limits, as the zoom buttons do; without a
    // fit-width scale (no page) both are off.
    commands.add(
        CommandId::zoomIn,
        [display] {
            // The comparison is strict: at exactly maximumPercent the item is off, the same rule
            // refresh() uses for the button.
            return display->fitWidthScale()
                && display->displayedZoomPercent() < EditorDisplayController::maximumPercent;
        },
        [display] { display->stepZoom(+1); });
    commands.add(
        CommandId::zoomOut,
        [display] {
            return display->fitWidthScale()
                && display->displayedZoomPercent() > EditorDisplayController::minimumPercent;
        },
        [display] { display->stepZoom(-1); });
    for (EditorFit fit : {EditorFit::width, EditorFit::page}) {
        commands.add(
            fit == EditorFit::width ? CommandId::fitWidth : CommandId::fitPage,
            Check([display, &session, fit](MenuCommand& c) {
                // A check does two jobs: it sets the item's mark and returns whether the item is
                // enabled. The mark follows the fit in force, so at most one of the two fit items
                // carries it.
                c.checked = display->fitActive() == fit;
                return !session.pdfDocument.isNull();
            }),
            [this, display, fit](const MenuCommand&) {
                display->applyFit(fit);
                // Applying a fit changes the percentage, so the field and the buttons are brought
                // up to date at once.
                refresh();
            });
    }
    // Direction and background are the window's display settings: they can
    // be chosen before a document is there.
    for (EditorDisplayDirection direction :
         {EditorDisplayDirection::vertical, EditorDisplayDirection::horizontal, EditorDisplayDirection::book}) {
        // Each direction gets its own command, and the lambdas copy the loop variable, so each
        // keeps its own value after the loop ends. Only the direction in force is marked.
        commands.add(
            zoomcommands::scrollCommand(direction),
            Check([display, direction](MenuCommand& c) {
                c.checked = display->viewDirection() == direction;
                return true;
            }),
            [display, direction](const MenuCommand&) { display->applyDisplayDirection(direction, true); });
    }
    for (EditorPageTheme theme : {EditorPageTheme::light, EditorPageTheme::sepia, EditorPageTheme::dark}) {
        commands.add(
            zoomcommands::themeCommand(theme),
            Check([display, theme](MenuCommand& c) {
                c.checked = display->pageTheme() == theme;
                return true;
            }),
            [display, theme](const MenuCommand&) { display->applyPageTheme(theme, true); });
    }
    // A plain yes or no check, as this item has no mark. No anchor is passed, so the popover opens
    // at the display button.
    commands.add(
        CommandId::displayOptions, [&session] { return !session.pdfDocument.isNull(); },
        [this] { showDisplayOptions(); });
}

} // namespace davu
