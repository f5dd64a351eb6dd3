#pragma once
// The menu of a secondary click over the pages. A destructive item (marked
// with the destructive property) shows its title in the danger colour, and
// disabled titles lose the style's light etching, which on a dark menu shows
// as a bright ghost brighter than the enabled titles.
#include <QMenu>

namespace davu {

class EditorContextMenu : public QMenu {
public:
    static constexpr const char* destructiveProperty = "davuDestructive";

    explicit EditorContextMenu(QWidget* parent = nullptr);

    // Gives the submenus added so far the same plain disabled titles.
    void polishSubmenus();
    // The palette a menu needs for unetched disabled titles.
    static QPalette unetchedPalette(const QPalette& base);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace davu
