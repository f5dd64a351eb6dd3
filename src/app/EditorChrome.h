#pragma once
// The editor's title bar and tool strip: the document chip, the category
// tabs and the save button on top; the tool tiles of the chosen category and
// the view controls below.
#include "app/EditorTab.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace davu {

class CategoryTabsView;
class ChromeIconButton;
class ChromeSaveButton;
class DSLabel;
class DocumentStatusView;
class EditorToolStripView;
class ToolTileButton;

struct ToolRowEntry {
    QString iconID;
    QString label;
    std::optional<EditorTool> tool; // absent for one-shot tools
    bool isScaleChip = false;
    std::function<void()> run;
};

class EditorChrome : public QWidget {
    Q_OBJECT
public:
    EditorChrome(QWidget* viewControls, QWidget* parent = nullptr);

    DocumentStatusView* docStatusView() const { return m_docStatusView; }
    ChromeSaveButton* saveButton() const { return m_saveButton; }
    CategoryTabsView* tabsView() const { return m_tabsView; }
    EditorToolStripView* toolStrip() const { return m_toolStrip; }
    ChromeIconButton* undoButton() const { return m_undoButton; }
    ChromeIconButton* redoButton() const { return m_redoButton; }
    DSLabel* pageIndicator() const { return m_pageIndicator; }

    std::function<void()> onSave;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    // A tile or the tab bar asked for a tool or a tab.
    std::function<void(const EditorTool&)> onSelectTool;
    std::function<void(EditorTab)> onTabChosen;
    std::function<void()> onOpenPageManager;
    // Makes the drawing-scale chip of the measure row (a plain tile without it).
    std::function<ToolTileButton*(const std::function<void()>& run)> makeScaleChip;

    EditorTab currentTab() const { return m_currentTab; }
    // Shows the tab's tools; the caller activates the tool it wants.
    void setCurrentTab(EditorTab tab);
    void rebuildToolRow();
    // Switches to the first tab listing the tool unless the row shows it already.
    void syncTabForTool(const EditorTool& tool);
    void refreshTileStates(const EditorTool& current);

    const std::vector<std::pair<ToolTileButton*, std::optional<EditorTool>>>& toolRowButtons() const
    {
        return m_toolRowButtons;
    }
    bool toolLabelsVisible() const { return m_toolLabelsVisible; }
    void setToolLabelsVisible(bool visible);
    void setDocumentName(const QString& name);
    // "Page x / y" for the page in view; hidden without pages.
    void setPageIndicator(int currentPage, int pageCount);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ToolRowEntry makeToolRowEntry(const EditorTool& tool);
    void addToolRowButton(const ToolRowEntry& entry);
    void addTile(QWidget* tile);

    DocumentStatusView* m_docStatusView;
    ChromeSaveButton* m_saveButton;
    ChromeIconButton* m_undoButton;
    ChromeIconButton* m_redoButton;
    DSLabel* m_pageIndicator;
    CategoryTabsView* m_tabsView;
    EditorToolStripView* m_toolStrip;
    QHBoxLayout* m_toolRowStack;
    EditorTab m_currentTab = EditorTab::annotate;
    std::optional<EditorTool> m_currentTool;
    bool m_toolLabelsVisible = true;
    std::vector<std::pair<ToolTileButton*, std::optional<EditorTool>>> m_toolRowButtons;
};

} // namespace davu
