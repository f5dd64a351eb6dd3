/*
 * Builds the shared Cancel button through make, whose weak sheet pointer turns a press after the
 * sheet is gone into a no-op.
 */
#include "editor/sheets/SheetButtons.h"

#include "strings/Strings.h"

namespace davu::SheetButtons {

DSButton* cancel(DSSheetController* sheet)
{
    DSButton* button = make(sheet, Strings::commonCancel(), std::nullopt, DSButton::Style::secondary,
                            [](DSSheetController& s) { s.finish(DSSheetController::responseCancel); });
    button->setShortcut(QKeySequence(Qt::Key_Escape));
    return button;
}

} // namespace davu::SheetButtons
