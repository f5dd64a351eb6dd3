#pragma once
// The edited state as the window keeps it, for controllers built without the
// window: a change of the store once the load is done (a selection alone is
// none) marks the session edited, and a save that settled the edits clears
// the mark. A test that checks what a controller does with the mark builds
// the mark this way; the window's own wiring is tested with the window.
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorSaveController.h"
#include "model/AnnotationStore.h"

#include <QObject>

#include <functional>

namespace davu::test {

// `heard` runs at each mark, as the window tells its other controllers.
inline void markStoreEditsAsTheWindowDoes(EditorDocumentSession& session, const EditorDocumentLoader& loader,
                                          std::function<void()> heard = {})
{
    const AnnotationStore* store = session.store.get();
    QObject::connect(store, &AnnotationStore::changed, &loader, [&session, &loader, store, heard] {
        if (!loader.initialLoadDone() || store->isSelectionOnlyChange())
            return;
        session.hasEdits = true;
        if (heard)
            heard();
    });
}

// The save flows' requests answered as the window answers them: a load still
// waiting is finished first, and settled edits clear the mark.
inline void answerSaveAsTheWindowDoes(EditorDocumentSession& session, EditorDocumentLoader& loader,
                                      EditorSaveController& save)
{
    QObject::connect(&save, &EditorSaveController::completeLoadRequested, &loader,
                     [&loader] { loader.completeLoad(); });
    QObject::connect(&save, &EditorSaveController::editsSettled, &save, [&session] { session.hasEdits = false; });
}

} // namespace davu::test
