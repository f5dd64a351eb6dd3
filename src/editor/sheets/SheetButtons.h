#pragma once
// The footer buttons the editor's dialogs share: 32 points high, Cancel in
// secondary style on Escape, each handler holding its sheet weakly.
#include "design/DSButton.h"
#include "design/DSSheetController.h"

#include <QKeySequence>
#include <QPointer>

namespace davu::SheetButtons {

template <typename Sheet, typename Action>
DSButton* make(Sheet* sheet, const QString& title, const std::optional<QString>& icon, DSButton::Style style,
               Action action)
{
    QPointer<Sheet> weak(sheet);
    return new DSButton(title, icon, style, false,
                        [weak, action] {
                            if (weak)
                                action(*weak);
                        },
                        32);
}

DSButton* cancel(DSSheetController* sheet);

} // namespace davu::SheetButtons
