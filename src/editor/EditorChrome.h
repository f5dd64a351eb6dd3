#pragma once
// The editor's title bar and tool strip: the title-bar row (EditorToolbar)
// on top; the tool tiles of the chosen category and the view controls below.
#include "editor/EditorTab.h"
#include "design/ToolTileButton.h"

#include <QPointer>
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
class EditorToolbar;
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

    EditorToolbar* toolbar() const { return m_toolbar; }
    DocumentStatusView* docStatusView() const;
    ChromeSaveButton* saveButton() const;
    CategoryTabsView* tabsView() const;
    EditorToolStripView* toolStrip() const { return m_toolStrip; }
    ChromeIconButton* undoButton() const;
    ChromeIconButton* redoButton() const;
    QHBoxLayout* toolRowStack() const { return m_toolRowStack; }
    // The tile at the end of the row that opens the all-tools popover; null
    // between rebuilds.
    ToolTileButton* allToolsTile() const { return m_allToolsTile; }
    DSLabel* pageIndicator() const { return m_pageIndicator; }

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
    // The strip's width as the chrome's width fit counts it.
    double toolStripWidth(QWidget* displayButton) const;
    void setDocumentName(const QString& name);
    // "Page x / y" for the page in view; hidden without pages.
    void setPageIndicator(int currentPage, int pageCount);

signals:
    void saveWanted();
    void undoWanted();
    void redoWanted();
    // A tile or the tab bar asked for a tool or a tab.
    void toolChosen(const EditorTool& tool);
    void tabChosen(EditorTab tab);
    void pageManagerWanted();
    void allToolsWanted(QWidget* anchor);
    // The row was rebuilt, or the document's name changed: widths to fit again.
    void toolRowRebuilt();
    void documentNameChanged();

private:
    ToolRowEntry makeToolRowEntry(const EditorTool& tool);
    void addToolRowButton(const ToolRowEntry& entry);
    void addTile(QWidget* tile);

    EditorToolbar* m_toolbar;
    DSLabel* m_pageIndicator;
    QPointer<ToolTileButton> m_allToolsTile;
    EditorToolStripView* m_toolStrip;
    QHBoxLayout* m_toolRowStack;
    EditorTab m_currentTab = EditorTab::annotate;
    std::optional<EditorTool> m_currentTool;
    bool m_toolLabelsVisible = true;
    std::vector<std::pair<ToolTileButton*, std::optional<EditorTool>>> m_toolRowButtons;
};

} // namespace davu
