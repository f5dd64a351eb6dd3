#pragma once
// The editor window's title-bar row, in place of a platform toolbar: the
// navigator toggle and the document chip on the left, the category tabs
// centred in the window, then undo and redo, the actions (search, share,
// More), the save button and the inspector toggle on the right. It builds
// these item views once and lays them out itself: the tabs stay centred while
// there is room, and items of standard priority move into an overflow menu
// (their menu forms) when the row is too narrow, before the save button and
// the tabs ever do.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QHBoxLayout;
class QMenu;

namespace davu {

class CategoryTabsView;
class ChromeIconButton;
class ChromeSaveButton;
class DocumentStatusView;

class EditorToolbar : public QWidget {
    Q_OBJECT
public:
    // Item identifiers; shared by every editor.
    static const QString sidebarItem, documentItem, tabsItem, historyItem, actionsItem, saveItem, inspectorItem;
    // The flexible space of the identifier list.
    static const QString flexibleSpace;
    // Default and allowed alike: the items in row order with the flexible
    // spaces around the tabs.
    static const QStringList& itemIdentifiers();
    // High (1000) for save and tabs, standard (0) for the others.
    static int visibilityPriority(const QString& identifier);

    explicit EditorToolbar(QWidget* parent = nullptr);

    // The entry standing for an item in the overflow menu (none: left out).
    std::function<QAction*(const QString& identifier, QObject* parent)> menuFormItem;

    // The view of each item, built once with the row.
    const std::map<QString, QWidget*>& titleBarItemViews() const { return m_itemViews; }
    QWidget* itemView(const QString& identifier) const;

    DocumentStatusView* docStatusView() const { return m_docStatusView; }
    CategoryTabsView* tabsView() const { return m_tabsView; }
    ChromeSaveButton* saveButton() const { return m_saveButton; }
    ChromeIconButton* undoButton() const { return m_undoButton; }
    ChromeIconButton* redoButton() const { return m_redoButton; }
    ChromeIconButton* navigatorToggle() const { return m_navigatorToggle; }
    ChromeIconButton* searchButton() const { return m_searchButton; }
    ChromeIconButton* shareAnchorButton() const { return m_shareButton; }
    ChromeIconButton* moreButton() const { return m_moreButton; }
    ChromeIconButton* inspectorToggle() const { return m_inspectorToggle; }
    QWidget* historyGroup() const { return m_historyGroup; }
    QWidget* actionsGroup() const { return m_actionsGroup; }
    ChromeIconButton* overflowButton() const { return m_overflowButton; }

    // Items moved into the overflow menu by the last layout, in row order.
    QStringList overflowedItems() const { return m_overflowed; }
    // The overflow menu as a click would show it.
    std::unique_ptr<QMenu> makeOverflowMenu();
    // Lays the items out for the current width (also done on every resize).
    void layoutItems();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The buttons were clicked.
    void navigatorToggleWanted();
    void undoWanted();
    void redoWanted();
    void searchWanted();
    void shareWanted();
    void moreMenuWanted(ChromeIconButton* anchor);
    void saveWanted();
    void inspectorToggleWanted();
    void tabChosen(int index);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ChromeIconButton* makeIconButton(const QString& iconID, bool mirrored, const QString& tip,
                                     void (EditorToolbar::*clicked)());
    void showOverflowMenu();

    DocumentStatusView* m_docStatusView;
    CategoryTabsView* m_tabsView;
    ChromeSaveButton* m_saveButton;
    ChromeIconButton* m_navigatorToggle;
    ChromeIconButton* m_undoButton;
    ChromeIconButton* m_redoButton;
    ChromeIconButton* m_searchButton;
    ChromeIconButton* m_shareButton;
    ChromeIconButton* m_moreButton;
    ChromeIconButton* m_inspectorToggle;
    ChromeIconButton* m_overflowButton;
    QWidget* m_historyGroup;
    QWidget* m_actionsGroup;
    std::map<QString, QWidget*> m_itemViews;
    QStringList m_overflowed;
};

} // namespace davu
