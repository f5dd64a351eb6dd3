// The More menu under the title bar's More button, and the annotation list
// command it shares with the main menu.
#include "app/EditorViewController.h"

#include "app/EditorMoreMenu.h"
#include "app/EditorSidePanels.h"

#include <QMenu>

namespace davu {

std::unique_ptr<QMenu> EditorViewController::makeMoreMenu() { return EditorMoreMenu::make(*this); }

QMenu* EditorViewController::showMoreMenu(QWidget* anchor)
{
    if (m_moreMenu)
        m_moreMenu->close();
    QMenu* menu = makeMoreMenu().release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_moreMenu = menu;
    // Its top left corner 4 points under the button's left edge.
    QWidget* at = anchor ? anchor : this;
    menu->popup(at->mapToGlobal(QPoint(0, anchor ? anchor->height() + 4 : 0)));
    return menu;
}

QMenu* EditorViewController::moreMenu() const { return m_moreMenu; }

void EditorViewController::toggleAnnotationList() { m_panels->toggleAnnotationList(); }

} // namespace davu
