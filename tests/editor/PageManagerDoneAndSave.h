#pragma once
// The page manager's Done, as the editor takes its result, then Save.
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "editor/SavePieces.h"
#include "pages/PageManagerModel.h"

#include <QWidget>

namespace davu::test {

// A change the user makes in the page manager: a page deleted, or moved to
// stand before another (numbers of the input's pages, from 1).
struct PageManagerChange {
    int deleted = 0;
    int moved = 0;
    int before = 0;
};

// The input's pages (from 0) in the order `change` leaves them.
inline QList<int> pagesAfter(int pages, const PageManagerChange& change)
{
    QList<int> order;
    for (int i = 0; i < pages; ++i) {
        if (i + 1 == change.deleted || i + 1 == change.moved)
            continue;
        if (i + 1 == change.before)
            order.append(change.moved - 1);
        order.append(i);
    }
    return order;
}

// `change` made in the page manager's pages.
inline void makeChange(PageManagerModel& model, const PageManagerChange& change)
{
    if (change.deleted) {
        model.toggleSelection(model.items()[change.deleted - 1].id);
        model.removeSelected();
    } else {
        model.moveItems({change.moved - 1}, change.before - 1);
    }
}

// The page manager's result taken by the editor, as Done hands it over.
inline void applyPageManagerResult(SavePieces& pieces, const PageManagerResult& result)
{
    QWidget host;
    EditorSidePanels panels(new QWidget);
    EditorPagesController pagesController(pieces.session, &pieces.pageView, &panels, &host);
    pagesController.applyPageManagerResult(result);
}

// Page `page` (from 0) turned a quarter clockwise `quarters` times in the
// page manager, then Done; false when the manager could not make its result.
inline bool turnInPageManager(SavePieces& pieces, int page, int quarters)
{
    PageManagerModel model(pieces.session.pdfDocument, pieces.store().annotations(), pieces.session.originals);
    model.toggleSelection(model.items()[page].id);
    for (int q = 0; q < quarters; ++q)
        model.rotateSelected();
    PdfResult<PageManagerResult> built = model.buildResult(pieces.session.imageService.get());
    if (!built.ok())
        return false;
    applyPageManagerResult(pieces, built.value());
    pieces.session.hasEdits = true;
    return true;
}

inline SaveStatus pageManagerDoneAndSave(SavePieces& pieces, const PageManagerModel& model)
{
    PdfResult<PageManagerResult> built = model.buildResult(pieces.session.imageService.get());
    if (!built.ok())
        return SaveStatus::failure({SaveErrorReason::EncodeFailed, built.error().message});
    applyPageManagerResult(pieces, built.value());
    pieces.session.hasEdits = true;
    return pieces.save.saveCommand();
}

} // namespace davu::test
