#pragma once

#include <QAccessible>

class QWidget;

namespace davu {

// Gives a plain view the accessibility role of what it stands for (a tab
// group for the category tabs and the segmented control).
void setAccessibleRole(QWidget* view, QAccessible::Role role);

} // namespace davu
