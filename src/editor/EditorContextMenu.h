#pragma once
// The menu of a secondary click over the pages. A destructive item (marked
// with the destructive property) shows its title in the danger colour.
#include <QMenu>

namespace davu {

class EditorContextMenu : public QMenu {
public:
    static constexpr const char* destructiveProperty = "davuDestructive";

    explicit EditorContextMenu(QWidget* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace davu
