#pragma once
// The all-tools popover: every tool of the editor in titled sections of
// tiles, under a search field that filters sections and tiles as the user
// types. Choosing a tile, or Return in the field for the first tile shown,
// asks the owner to close the popover first and then runs the entry. It knows
// nothing of tools beyond marking those equal to the editor's current one.
#include "design/SolidPopoverController.h"
#include "model/EditorTool.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace davu {

class DSInputField;
class DSLabel;
class ToolGridTile;

class AllToolsPopover : public SolidPopoverController {
    Q_OBJECT
public:
    struct Entry {
        QString iconID;
        QString title;                 // shown and searched
        std::optional<EditorTool> tool; // none for commands
        std::function<void()> run;
    };
    struct Section {
        QString title;                 // shown and searched
        QString iconID;
        std::vector<Entry> entries;
    };
    // What a query leaves of the sections: indexes, in display order.
    struct ShownSection {
        size_t section = 0;
        std::vector<size_t> entries;
        bool operator==(const ShownSection&) const = default;
    };

    AllToolsPopover(std::vector<Section> sections, EditorTool currentTool, QObject* parent = nullptr);

    // Set by the owner: closes the popover.
    std::function<void()> onDismissRequest;

    void buildContent(QWidget* container) override;
    // Focuses the search field once shown, so the user can type at once.
    void viewDidAppear();
    // Shows what the query leaves (all for a query of only spaces).
    void rebuild(const QString& query);
    // Closes first, then runs the entry.
    void runEntry(const Entry& entry);
    // Return in the search field: runs the first entry shown; false (not
    // handled) when nothing is shown.
    bool handleReturn();

    // Matching: the text's search key contains the query's.
    static bool matches(const QString& text, const QString& query);
    static std::vector<ShownSection> filter(const std::vector<Section>& sections, const QString& query);

    const std::vector<Section>& sections() const { return m_sections; }
    const EditorTool& currentTool() const { return m_currentTool; }
    const std::vector<Entry>& visibleEntries() const { return m_visibleEntries; }
    DSInputField* searchField() const { return m_searchField; }
    DSLabel* emptyLabel() const { return m_emptyLabel; }
    // The tiles and the heading counts on screen, in display order.
    std::vector<ToolGridTile*> visibleTiles() const;
    std::vector<DSLabel*> sectionCountLabels() const;
    // The cells of each grid row of the shown sections (tiles and fillers).
    std::vector<std::vector<QWidget*>> gridRows() const;

private:
    QWidget* makeSectionView(const Section& section, const std::vector<size_t>& entries);
    void placeEmptyLabel();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<Section> m_sections;
    EditorTool m_currentTool;
    DSInputField* m_searchField = nullptr;
    QVBoxLayout* m_contentStack = nullptr;
    QScrollArea* m_scroll = nullptr;
    DSLabel* m_emptyLabel = nullptr;
    std::vector<Entry> m_visibleEntries;
    std::vector<QWidget*> m_sectionViews;
};

} // namespace davu
