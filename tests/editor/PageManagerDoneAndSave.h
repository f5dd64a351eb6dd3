#pragma once
// The page manager's Done, as the editor takes its result, then Save.
#include "editor/EditorPagesController.h"
#include "editor/EditorSidePanels.h"
#include "editor/SavePieces.h"
#include "pages/PageManagerModel.h"

#include <QWidget>

namespace davu::test {

inline SaveStatus pageManagerDoneAndSave(SavePieces& pieces, const PageManagerModel& model)
{
    PdfResult<PageManagerResult> built = model.buildResult();
    if (!built.ok())
        return SaveStatus::failure({SaveErrorReason::EncodeFailed, built.error().message});
    QWidget host;
    EditorSidePanels panels(new QWidget);
    EditorPagesController pagesController(pieces.session, &pieces.pageView, &panels, &host);
    pagesController.applyPageManagerResult(built.value());
    pieces.session.hasEdits = true;
    return pieces.save.saveCommand();
}

} // namespace davu::test
