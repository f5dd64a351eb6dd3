/*
 * Returns a style sheet for a thin vertical scroll bar without arrow buttons, coloured for the
 * given view.
 */
#include "editor/sheets/SlimScrollBarStyle.h"

#include "design/DSPalette.h"
#include "design/Theme.h"

namespace davu {

QString slimScrollBarStyle(const QWidget* view)
{
    // The handle is 10 wide less a margin of 2 on each side, so 6, and a radius of 3 rounds its
    // ends fully. The colours are fixed in the returned string, so callers need a new one after an
    // appearance change.
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
                          "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px;"
                          " margin: 2px; }"
                          "QScrollBar::handle:vertical:hover { background: %2; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(resolvedCGColor(view, DSPalette::textTertiary()).name(),
             resolvedCGColor(view, DSPalette::textSecondary()).name());
}

} // namespace davu
