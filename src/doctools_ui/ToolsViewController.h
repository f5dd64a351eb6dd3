#pragma once
// The home window's Tools page: a search field over the tool catalogue shown
// as cards under group headers. With no query a Popular group leads, then one
// group per category; a query keeps only the tools whose titles contain it.
// A card press hands its tool to onRunTool; the page runs nothing itself.

#include "doctools_ui/ToolCatalogue.h"

#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace davu {

class AdaptiveCardGrid;
class DSInputField;
class DSLabel;
class ToolGridItem;

class ToolsViewController : public QWidget {
public:
    struct Group {
        QString title; // before upper-casing
        std::vector<ToolTask> tasks;
    };

    // The groups a query shows: trimmed and folded like every name search.
    static std::vector<Group> groupsForQuery(const QString& query);

    explicit ToolsViewController(QWidget* parent = nullptr);

    void applyFilter(const QString& query);

    const std::vector<Group>& groups() const { return m_groups; }
    // The cards shown now, group by group in display order.
    std::vector<ToolGridItem*> cards() const;
    DSInputField* searchField() const { return m_searchField; }
    DSLabel* emptyLabel() const { return m_emptyLabel; }

    std::function<void(const ToolTask&)> onRunTool;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildGrid();
    void placeEmptyLabel();

    DSInputField* m_searchField;
    QScrollArea* m_scrollView;
    DSLabel* m_emptyLabel;
    QWidget* m_content = nullptr;
    std::vector<AdaptiveCardGrid*> m_grids; // owned by m_content
    std::vector<Group> m_groups;
};

} // namespace davu
