// The Edit and Arrange commands on annotations: each is available as the
// selection allows and runs on the selection.
#include "editor/EditorEditCommands.h"

#include "editor/EditorCommands.h"
#include "editor/EditorDocumentSession.h"
#include "model/AnnotationClipboard.h"
#include "model/AnnotationStore.h"
#include "platform/ui/PageView.h"
#include "strings/Strings.h"

#include <algorithm>

namespace davu {

namespace {
using Check = EditorCommands::Check;

// Asks the store what order the move would give, through a const reference, so nothing changes
// yet; a result without a value turns the command off. An empty selection is ruled out first, so
// the store is not asked about an empty list.
bool canReorder(const EditorEditCommands& edits, const AnnotationStore& store, bool toFront)
{
    std::vector<QUuid> ids;
    for (const AnyAnnotation& a : edits.selectedAnnotations())
        ids.push_back(a.id());
    return !ids.empty() && store.zOrderedAnnotations(ids, toFront).has_value();
}
} // namespace

// Each command is added as an id, a check and an action. The closures hold this and read the
// selection when they are called, so this object must outlive their use by the commands.
void EditorEditCommands::registerCommands(EditorCommands& commands)
{
    auto unlockedSelection = [this] { return hasUnlockedSelection(); };
    commands.add(CommandId::cut, unlockedSelection, [this] { cutSelection(); });
    commands.add(CommandId::deleteSelection, unlockedSelection,
                 [this] { deleteAnnotations(selectedAnnotations(), Strings::commonDelete()); });
    commands.add(
        CommandId::paste, [this] { return !m_session.pdfDocument.isNull() && clipboardHasAnnotations(); },
        [this] { pasteAnnotations(); });
    commands.add(
        CommandId::duplicateSelection,
        [this] { return !selectedAnnotations().empty() && currentSelectionContext().canDuplicate; },
        [this] { duplicateSelectedAnnotations(); });
    commands.add(
        CommandId::selectAll,
        [this] {
            // The current page is optional and has to be tested before it is dereferenced; a page
            // without annotations leaves nothing to select and turns the command off.
            const auto current = m_pages.currentPage();
            return !m_session.pdfDocument.isNull() && current && !store().annotationsOnPage(*current).empty();
        },
        [this] { selectAllOnPage(); });
    commands.add(
        CommandId::copyAnnotationStyle,
        [this] {
            // A style is copied from a single annotation: a multi-selection turns the command off,
            // and so does a selected id that the store cannot find.
            const auto& id = store().selectedAnnotationID();
            return store().multiSelectedIDs().isEmpty() && id && store().annotationWithID(*id);
        },
        [this] { copyAnnotationStyle(); });
    commands.add(
        CommandId::pasteAnnotationStyle,
        [this] { return AnnotationClipboard::shared().hasStyleClip() && hasUnlockedSelection(); },
        [this] { pasteAnnotationStyle(); });

    for (CommandId id : {CommandId::alignLeft, CommandId::alignCenterH, CommandId::alignRight, CommandId::alignTop,
                         CommandId::alignCenterV, CommandId::alignBottom}) {
        // The action captures id by value, because the loop variable is gone by the time the
        // command runs. A tag that matches no alignment makes the action do nothing.
        commands.add(
            id, [this] { return !store().multiSelectedIDs().isEmpty() && currentSelectionContext().canAlign; },
            [this, id] {
                if (auto alignment = GroupTransform::alignFromRawValue(CommandTable::traits(id).tag))
                    alignSelection(*alignment);
            });
    }
    auto canDistribute = [this] {
        // Locked annotations do not count: four selected with two of them locked leave 2, which is
        // below 3.
        const auto list = store().multiSelectedAnnotations();
        return std::count_if(list.begin(), list.end(), [](const AnyAnnotation& a) { return !a.isLocked(); }) >= 3;
    };
    commands.add(CommandId::distributeHorizontally, canDistribute, [this] { distributeSelection(true); });
    commands.add(CommandId::distributeVertically, canDistribute, [this] { distributeSelection(false); });
    commands.add(
        CommandId::bringToFront, [this] { return canReorder(*this, store(), true); },
        [this] { reorderSelection(true); });
    commands.add(
        CommandId::sendToBack, [this] { return canReorder(*this, store(), false); },
        [this] { reorderSelection(false); });
    // This check takes the command itself, so that it can set the title as well as the
    // availability.
    commands.add(
        CommandId::toggleLock,
        Check([this](MenuCommand& c) {
            const auto list = selectedAnnotations();
            // all_of is true for an empty list, so without the first test an empty selection would
            // be titled as an unlock. One locked annotation among three still gives the lock
            // title.
            const bool allLocked = !list.empty()
                && std::all_of(list.begin(), list.end(), [](const AnyAnnotation& a) { return a.isLocked(); });
            c.title = allLocked ? Strings::selectionUnlock() : Strings::selectionLock();
            return !list.empty();
        }),
        [this](const MenuCommand&) { toggleSelectionLock(); });
}

} // namespace davu
