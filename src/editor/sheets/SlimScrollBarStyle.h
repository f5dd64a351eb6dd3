#pragma once
// Style-sheet rules for a slim vertical scroll bar in the palette's colours:
// the platform style's own bar keeps its light look in the dark appearance.
#include <QString>

class QWidget;

namespace davu {

// Rules for the scroll bars under a widget, coloured for its appearance;
// meant to be re-applied from a "bg" theme hook.
QString slimScrollBarStyle(const QWidget* view);

} // namespace davu
