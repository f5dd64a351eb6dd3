#pragma once

#include "charts/ChartFamily.h"
#include "charts/ChartTemplate.h"
#include "design/DSSheetController.h"

#include <functional>
#include <map>
#include <vector>

namespace davu {

class ChartTemplateCard;
class DSButton;
class DSInputField;
class DSSegmentedView;

// The first step of a new chart: a grid of the "Start blank" card and one
// card per built-in template, narrowed by family and by a search text. Pick
// ends the sheet and then calls onPick with the chosen description;
// cancelling calls onCancel and then ends the sheet.
class ChartGallerySheetController : public DSSheetController {
public:
    ChartGallerySheetController();
    ~ChartGallerySheetController() override;

    std::function<void(const ChartSpec&)> onPick;
    std::function<void()> onCancel;

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void finish(int response) override;

    // Card 0 is "Start blank"; card k ≥ 1 is template k − 1.
    std::vector<int> visibleCardIDs() const;
    void rebuildGrid();
    void selectCard(int id);
    void pick(int id);
    void setFamily(ChartFamily family);

    const std::vector<ChartTemplate>& templates() const { return m_templates; }
    ChartFamily family() const { return m_family; }
    int selected() const { return m_selected; }
    const std::map<int, ChartTemplateCard*>& cards() const { return m_cards; }
    DSInputField* searchField() const { return m_searchField; }
    DSLabel* emptyLabel() const { return m_emptyLabel; }
    DSSegmentedView* filter() const { return m_filter; }
    DSButton* continueButton() const { return m_continueButton; }
    DSButton* cancelButton() const { return m_cancelButton; }

private:
    std::vector<ChartTemplate> m_templates;
    ChartFamily m_family = ChartFamily::all;
    int m_selected = 1;
    std::map<int, ChartTemplateCard*> m_cards;
    DSStackView* m_grid = nullptr;
    DSInputField* m_searchField;
    DSLabel* m_emptyLabel;
    DSSegmentedView* m_filter = nullptr;
    DSButton* m_continueButton = nullptr;
    DSButton* m_cancelButton = nullptr;
};

} // namespace davu
