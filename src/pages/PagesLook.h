#pragma once
// Palette colours for the navigator's and page manager's own widgets,
// applied again whenever the appearance changes.
#include "design/DSPalette.h"

class QWidget;

namespace davu::PagesLook {

void textColor(QWidget* widget, const DSColor& color);
void background(QWidget* widget, const DSColor& color);

} // namespace davu::PagesLook
