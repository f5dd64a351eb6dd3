#pragma once

#include "design/ChromeHoverButton.h"
#include "design/DSLabel.h"
#include "design/VexaIconView.h"

#include <QStringList>
#include <functional>

class QMenu;

namespace davu {

// A bordered 32-tall button that shows the current choice of a list and opens
// a menu of all choices, the current one checked and placed over the button.
class DSMenuButton : public ChromeHoverButton {
public:
    DSMenuButton(const QStringList& items, int selectedIndex, std::function<void(int)> onSelect, QWidget* parent = nullptr);

    void refreshLook() override;

    const QStringList& items() const { return m_items; }
    int selectedIndex() const { return m_selectedIndex; }
    std::function<void(int)> onSelect;
    DSLabel* label() const { return m_label; }
    // The width that shows the longest choice whole beside the chevron.
    int fittingWidth() const;
    VexaIconView* chevron() const { return m_chevron; }

    // Makes a choice current; reports it through onSelect only when notify.
    void select(int index, bool notify);
    // The menu of all choices, built afresh (the click action pops it up).
    QMenu* buildMenu();
    void openMenu();

private:
    QStringList m_items;
    int m_selectedIndex = 0;
    DSLabel* m_label;
    VexaIconView* m_chevron;
};

} // namespace davu
