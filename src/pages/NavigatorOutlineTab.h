#pragma once
// The Outline tab: the document's bookmarks, always fully open, with add,
// rename, delete and reordering by drag. Every edit is written into the
// document at once and reported through onChanged. A document's outline is
// read when the tab is first shown or edited, not when the document opens:
// reading it can take long (a damaged file's named destinations), and the
// pages must show first.
#include "pages/NavigatorContext.h"
#include "pages/OutlineEditing.h"
#include "pages/OutlineItemSheetController.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace davu {

class ChromeIconButton;
class OutlineTree;

class NavigatorOutlineTab : public QWidget {
    Q_OBJECT
public:
    NavigatorOutlineTab(NavigatorContext& context, QWidget* parent = nullptr);

    std::function<void()> onChanged;
    // Asks for a name and a page; replaceable so tests need no dialog.
    std::function<std::optional<OutlineItemSheetController::Result>(const QString& title, const QString& name,
                                                                    int pageIndex, int pageCount)>
        askItem;

    void reload(bool notify);
    // The document changed: its outline is read again when next shown or
    // edited (at once while shown).
    void invalidate();
    void addItem();
    void renameItem();
    void deleteItem();
    // A drop of the item at `from` under newParent before childIndex
    // (negative: as its last child).
    bool moveItem(const OutlinePath& from, const OutlinePath& newParent, int childIndex);

    const Outline& outline() const { return m_outline; }
    std::optional<OutlinePath> selectedPath() const;
    void selectPath(const OutlinePath& path);
    QTreeWidget* tree() const;
    QLabel* countLabel() const { return m_count; }
    QLabel* emptyLabel() const { return m_empty; }
    bool canRename() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ensureLoaded();
    void write();
    void followItem(QTreeWidgetItem* item);
    void updateButtons();

    NavigatorContext& m_context;
    Outline m_outline;
    bool m_stale = false;
    OutlineTree* m_tree;
    QLabel* m_count;
    QLabel* m_empty;
    ChromeIconButton* m_rename;
    ChromeIconButton* m_delete;
};

} // namespace davu
